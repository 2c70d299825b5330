/*
 * Points the program's folders at a test's own root, or back at the defaults, and makes document
 * folders outside the temp folders. Those document folders are registered with a gtest listener,
 * which deletes them at the end of the running test.
 */
#include "support/TestFolders.h"

#include "platform/Random.h"
#include "services/folders/AppFolders.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace vel::test {

namespace {

// The document folders made during the current test, removed when it ends however it ended (a failed
// assertion returns before the test's own clean-up).
class TDocumentFolderSweeper final : public ::testing::EmptyTestEventListener {
public:
    void Add(const std::filesystem::path& folder)
    {
        std::lock_guard lock(mutex_);
        folders_.push_back(folder);
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // Errors are swallowed, so a folder already removed by the test does no harm. The list is
        // emptied so that the next test starts with none.
        std::lock_guard lock(mutex_);
        for (const std::filesystem::path& folder : folders_) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
        folders_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<std::filesystem::path> folders_;
};

// The listener is made and appended on the first call only; a second copy in gtest's list would be
// deleted twice.
TDocumentFolderSweeper& Sweeper()
{
    // gtest owns the listener once it is appended.
    static TDocumentFolderSweeper* sweeper = [] {
        auto* made = new TDocumentFolderSweeper;
        ::testing::UnitTest::GetInstance()->listeners().Append(made);
        return made;
    }();
    return *sweeper;
}

} // namespace

void PlaceFoldersUnder(const std::filesystem::path& root)
{
    // Only paths are set here; this function creates none of the folders.
    TFolderSetup setup;
    setup.programFolder = root / "program";
    setup.installPrefix = root / "program";
    setup.configHome = root / "config";
    setup.dataHome = root / "data";
    setup.cacheHome = root / "cache";
    SetFolderSetup(setup);
}

void RestoreDefaultFolders()
{
    SetFolderSetup(DefaultFolderSetup());
}

std::filesystem::path NewDocumentFolder(const std::string& prefix)
{
    namespace fs = std::filesystem;
    fs::path base = fs::current_path();
    auto temporary = [](const fs::path& p) {
        // The slash added to both sides makes whole folder names match: "/tmp" itself and "/tmp/a"
        // count as temporary, "/tmpfiles" does not. Resolving both paths first lets a symbolic
        // link into a temp folder count as well.
        const std::string text = fs::weakly_canonical(p).string() + "/";
        const char* env = std::getenv("TMPDIR");
        for (std::string folder :
            { std::string(env && *env ? env : ""), std::string("/tmp"), std::string("/var/tmp") })
            if (!folder.empty() && text.starts_with(fs::weakly_canonical(folder).string() + "/"))
                return true;
        return false;
    };
    if (temporary(base)) {
        const char* home = std::getenv("HOME");
        base = fs::path(home && *home ? home : "/root") / ".cache" / "velmoria-tests";
    }
    // The random part keeps folders with the same prefix apart, also between test programs that
    // share a working folder.
    const fs::path folder = base / (prefix + RandomName(10));
    fs::create_directories(folder);
    Sweeper().Add(folder);
    return folder;
}

} // namespace vel::test
