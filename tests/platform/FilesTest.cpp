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

// A read that fails part way (here a folder, which opens but cannot be read) answers false with the
// reason instead of throwing out of the caller; a file that is there reads whole.
TEST(Files, AReadErrorIsReportedNotThrown)
{
    TTempDir dir;
    std::string out;
    std::error_code ec;
    EXPECT_FALSE(ReadFileBytes(dir.Path(), out, ec));
    EXPECT_EQ(ec, std::errc::is_a_directory);
    EXPECT_FALSE(ReadFileBytes(dir / "missing", out, ec));
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
    const std::string big(200000, 'x');
    ASSERT_TRUE(WriteFileAtomic(dir / "big", std::string_view(big), ec));
    ASSERT_TRUE(ReadFileBytes(dir / "big", out, ec));
    EXPECT_EQ(out, big);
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

// A batch of writes: files under its folder are finished by its worker (a failure reported by Finish,
// the old target untouched, no temp file left); files elsewhere are in place as soon as Commit answers,
// for saves that read back what they just wrote.
TEST(Files, ABatchFinishesItsFilesAndReportsThoseThatFailed)
{
    TTempDir dir;
    const fs::path out = dir / "out";
    const fs::path scratch = dir / "scratch";
    fs::create_directories(out / "sub");
    fs::create_directories(out / "taken.pdf");
    fs::create_directories(scratch);
    std::error_code ec;
    ASSERT_TRUE(WriteFileAtomic(out / "old.pdf", std::string_view("old"), ec));
    std::vector<TSyncBatch::TFailure> failures;
    {
        TSyncBatch batch(out / "");
        for (const fs::path& target : { out / "old.pdf", out / "sub" / "new.pdf", out / "taken.pdf" })
            EXPECT_TRUE(WriteFileAtomic(target, std::string_view("new"), ec)) << target;
        ASSERT_TRUE(WriteFileAtomic(scratch / "part.xml", std::string_view("read back"), ec));
        EXPECT_EQ(ReadFileBytes(scratch / "part.xml"), "read back");
        failures = batch.Finish();
        EXPECT_EQ(ReadFileBytes(out / "old.pdf"), "new");
        EXPECT_EQ(ReadFileBytes(out / "sub" / "new.pdf"), "new");
    }
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Target, out / "taken.pdf");
    EXPECT_TRUE(failures[0].Error);
    EXPECT_TRUE(fs::is_directory(out / "taken.pdf"));
    // No temp file is left in any folder written into.
    for (const fs::path& folder : { out, out / "sub", scratch })
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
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
