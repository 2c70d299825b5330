// Backup copies: made before a file is replaced, named with the replaced file's time, no more often
// than the minimum interval, at most the set number per document, old ones and strangers to the trash,
// names shortened to fit, and a failed copy asked about.
#include "services/files/BackupCopies.h"

#include "services/files/BackupNames.h"
#include "support/EngineFixture.h"
#include "support/TestFolders.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace vel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class BackupCopiesTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        test::PlaceFoldersUnder(temp.Path());
        settings.MakeBackups = true;
        settings.Folder = temp.Path() / "Backup";
        settings.CopiesIndex = 9; // unlimited
        settings.IntervalIndex = 4; // 15 minutes
        fs::create_directories(temp.Path() / "docs");
    }
    void TearDown() override
    {
        test::RestoreDefaultFolders();
        EngineTest::TearDown();
    }

    // A document file last written `age` ago.
    fs::path Source(const std::string& name, std::chrono::minutes age, const std::string& text = "content")
    {
        const fs::path file = temp.Path() / "docs" / name;
        std::ofstream(file, std::ios::binary) << text;
        fs::last_write_time(file, fs::file_time_type::clock::now() - age);
        return file;
    }
    void Put(const std::string& name)
    {
        const fs::path file = settings.Folder / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "old copy";
    }
    std::vector<std::string> Copies() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(settings.Folder, ec); !ec && it != fs::end(it); ++it)
            if (it->is_regular_file())
                names.push_back(it->path().lexically_relative(settings.Folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TBackupSettings settings;
};

TEST_F(BackupCopiesTest, NothingHappensWhileBackupsAreOff)
{
    settings.MakeBackups = false;
    const TBackupOutcome outcome = MakeBackupCopy(settings, Source("a.rtf", 60min), "a.rtf", 0);
    EXPECT_TRUE(outcome.Ok);
    EXPECT_TRUE(outcome.Copy.empty());
    EXPECT_FALSE(fs::exists(settings.Folder));
    // Flag 4 acts anyway.
    EXPECT_FALSE(MakeBackupCopy(settings, Source("a.rtf", 60min), "a.rtf", bkEvenWhenOff).Copy.empty());
}

TEST_F(BackupCopiesTest, TheCopyIsNamedWithTheReplacedFilesTimeAndHoldsItsBytes)
{
    const fs::path source = Source("letter.rtf", 60min, "the old letter");
    const TBackupOutcome outcome = MakeBackupCopy(settings, source, "/anywhere/letter.rtf", 0);
    ASSERT_FALSE(outcome.Copy.empty());
    EXPECT_EQ(outcome.Copy, settings.Folder / MakeBackupFileName("letter.rtf", source));
    std::ifstream in(outcome.Copy);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the old letter");
}

TEST_F(BackupCopiesTest, CopiesWithinTheMinimumIntervalAreSkippedUnlessForced)
{
    ASSERT_FALSE(MakeBackupCopy(settings, Source("doc.rtf", 40min), "doc.rtf", 0).Copy.empty());
    // The file was saved since: ten minutes after the copy's time, within the 15-minute interval.
    EXPECT_TRUE(MakeBackupCopy(settings, Source("doc.rtf", 30min), "doc.rtf", 0).Copy.empty());
    EXPECT_EQ(Copies().size(), 1u);
    EXPECT_FALSE(
        MakeBackupCopy(settings, Source("doc.rtf", 30min), "doc.rtf", bkNoIntervalTest).Copy.empty());
    EXPECT_EQ(Copies().size(), 2u);
    // Past the interval a copy is made again.
    EXPECT_FALSE(MakeBackupCopy(settings, Source("doc.rtf", 0min), "doc.rtf", 0).Copy.empty());
    EXPECT_EQ(Copies().size(), 3u);
}

TEST_F(BackupCopiesTest, WithOneCopyKeptTheOlderGoesBeforeTheNewIsMade)
{
    settings.CopiesIndex = 0;
    Put("doc 20-01-01 1200.rtf");
    Put("Other 20-01-01 1200.rtf");
    Put("other 20-02-01 1200.rtf"); // the same document in other letter case
    const TBackupOutcome outcome = MakeBackupCopy(settings, Source("doc.rtf", 60min), "doc.rtf", 0);
    ASSERT_FALSE(outcome.Copy.empty());
    EXPECT_EQ(
        Copies(), (std::vector<std::string> { outcome.Copy.filename().string(), "other 20-02-01 1200.rtf" }));
    EXPECT_TRUE(fs::exists(temp.Path() / "data" / "Trash" / "files" / "doc 20-01-01 1200.rtf"))
        << "old copies go to the trash";
}

TEST_F(BackupCopiesTest, EachDocumentGetsItsFolderWhenTheCountIsLimited)
{
    settings.CopiesIndex = 2;
    settings.FolderPerDocument = true;
    const TBackupOutcome outcome = MakeBackupCopy(settings, Source("essay.rtf", 60min), "essay.rtf", 0);
    EXPECT_EQ(outcome.Copy.parent_path(), settings.Folder / "essay.rtf");
}

// Tidying removes the program's old copies and the folders they leave empty; a file that is not a
// copy (the user's own, in a folder chosen for backups) is never removed, however old.
TEST_F(BackupCopiesTest, TidyingRemovesOldCopiesAndEmptyFoldersButNoOtherFile)
{
    settings.DeleteOld = true;
    settings.Days = 30;
    Put("stray.rtf");
    Put("recent 24-01-01 1200.rtf");
    Put("sub/ancient 20-01-01 1200.rtf");
    Put("old notes.txt");
    for (const char* old : { "sub/ancient 20-01-01 1200.rtf", "old notes.txt" })
        fs::last_write_time(
            settings.Folder / old, fs::file_time_type::clock::now() - std::chrono::hours(24 * 40));
    EXPECT_TRUE(MakeBackupCopy(settings, {}, {}, bkTidyOnly).Ok);
    EXPECT_EQ(
        Copies(), (std::vector<std::string> { "old notes.txt", "recent 24-01-01 1200.rtf", "stray.rtf" }));
    EXPECT_FALSE(fs::exists(settings.Folder / "sub"));
}

TEST_F(BackupCopiesTest, AVeryLongNameIsShortenedAndKeepsItsTimeSuffix)
{
    const std::string name = std::string(200, 'n') + ".rtf";
    settings.Folder = temp.Path() / std::string(40, 'f') / "Backup";
    const fs::path source = Source(name, 60min);
    const TBackupOutcome outcome = MakeBackupCopy(settings, source, name, 0);
    ASSERT_FALSE(outcome.Copy.empty());
    EXPECT_LT(outcome.Copy.string().size(), 256u);
    const std::string stem = outcome.Copy.stem().string();
    EXPECT_EQ(stem.substr(stem.size() - kBackupSuffixLength - 3, 3), "...");
    EXPECT_EQ(outcome.Copy.extension(), ".rtf");
    // The shortened copy is still a copy of that document when the folder is tidied.
    EXPECT_EQ(SortBackupFiles({ outcome.Copy }).size(), 1u);
}

// Two instances of the program ending together both back up the settings file, each tidying the
// backup folder as it goes: one's tidying may remove the document folder the other just made for its
// copy (it is empty until the copy lands). Neither copy may fail for it — a failed copy asks the user,
// and an instance started only to print would wait for an answer nobody gives.
TEST_F(BackupCopiesTest, TwoInstancesCopyingTogetherBothSucceed)
{
    settings.CopiesIndex = 0; // one copy kept: each copy empties the folder before it lands
    settings.FolderPerDocument = true;
    const fs::path source = Source("Velmoria.ini", 60min);
    std::atomic<int> failures = 0;
    auto instance = [&] {
        for (int i = 0; i < 300; ++i)
            if (!MakeBackupCopy(settings, source, {}, bkOwnName | bkNoIntervalTest | bkQuiet).Ok)
                ++failures;
    };
    std::thread other(instance);
    instance();
    other.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(Copies(),
        (std::vector<std::string> {
            (fs::path("Velmoria.ini") / MakeBackupFileName("Velmoria.ini", source)).string() }));
}

TEST_F(BackupCopiesTest, AFailedCopyIsAskedAboutAndCancelStopsTheSave)
{
    // A file where the backup folder should be: nothing can be copied into it.
    fs::create_directories(settings.Folder.parent_path());
    std::ofstream(settings.Folder) << "in the way";
    messages.script = { { mrRetry, false }, { mrCancel, false } };
    const TBackupOutcome outcome = MakeBackupCopy(settings, Source("doc.rtf", 60min), "doc.rtf", 0);
    EXPECT_FALSE(outcome.Ok);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(
        messages.shown[0].text.rfind("Error creating backup file:\r\r" + settings.Folder.string(), 0), 0u);
    EXPECT_NE(messages.shown[0].text.find("Please make sure that the file is not locked"), std::string::npos);
    EXPECT_EQ(messages.shown[0].buttons, mbCancelRetry);
}

} // namespace
} // namespace vel
