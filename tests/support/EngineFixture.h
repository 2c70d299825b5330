// Test fixtures shared by every test program.
#pragma once

#include "services/Engine.h"
#include "services/MessageBox.h"

#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vel::test {

// A message-box presenter that records every request and answers from a script
// (or with `defaultAnswer` once the script runs out).
class TFakeMessageBox final : public IMessageBoxPresenter {
public:
    TMessageBoxAnswer Present(const TMessageBoxRequest& request) override;
    void PresentFallback(std::string_view text) override { fallbacks.emplace_back(text); }

    std::vector<TMessageBoxRequest> shown;
    std::vector<std::string> fallbacks;
    std::deque<TMessageBoxAnswer> script;
    TMessageBoxAnswer defaultAnswer { mrOk, false };
};

// A private temporary folder for one test, removed afterwards.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Runs the engine's set-up list before each test and its teardown after, installs a fake
// message box, and points the program's temp folder into a per-test folder.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TFakeMessageBox messages;
    TTempDir temp;
};

// The folder of shared sample documents (../shared beside the repository). Tests that need it
// fail when it is missing: they never pass silently.
std::filesystem::path SharedDir();
std::filesystem::path CorpusDir();

} // namespace vel::test
