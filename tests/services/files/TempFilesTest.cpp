/*
 * Checks temp files that live in a folder of this instance's own, named "run-" plus a varying
 * part, inside a private temp folder. Asking for a temp name creates the file and, when needed,
 * the instance folder; the clean-up removes that folder and those of instances that ended without
 * tidying up. A lock file tells running instances from dead ones, and a folder with Safe Copies is
 * kept even when its instance is gone. The tests play the other instances within one process.
 */
#include "services/files/TempFiles.h"
#include "platform/Files.h"
#include "services/folders/AppFolders.h"
#include "support/EngineFixture.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vel {
namespace {

namespace fs = std::filesystem;

class TempFilesTest : public vel::test::EngineTest {
protected:
    void TearDown() override
    {
        // The portable test replaces the process-wide folder setup, so the default must come back
        // before the next test.
        SetFolderSetup(DefaultFolderSetup());
        EngineTest::TearDown();
    }
    fs::path Private() const { return temp.Path() / "private"; }
    // This instance's folder inside the private temp folder.
    fs::path Own() const { return fs::path(GetTempFolder().string()).parent_path(); }
};

TEST_F(TempFilesTest, NamesAreUnpredictableExclusiveAndPrivate)
{
    // The temp folder's name ends in a slash, so the parent_path in Own() strips just that slash
    // and gives the run- folder itself. One more parent_path leads to the private folder.
    EXPECT_EQ(Own().parent_path(), Private());
    EXPECT_EQ(Own().filename().string().rfind("run-", 0), 0u);
    std::set<fs::path> names;
    for (int i = 0; i < 20; ++i) {
        const fs::path name = NewTempFileName(tkTmp);
        EXPECT_EQ(name.parent_path(), Own());
        EXPECT_EQ(name.filename().string().rfind("~Vel", 0), 0u);
        EXPECT_EQ(name.extension(), ".tmp");
        EXPECT_TRUE(fs::exists(name)); // created, so nobody else can take the name
        struct stat st { };
        ASSERT_EQ(::stat(name.c_str(), &st), 0);
        // The mask drops the file type bits from st_mode and leaves the permissions, here read and
        // write for the owner alone.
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
    // A kind that is not known falls back to .tmp.
    EXPECT_EQ(NewTempFileName(99).extension(), ".tmp");
    EXPECT_EQ(NewTempFileNameNoTilde(".rtf").filename().string().rfind("Vel", 0), 0u);
}

TEST_F(TempFilesTest, TempFoldersArePrivate)
{
    const fs::path folder = NewTempFolder();
    EXPECT_EQ(folder.string().back(), '/');
    // The trailing slash has to go first: parent_path of "x/y/" is "x/y", not "x".
    EXPECT_EQ(fs::path(folder.string().substr(0, folder.string().size() - 1)).parent_path(), Own());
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
    EXPECT_EQ(TempBaseFolder(), fs::path((setup.programFolder / "Temp").string() + "/"));
    // The two steps up go from the file to the instance folder and from there to Temp.
    EXPECT_EQ(NewTempFileName(tkTmp).parent_path().parent_path(), setup.programFolder / "Temp");
}

// Another instance's temp folder: made and locked as a running instance makes and locks its own.
class TOtherInstanceFolder {
public:
    explicit TOtherInstanceFolder(const fs::path& folder)
        : folder_(folder)
    {
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all);
        // An flock lock belongs to the open file description, not to the process. This separate
        // open therefore conflicts with an attempt by the tested code to lock the same file, which
        // lets one process act as two instances.
        fd_ = ::open((folder / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ::flock(fd_, LOCK_EX | LOCK_NB);
    }
    ~TOtherInstanceFolder() { Kill(); }
    // The instance ends without cleaning up (a crash or a kill): its lock goes with it.
    void Kill()
    {
        // Kill can run twice, once from a test and once from the destructor. The reset to -1 keeps
        // the second call from closing a descriptor number that may have been given out again.
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    fs::path folder_;
    int fd_ = -1;
};

TEST_F(TempFilesTest, CleanUpRemovesOurFolderAndAbandonedOnesButNeverARunningInstancesFiles)
{
    // Asking for a name first makes sure that this instance has a folder to clean up.
    const fs::path file = NewTempFileName(tkTmp);
    const fs::path folder = NewTempFolder();
    std::ofstream(fs::path(folder) / "inner.txt") << "x";
    const fs::path own = Own();
    // A link inside our folder must go without taking its target along.
    const fs::path outside = temp.Path() / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "precious.txt") << "keep";
    fs::create_directory_symlink(outside, own / "~VelLink");

    TOtherInstanceFolder running(Private() / "run-running1");
    std::ofstream(Private() / "run-running1" / "~Vel1.tmp") << "in use";
    TOtherInstanceFolder crashed(Private() / "run-crashed1");
    std::ofstream(Private() / "run-crashed1" / "~Vel2.tmp") << "left over";
    // The .vad file put in here is what sets this folder apart from run-crashed1: both lose their
    // lock, but this one must survive the clean-up.
    TOtherInstanceFolder crashedWithSafeCopy(Private() / "run-crashed2");
    std::ofstream(Private() / "run-crashed2" / "~Vel3.vad") << "unsaved work";
    crashed.Kill();
    crashedWithSafeCopy.Kill();
    std::ofstream(Private() / "Velmoria.keep") << "other";

    // Both crashed folders count as abandoned, with or without Safe Copies. The clean-up then
    // removes two folders, our own and run-crashed1, so the equal numbers stand for different
    // sets.
    EXPECT_EQ(AbandonedInstanceFolders().size(), 2u);
    EXPECT_EQ(CleanUpTempFiles(), 2) << "our folder and the crashed one without Safe Copies";
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(own));
    EXPECT_FALSE(fs::exists(Private() / "run-crashed1"));
    EXPECT_TRUE(fs::exists(Private() / "run-running1" / "~Vel1.tmp")) << "a running instance keeps its files";
    EXPECT_TRUE(fs::exists(Private() / "run-crashed2" / "~Vel3.vad"))
        << "Safe Copies wait for the next start";
    EXPECT_TRUE(fs::exists(Private() / "Velmoria.keep"));
    EXPECT_EQ(ReadFileBytes(outside / "precious.txt"), "keep");

    // After the clean-up a new temp file gets a new instance folder.
    EXPECT_NE(Own(), own);
}

TEST_F(TempFilesTest, CleanUpNeverTouchesTheSharedTempFolder)
{
    // A file named like ours beside the private folder (in the shared temp folder) is someone else's.
    const fs::path shared = temp.Path() / "~Vel123.tmp";
    std::ofstream(shared) << "not ours";
    NewTempFileName(tkTmp);
    // The 1 is this instance's own folder, made by the call above; the result counts folders, not
    // files.
    EXPECT_EQ(CleanUpTempFiles(), 1);
    EXPECT_TRUE(fs::exists(shared));
}

TEST_F(TempFilesTest, TempFileUsable)
{
    EXPECT_TRUE(TempFileUsable("new.txt"));
    EXPECT_FALSE(fs::exists(Own() / "new.txt")); // made and removed again
    std::ofstream(Own() / "there.txt") << "x";
    // A file that was there before the check is left in place, unlike one that the check made
    // itself.
    EXPECT_TRUE(TempFileUsable("there.txt"));
    EXPECT_TRUE(fs::exists(Own() / "there.txt"));
    // Just a plain file name is accepted. A name with a slash, "..", or an empty one is refused,
    // since the check creates a file and must not do so outside the instance folder.
    EXPECT_FALSE(TempFileUsable("../escape.txt"));
    EXPECT_FALSE(TempFileUsable("sub/x.txt"));
    EXPECT_FALSE(TempFileUsable(""));
    EXPECT_FALSE(TempFileUsable(".."));
}

} // namespace
} // namespace vel
