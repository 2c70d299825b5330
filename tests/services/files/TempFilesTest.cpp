#include "services/files/TempFiles.h"
#include "platform/Files.h"
#include "services/folders/AppFolders.h"
#include "support/EngineFixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace vel {
namespace {

namespace fs = std::filesystem;

class TempFilesTest : public vel::test::EngineTest {
protected:
    void TearDown() override
    {
        SetFolderSetup(DefaultFolderSetup());
        EngineTest::TearDown();
    }
    fs::path Private() const { return temp.Path() / "private"; }
};

TEST_F(TempFilesTest, NamesAreUnpredictableExclusiveAndPrivate)
{
    EXPECT_EQ(GetTempFolder(), fs::path(Private().string() + "/"));
    std::set<fs::path> names;
    for (int i = 0; i < 20; ++i) {
        const fs::path name = NewTempFileName(tkTmp);
        EXPECT_EQ(name.parent_path(), Private());
        EXPECT_EQ(name.filename().string().rfind("~Vel", 0), 0u);
        EXPECT_EQ(name.extension(), ".tmp");
        EXPECT_TRUE(fs::exists(name)); // created, so nobody else can take the name
        struct stat st { };
        ASSERT_EQ(::stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 20u);
    // Two names in a row differ even when the first file is gone again.
    const fs::path first = NewTempFileNameExt(".x");
    fs::remove(first);
    EXPECT_NE(NewTempFileNameExt(".x"), first);
    EXPECT_EQ(NewTempFileName(tkSafeCopy).extension(), ".vad");
    EXPECT_EQ(NewTempFileName(tkRtf).extension(), ".rtf");
    EXPECT_EQ(NewTempFileName(tkBmp).extension(), ".bmp");
    EXPECT_EQ(NewTempFileName(99).extension(), ".tmp");
    EXPECT_EQ(NewTempFileNameNoTilde(".rtf").filename().string().rfind("Vel", 0), 0u);
}

TEST_F(TempFilesTest, TempFoldersArePrivate)
{
    const fs::path folder = NewTempFolder();
    EXPECT_EQ(folder.string().back(), '/');
    EXPECT_EQ(fs::path(folder.string().substr(0, folder.string().size() - 1)).parent_path(), Private());
    struct stat st { };
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_NE(NewTempFolder(), folder);
}

TEST_F(TempFilesTest, PortableCopyKeepsItsTempFilesBesideTheProgram)
{
    TFolderSetup setup;
    setup.portable = true;
    setup.programFolder = temp.Path() / "stick";
    fs::create_directories(setup.programFolder);
    SetFolderSetup(setup);
    EXPECT_EQ(GetTempFolder(), fs::path((setup.programFolder / "Temp").string() + "/"));
    EXPECT_EQ(NewTempFileName(tkTmp).parent_path(), setup.programFolder / "Temp");
}

TEST_F(TempFilesTest, CleanUpRemovesOnlyOurOwnEntries)
{
    const fs::path file = NewTempFileName(tkSafeCopy);
    const fs::path folder = NewTempFolder();
    std::ofstream(fs::path(folder) / "inner.txt") << "x";
    std::ofstream(Private() / std::string(kDownloadedSetupName)) << "setup";
    std::ofstream(Private() / "Velmoria.keep") << "other";
    const fs::path kept = NewTempFileNameNoTilde(".rtf");
    // A link named like ours must go without taking its target along.
    const fs::path outside = temp.Path() / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "precious.txt") << "keep";
    fs::create_directory_symlink(outside, Private() / "~VelLink");

    EXPECT_EQ(CleanUpTempFiles(true), 0); // another instance runs: nothing happens
    EXPECT_TRUE(fs::exists(file));

    EXPECT_EQ(CleanUpTempFiles(false), 4);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(Private() / std::string(kDownloadedSetupName)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Private() / "~VelLink")));
    EXPECT_TRUE(fs::exists(Private() / "Velmoria.keep"));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_EQ(ReadFileBytes(outside / "precious.txt"), "keep");
}

TEST_F(TempFilesTest, CleanUpNeverTouchesTheSharedTempFolder)
{
    // A file named like ours beside the private folder (in the shared temp folder) is someone else's.
    const fs::path shared = temp.Path() / "~Vel123.tmp";
    std::ofstream(shared) << "not ours";
    NewTempFileName(tkTmp);
    EXPECT_EQ(CleanUpTempFiles(false), 1);
    EXPECT_TRUE(fs::exists(shared));
}

TEST_F(TempFilesTest, TempFileUsable)
{
    EXPECT_TRUE(TempFileUsable("new.txt"));
    EXPECT_FALSE(fs::exists(Private() / "new.txt")); // made and removed again
    std::ofstream(Private() / "there.txt") << "x";
    EXPECT_TRUE(TempFileUsable("there.txt"));
    EXPECT_TRUE(fs::exists(Private() / "there.txt"));
    EXPECT_FALSE(TempFileUsable("../escape.txt"));
    EXPECT_FALSE(TempFileUsable("sub/x.txt"));
    EXPECT_FALSE(TempFileUsable(""));
    EXPECT_FALSE(TempFileUsable(".."));
}

} // namespace
} // namespace vel
