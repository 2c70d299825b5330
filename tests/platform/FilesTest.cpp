#include "platform/Files.h"

#include "support/EngineFixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vel {
namespace {

using test::TTempDir;

TEST(Files, AtomicWriteReplacesAndKeepsPermissions)
{
    TTempDir dir;
    const auto target = dir / "doc.rtf";
    std::error_code ec;
    ASSERT_TRUE(WriteFileAtomic(target, std::string_view("old"), ec));
    ::chmod(target.c_str(), 0640);
    ASSERT_TRUE(WriteFileAtomic(target, std::string_view("new content"), ec));
    EXPECT_EQ(ReadFileBytes(target), "new content");
    struct stat st { };
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Only the target is left in the folder: no stray temp files.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(Files, AbandonedWriteLeavesOldFileByteIdentical)
{
    TTempDir dir;
    const auto target = dir / "doc.txt";
    std::error_code ec;
    ASSERT_TRUE(WriteFileAtomic(target, std::string_view("precious"), ec));
    {
        TAtomicFileWriter writer(target);
        ASSERT_TRUE(writer.Write("half a sav"));
        // Goes out of scope without Commit, as a failed or cancelled save does.
    }
    EXPECT_EQ(ReadFileBytes(target), "precious");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(Files, WriteIntoMissingFolderFailsAndSaysSo)
{
    TTempDir dir;
    std::error_code ec;
    EXPECT_FALSE(WriteFileAtomic(dir / "no-such-folder" / "x.txt", std::string_view("x"), ec));
    EXPECT_TRUE(ec);
}

TEST(Files, WriteIntoReadOnlyFolderFails)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    TTempDir dir;
    const auto target = dir / "doc.txt";
    std::error_code ec;
    ASSERT_TRUE(WriteFileAtomic(target, std::string_view("old"), ec));
    ::chmod(dir.Path().c_str(), 0500);
    EXPECT_FALSE(WriteFileAtomic(target, std::string_view("new"), ec));
    ::chmod(dir.Path().c_str(), 0700);
    EXPECT_EQ(ReadFileBytes(target), "old");
}

TEST(Files, PrivateTempFolderIsOursAndClosed)
{
    TTempDir dir;
    SetPrivateTempFolderForTesting({});
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", dir.Path().c_str(), 1);
    // Someone else's folder of the usual name, left open to others, must not be used.
    const auto squatted = dir / ("velmoria-" + std::to_string(::geteuid()));
    fs::create_directories(squatted);
    ::chmod(squatted.c_str(), 0777);
    const fs::path folder = PrivateTempFolder();
    EXPECT_NE(folder, squatted);
    struct stat st { };
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());

    const fs::path a = CreateUniqueFile("vel", ".tmp");
    const fs::path b = CreateUniqueFile("vel", ".tmp");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.parent_path(), folder);
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    SetPrivateTempFolderForTesting({});
}

} // namespace
} // namespace vel
