// The widget tests share one QApplication on the offscreen platform, made before the first test and
// never destroyed: tearing it down among the other statics at exit would outlive the fonts and
// platform objects it refers to. A test waiting for a condition keeps the application's events
// going meanwhile.
#include "support/WaitUntil.h"
#include "ui/services/sound/QtAudioSink.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class TQtEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        vel::ChooseMediaBackend(); // as the program does
        static int argc = 1;
        static char name[] = "test_gui";
        static char* argv[] = { name, nullptr };
        if (!QCoreApplication::instance())
            new QApplication(argc, argv);
        vel::test::SetWaitPump([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
    }
};

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

} // namespace
