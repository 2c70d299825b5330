/*
 * Checks the operations on whole folder trees: listing, measuring, pruning, shredding, recycling,
 * deleting and copying. The tests build a tree in the temp folder, run one operation and then look
 * at what is left on disk. Links get special care, since an operation may remove a link but must
 * not reach through it to the target. The folder setup points the data folder into the temp
 * folder, and the trash follows it there, so recycled files do not land in the user's own trash.
 */
#include "services/folders/FolderTree.h"
#include "platform/Files.h"
#include "services/folders/AppFolders.h"
#include "support/EngineFixture.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vel {
namespace {

namespace fs = std::filesystem;

class FolderTreeTest : public vel::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        TFolderSetup setup;
        setup.programFolder = temp.Path() / "program";
        setup.installPrefix = temp.Path() / "program";
        setup.configHome = temp.Path() / "config";
        setup.dataHome = temp.Path() / "data";
        SetFolderSetup(setup);
        // The tree is just named here; the tests create it along with their first file or folder.
        tree = temp.Path() / "tree";
    }
    void TearDown() override
    {
        SetFolderSetup(DefaultFolderSetup());
        EngineTest::TearDown();
    }

    void Write(const fs::path& file, const std::string& text)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    std::vector<std::string> Relative(const std::vector<fs::path>& list)
    {
        // Cuts off the tree's path and the slash after it, so the list must hold paths below the
        // tree. A trailing slash stays and marks an entry as a folder.
        std::vector<std::string> out;
        for (const auto& p : list)
            out.push_back(p.string().substr(tree.string().size() + 1));
        return out;
    }

    fs::path tree;
};

TEST_F(FolderTreeTest, ListsSubfoldersBeforeTheFolderAndHonoursMaskAndFlags)
{
    Write(tree / "b.rtf", "1");
    Write(tree / "a.TXT", "1");
    Write(tree / "sub" / "c.rtf", "1");
    Write(tree / "sub" / "deeper" / "d.rtf", "1");
    Write(tree / ".hidden" / "e.rtf", "1");
    Write(tree / ".f.rtf", "1");
    fs::create_directories(tree / "empty");

    std::vector<fs::path> all;
    // The ".*" mask matches files of whatever extension. Without lfHidden, the dot file and the
    // dot folder are left out.
    ListFilesRecursive(tree, ".*", all);
    EXPECT_EQ(
        Relative(all), (std::vector<std::string> { "sub/deeper/d.rtf", "sub/c.rtf", "a.TXT", "b.rtf" }));

    std::vector<fs::path> rtf;
    // The flag lets in both .f.rtf and the content of .hidden. Within a folder the names come in
    // sorted order, after the entries of its subfolders.
    ListFilesRecursive(tree, ".rtf", rtf, lfHidden);
    EXPECT_EQ(Relative(rtf),
        (std::vector<std::string> { ".hidden/e.rtf", "sub/deeper/d.rtf", "sub/c.rtf", ".f.rtf", "b.rtf" }));

    std::vector<fs::path> txt;
    // The mask ignores case, so ".txt" finds a.TXT. A folder counts as empty when nothing in it
    // matches: sub/deeper is listed although it holds d.rtf. Its parent sub is not listed, as it
    // contains that subfolder.
    ListFilesRecursive(tree, ".txt", txt, lfEmptySubfolders);
    EXPECT_EQ(Relative(txt), (std::vector<std::string> { "empty/", "sub/deeper/", "a.TXT" }));
}

TEST_F(FolderTreeTest, LinkedFoldersAreNotEntered)
{
    Write(tree / "a.rtf", "1");
    fs::create_directories(temp.Path() / "elsewhere");
    Write(temp.Path() / "elsewhere" / "secret.rtf", "1");
    fs::create_directory_symlink(temp.Path() / "elsewhere", tree / "link");
    // This link leads back to the tree itself, so a listing that followed it would run in circles.
    fs::create_directory_symlink(tree, tree / "loop");
    std::vector<fs::path> list;
    ListFilesRecursive(tree, ".rtf", list);
    EXPECT_EQ(Relative(list), (std::vector<std::string> { "a.rtf" }));
}

TEST_F(FolderTreeTest, FolderSizeCountsWholeClusters)
{
    const int64_t cluster = GetClusterSize(temp.Path());
    ASSERT_GT(cluster, 0);
    Write(tree / "one", "x");
    // One byte more than a cluster takes up two. With one cluster for the single byte and none for
    // the empty file, the sum is 3.
    Write(tree / "sub" / "two", std::string(size_t(cluster + 1), 'y'));
    Write(tree / "empty", "");
    EXPECT_EQ(GetFolderSize(tree), 3 * cluster);
}

TEST_F(FolderTreeTest, RemoveEmptySubfoldersKeepsFoldersWithFiles)
{
    // The chain can vanish only from the bottom up: b becomes empty once c is gone, and a once b
    // is gone.
    fs::create_directories(tree / "a" / "b" / "c");
    Write(tree / "keep" / "file", "1");
    fs::create_directories(tree / "keep" / "gone");
    RemoveEmptySubfolders(tree);
    EXPECT_FALSE(fs::exists(tree / "a"));
    EXPECT_TRUE(fs::exists(tree / "keep" / "file"));
    EXPECT_FALSE(fs::exists(tree / "keep" / "gone"));
    EXPECT_TRUE(fs::exists(tree));
}

