// The widget tests share one QApplication on the offscreen platform.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

class TQtEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "test_gui";
    char* argv_[2] = { name_, nullptr };
    std::unique_ptr<QApplication> app_;
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

} // namespace
