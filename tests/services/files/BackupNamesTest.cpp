/*
 * Checks how a backup copy gets its name, with a time stamp between the stem and the extension,
 * and how a list of paths is turned back into documents and their copies. The sort test works on
 * real files in the fixture's temp folder. The folder setup is shared by the whole process, so the
 * fixture class puts the default back after its tests.
 */
#include "services/files/BackupNames.h"
#include "services/folders/AppFolders.h"
#include "support/EngineFixture.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vel {
namespace {

namespace fs = std::filesystem;

TEST(BackupNames, SuffixGoesBeforeTheExtension)
{
    TDateTime time = 0;
    // The 59 seconds test truncation: the stamp stops at the minute, so 10:02:59 gives 1002 and
    // not 1003.
    ASSERT_TRUE(EncodeDateTime({ 2024, 3, 5, 10, 2, 59, 0 }, time));
    EXPECT_EQ(MakeBackupFileName("letter.rtf", time), fs::path("letter 24-03-05 1002.rtf"));
    EXPECT_EQ(MakeBackupFileName("/b/my.notes.docx", time), fs::path("/b/my.notes 24-03-05 1002.docx"));
    EXPECT_EQ(MakeBackupFileName("README", time), fs::path("README 24-03-05 1002"));
    ASSERT_TRUE(EncodeDateTime({ 2009, 12, 31, 23, 59, 0, 0 }, time));
    EXPECT_EQ(MakeBackupFileName("a.txt", time), fs::path("a 09-12-31 2359.txt"));
}

class SortBackupFilesTest : public vel::test::EngineTest {
protected:
    void TearDown() override
    {
        SetFolderSetup(DefaultFolderSetup());
        EngineTest::TearDown();
    }
};

TEST_F(SortBackupFilesTest, SortsByDocumentThenTimeAndLeavesOtherFilesAlone)
{
    const fs::path folder = temp.Path() / "backup";
    fs::create_directories(folder);
    // The last name has a one-digit month, so it does not fit the stamp's fixed width and drops
    // out together with stray.rtf. Three of the five paths remain.
    const std::vector<std::string> names = { "b 24-01-02 0900.rtf", "a 24-05-01 1200.rtf",
        "a 23-12-31 2359.rtf", "stray.rtf", "a 24-5-01 1200.rtf" };
    std::vector<fs::path> copies;
    for (const auto& name : names) {
        std::ofstream(folder / name) << "x";
        copies.push_back(folder / name);
    }
    const auto sorted = SortBackupFiles(copies);
    ASSERT_EQ(sorted.size(), 3u);
    // The path is the document's name with the stamp taken out, while the suffix keeps its leading
    // space: "a" + " 23-12-31 2359" + ".rtf" gives the file again.
    EXPECT_EQ(sorted[0].path, folder / "a.rtf");
    EXPECT_EQ(sorted[0].suffix, " 23-12-31 2359");
    EXPECT_EQ(sorted[0].file, folder / "a 23-12-31 2359.rtf");
    EXPECT_EQ(sorted[1].suffix, " 24-05-01 1200");
    EXPECT_EQ(sorted[2].path, folder / "b.rtf");
    // Files that are not the program's copies stay where they are.
    EXPECT_TRUE(fs::exists(folder / "stray.rtf"));
    EXPECT_TRUE(fs::exists(folder / "a 24-5-01 1200.rtf"));
    EXPECT_TRUE(fs::exists(folder / "b 24-01-02 0900.rtf"));
}

TEST_F(SortBackupFilesTest, DefaultTableLivesInTheDataFolder)
{
    TFolderSetup setup;
    setup.programFolder = temp.Path() / "p";
    setup.dataHome = temp.Path() / "data";
    setup.configHome = temp.Path() / "config";
    SetFolderSetup(setup);
    EXPECT_EQ(GetDefaultTableFileName(), temp.Path() / "data" / "velmoria" / "Default Table.rtf");
}

} // namespace
} // namespace vel