TEST_F(FolderTreeTest, ShredZeroesTheFileButOnlyRemovesALink)
{
    const fs::path target = temp.Path() / "target.txt";
    Write(target, "keep me");
    fs::create_directories(tree);
    fs::create_symlink(target, tree / "link");
    EXPECT_TRUE(ShredFile(tree / "link"));
    // symlink_status looks at the link itself; a plain exists would follow it to the target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree / "link")));
    EXPECT_EQ(ReadFileBytes(target), "keep me");

    // A hard link shows the bytes that were written over the file before it went.
    const fs::path secret = tree / "secret.txt";
    Write(secret, std::string(100000, 's'));
    // Both names share the same data on disk, so the second still shows it after the first is
    // removed. A shredder that wrote its zeros to a new file would leave the 's' bytes here.
    fs::create_hard_link(secret, tree / "witness");
    EXPECT_TRUE(ShredFile(secret));
    EXPECT_FALSE(fs::exists(secret));
    EXPECT_EQ(ReadFileBytes(tree / "witness"), std::string(100000, '\0'));
}

TEST_F(FolderTreeTest, RecycleMovesIntoTheTrashWithItsInformation)
{
    Write(tree / "old letter.rtf", "text");
    // The same name in a second folder makes the two files collide in the trash, where the later
    // one gets ".2" after its full name.
    Write(tree / "sub" / "old letter.rtf", "text 2");
    EXPECT_TRUE(RecycleFile(tree / "old letter.rtf"));
    EXPECT_TRUE(RecycleFile(tree / "sub" / "old letter.rtf"));
    const fs::path trash = temp.Path() / "data" / "Trash";
    EXPECT_FALSE(fs::exists(tree / "old letter.rtf"));
    EXPECT_EQ(ReadFileBytes(trash / "files" / "old letter.rtf"), "text");
    EXPECT_EQ(ReadFileBytes(trash / "files" / "old letter.rtf.2"), "text 2");
    const std::string info = ReadFileBytes(trash / "info" / "old letter.rtf.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u);
    // The path is stored percent-encoded, so the space appears as %20.
    EXPECT_NE(info.find("/old%20letter.rtf\n"), std::string::npos);
    EXPECT_NE(info.find("\nDeletionDate="), std::string::npos);

    Write(tree / "direct.rtf", "x");
    // With true as second argument the file is deleted outright and does not pass through the
    // trash.
    EXPECT_TRUE(RecycleFile(tree / "direct.rtf", true));
    EXPECT_FALSE(fs::exists(tree / "direct.rtf"));
    EXPECT_FALSE(fs::exists(trash / "files" / "direct.rtf"));
    // A file that does not exist counts as success, since there is nothing left to remove.
    EXPECT_TRUE(RecycleFile(tree / "never-there.rtf"));
}

TEST_F(FolderTreeTest, DeleteFolderTreeRemovesEverythingButWhatLinksPointTo)
{
    const fs::path outside = temp.Path() / "outside.txt";
    Write(outside, "stay");
    Write(tree / "a" / "b.txt", "1");
    fs::create_symlink(outside, tree / "a" / "link");
    // With true the files go to the trash, as the check for b.txt below shows. The link is removed
    // and its target keeps its content.
    DeleteFolderTree(tree, true);
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_EQ(ReadFileBytes(outside), "stay");
    EXPECT_TRUE(fs::exists(temp.Path() / "data" / "Trash" / "files" / "b.txt"));
}

TEST_F(FolderTreeTest, CopyFolderTreeCopiesAndOptionallyMoves)
{
    const fs::path from = tree / "from";
    const fs::path to = tree / "to";
    Write(from / "a.txt", "new a");
    Write(from / "sub" / "b.txt", "b");
    fs::create_directories(from / "emptysub");
    Write(to / "a.txt", "old a");

    // With both flags off, a file already at the target is kept, here "old a", and the call still
    // reports success. Empty subfolders are copied too.
    EXPECT_TRUE(CopyFolderTree(from, to, false, false));
    EXPECT_EQ(ReadFileBytes(to / "a.txt"), "old a");
    EXPECT_EQ(ReadFileBytes(to / "sub" / "b.txt"), "b");
    EXPECT_TRUE(fs::is_directory(to / "emptysub"));

    // With both flags on, the target is overwritten and the source's content goes away, its
    // subfolders included, but the source folder itself stays.
    EXPECT_TRUE(CopyFolderTree(from, to, true, true));
    EXPECT_EQ(ReadFileBytes(to / "a.txt"), "new a");
    EXPECT_TRUE(fs::exists(from));
    EXPECT_TRUE(fs::is_empty(from));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FolderTreeTest, CopyFailureAsksRetryOrCancelAndKeepsTheSource)
{
    const fs::path from = tree / "from";
    const fs::path to = tree / "to";
    Write(from / "a.txt", "a");
    fs::create_directories(to / "a.txt"); // a folder where the file must go
    // Retry meets the same obstacle and brings up a second box; Cancel then ends the copy with
    // false.
    messages.script = { { mrRetry, false }, { mrCancel, false } };
    EXPECT_FALSE(CopyFolderTree(from, to, true, true));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "Cannot create file \"" + (to / "a.txt").string() + "\".");
    EXPECT_EQ(messages.shown[0].kind, TMessageKind::Error);
    EXPECT_EQ(messages.shown[0].buttons, mbCancelRetry);
    // The source file survives although the flags ask for a move, because it was not copied.
    EXPECT_EQ(ReadFileBytes(from / "a.txt"), "a");
}

} // namespace
} // namespace vel
