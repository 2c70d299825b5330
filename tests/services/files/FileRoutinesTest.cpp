/*
 * Exercises small file helpers: size texts, content comparison, the stack of current folders, file
 * times, replacing a file's content, path resolving and shortening a path to a width. The size and
 * shortening cases run from tables, while the fixture class writes real files into its temp folder
 * for the rest. Failure results are checked beside the normal ones, because the helpers differ
 * there: some return zero, false or the current time, and WriteStringToFile throws.
 */
#include "services/files/FileRoutines.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "support/EngineFixture.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace vel {
namespace {

namespace fs = std::filesystem;

struct TSizeCase {
    int64_t size;
    const char* text;
};

class FormatFileSizeTest : public ::testing::TestWithParam<TSizeCase> { };

TEST_P(FormatFileSizeTest, ChoosesTheUnit)
{
    EXPECT_EQ(FormatFileSize(GetParam().size, "."), GetParam().text);
}

// The rows sit on the borders between units. Up to 65534 the bytes are shown; 65535 / 1024 is
// 63.999 and rounds to 64 KB. Whole multiples of 1048576 switch to MB early, so 3 * 1048576 gives
// 3 MB but one byte more gives 3 072 KB. From 16777215 on, the text is in MB with two decimals:
// 20000000 / 1048576 is 19.07.
INSTANTIATE_TEST_SUITE_P(Cases, FormatFileSizeTest,
    ::testing::Values(TSizeCase { 0, "0 bytes" }, TSizeCase { 1023, "1 023 bytes" },
        TSizeCase { 65534, "65 534 bytes" }, TSizeCase { 65535, "64 KB" }, TSizeCase { 100000, "98 KB" },
        TSizeCase { 1048576, "1 MB" }, TSizeCase { 3 * 1048576, "3 MB" },
        TSizeCase { 3 * 1048576 + 1, "3 072 KB" }, TSizeCase { 16777214, "16 384 KB" },
        TSizeCase { 16777215, "16.00 MB" }, TSizeCase { 20000000, "19.07 MB" },
        TSizeCase { int64_t(5) << 40, "5 242 880.00 MB" }));

TEST(FormatFileSize, UsesTheGivenDecimalSeparator)
{
    EXPECT_EQ(FormatFileSize(20000000, ","), "19,07 MB");
}

TEST(EscapeAmpersands, DoublesAmpersandsAndProtectsALoneDash)
{
    // Only a text that is exactly one dash gets the trailing space; two dashes stay as they are.
    EXPECT_EQ(EscapeAmpersands("-"), "- ");
    EXPECT_EQ(EscapeAmpersands("--"), "--");
    EXPECT_EQ(EscapeAmpersands("Tom & Jerry && Co"), "Tom && Jerry &&&& Co");
    EXPECT_EQ(EscapeAmpersands(""), "");
}

class FileRoutinesTest : public vel::test::EngineTest {
protected:
    fs::path Write(const std::string& name, const std::string& bytes)
    {
        const fs::path file = temp.Path() / name;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // it, so the bytes can be read back as soon as Write returns.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
};

TEST_F(FileRoutinesTest, ComparesSizesAndBytes)
{
    const auto a = Write("a", "hello");
    const auto b = Write("b", "hello");
    const auto c = Write("c", "hellO");
    const auto longer = Write("d", "hello world");
    EXPECT_TRUE(SameFileContent(a, b));
    EXPECT_FALSE(SameFileContent(a, c));
    EXPECT_FALSE(SameFileContent(a, longer));
    EXPECT_TRUE(CompareFileBytes(a, longer)); // b begins with all bytes of a
    EXPECT_FALSE(CompareFileBytes(longer, a));
    EXPECT_FALSE(SameFileContent(a, temp.Path() / "missing"));
    // A folder has no content to compare, so the answer is false even for a folder and itself.
    EXPECT_FALSE(SameFileContent(temp.Path(), temp.Path()));
    EXPECT_EQ(FileSizeOf(longer), 11);
    // A missing file and a folder both report 0, so a zero size does not tell a caller that the
    // file exists.
    EXPECT_EQ(FileSizeOf(temp.Path() / "missing"), 0);
    EXPECT_EQ(FileSizeOf(temp.Path()), 0);
    EXPECT_EQ(FileSizeText(longer), "11 bytes");
}

TEST_F(FileRoutinesTest, LargeFilesCompareAcrossBufferBoundaries)
{
    std::string big(200000, 'x');
    const auto a = Write("a", big);
    // The single changed byte lies far into the 200000 bytes, so a comparison that stopped after
    // its first block would call the files equal.
    big[150000] = 'y';
    const auto b = Write("b", big);
    EXPECT_FALSE(SameFileContent(a, b));
    const auto c = Write("c", std::string(200000, 'x'));
    EXPECT_TRUE(SameFileContent(a, c));
}

TEST_F(FileRoutinesTest, CurrentFolderStack)
{
    // The working folder belongs to the whole process. The test must return to it, or later tests
    // would start inside a temp folder.
    const fs::path start = fs::current_path();
    PushCurrentFolder();
    fs::current_path(temp.Path());
    // GetCurrentFolder ends its result with a slash and fs::current_path does not, hence the added
    // "/".
    EXPECT_EQ(GetCurrentFolder(), fs::path(fs::current_path().string() + "/"));
    PopCurrentFolder();
    EXPECT_EQ(fs::current_path(), start);
    PopCurrentFolder(); // empty stack: nothing happens
    EXPECT_EQ(fs::current_path(), start);
}

TEST_F(FileRoutinesTest, FileTimesHaveTwoSecondResolutionAndNowForMissingFiles)
{
    const auto file = Write("t", "x");
    struct tm local { };
    // struct tm counts years from 1900 and months from 0, so 5 means June and is read back as
    // month 6. The -1 in tm_isdst lets mktime work out daylight saving time for that date.
    local.tm_year = 2021 - 1900;
    local.tm_mon = 5;
    local.tm_mday = 7;
    local.tm_hour = 10;
    local.tm_min = 20;
    local.tm_sec = 31;
    local.tm_isdst = -1;
    const time_t when = mktime(&local);
    const struct utimbuf times {
        when, when
    };
    ASSERT_EQ(::utime(file.c_str(), &times), 0);
    const TDateTimeParts p = DecodeDateTime(GetFileModifiedTime(file));
    EXPECT_EQ(p.year, 2021);
    EXPECT_EQ(p.month, 6);
    EXPECT_EQ(p.day, 7);
    EXPECT_EQ(p.hour, 10);
    EXPECT_EQ(p.minute, 20);
    // The file was stamped with second 31; the two-second resolution rounds it down to 30.
    EXPECT_EQ(p.second, 30);
    EXPECT_GT(GetFileCreatedTime(file), 40000.0);
    const TDateTime before = Now();
    // TDateTime counts in days, so 1.0 / 86400 is one second of slack between the two clock
    // readings.
    EXPECT_GE(GetFileModifiedTime(temp.Path() / "missing"), before - 1.0 / 86400);
    EXPECT_GE(GetFileCreatedTime(temp.Path() / "missing"), before - 1.0 / 86400);
}

TEST_F(FileRoutinesTest, WriteStringToFileReplacesOrThrowsLeavingTheOldFile)
{
    const auto file = Write("w", "old");
    // The explicit length of 4 keeps the zero byte and what follows it; without a length the
    // string would end after "n".
    WriteStringToFile(file, std::string("n\0ew", 4));
    EXPECT_EQ(ReadFileBytes(file), std::string("n\0ew", 4));
    EXPECT_THROW(WriteStringToFile(temp.Path() / "no" / "such" / "folder" / "f", "x"), std::system_error);
    fs::create_directories(temp.Path() / "dir");
    // A folder already has the target's name. The write must throw and leave that folder in place.
    EXPECT_THROW(WriteStringToFile(temp.Path() / "dir", "x"), std::system_error);
    EXPECT_TRUE(fs::is_directory(temp.Path() / "dir"));
}

TEST_F(FileRoutinesTest, RewindAndResolve)
{
    const auto file = Write("r", "abc");
    const int fd = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char c = 0;
    ASSERT_EQ(::read(fd, &c, 1), 1);
    // One byte has been read, so without the rewind the next read would give 'b'.
    EXPECT_TRUE(RewindFile(fd));
    ASSERT_EQ(::read(fd, &c, 1), 1);
    EXPECT_EQ(c, 'a');
    ::close(fd);
    EXPECT_FALSE(RewindFile(-1));
    // The ".." cancels "b" and the "." disappears. An empty path stays empty and does not turn
    // into the current folder.
    EXPECT_EQ(ResolveShellPath("/a/b/../c/./d"), fs::path("/a/c/d"));
    EXPECT_TRUE(ResolveShellPath("rel/x").is_absolute());
    EXPECT_EQ(ResolveShellPath(""), fs::path());
}

// One pixel per byte keeps the expected texts readable.
int Width(std::string_view text)
{
    return int(text.size());
}

// One row of the path table. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores. With full unset, the folders are dropped and just the
// file name is shown.
struct TShortenCase {
    const char* name;
    const char* path;
    int width;
    bool full;
    const char* shown;
};

class ShortenPathTest : public ::testing::TestWithParam<TShortenCase> { };

TEST_P(ShortenPathTest, Fits)
{
    const std::string shown = ShortenPathToWidth(GetParam().path, Width, GetParam().width, GetParam().full);
    EXPECT_EQ(shown, GetParam().shown);
}

// Middle folders give way first, then the name loses its middle. "/home/ann/.../2024/letter.rtf"
// takes 29 of 30, and "/home/.../letter.rtf" takes exactly 20. The long name keeps 5 + 5
// characters around its dots, which makes 23 in a width of 20. Without folders there is room for 6
// + 3 + 6 = 15.
INSTANTIATE_TEST_SUITE_P(Cases, ShortenPathTest,
    ::testing::Values(TShortenCase { "FitsAlready", "/home/ann/a.rtf", 100, true, "/home/ann/a.rtf" },
        TShortenCase { "NameOnlyUnlessFull", "/home/ann/a.rtf", 100, false, "a.rtf" },
        TShortenCase { "FolderIsAlwaysWhole", "/home/ann/docs/", 100, false, "/home/ann/docs/" },
        TShortenCase { "MiddleFoldersGo", "/home/ann/Documents/Letters/2024/letter.rtf", 30, true,
            "/home/ann/.../2024/letter.rtf" },
        TShortenCase {
            "AllFoldersGo", "/home/ann/Documents/Letters/2024/letter.rtf", 20, true, "/home/.../letter.rtf" },
        // The name keeps at least ten characters even when the text stays too wide.
        TShortenCase { "LongNameLosesItsMiddle", "/home/ann/a-very-long-file-name.rtf", 20, true,
            "/home/.../a-ver...e.rtf" },
        TShortenCase { "NameAloneShortened", "/x/a-very-long-file-name.rtf", 15, false, "a-very...me.rtf" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShortenPath, NeverCutsACharacterInHalf)
{
    // Width counts bytes and an umlaut takes two in UTF-8, so this name measures 34 and must be
    // cut to fit 20. A cut placed by byte count alone could split a character and leave invalid
    // UTF-8.
    const std::string shown = ShortenPathToWidth("/x/äöüäöüäöüäöüäöü.rtf", Width, 20, false);
    EXPECT_TRUE(IsValidUtf8({ reinterpret_cast<const uint8_t*>(shown.data()), shown.size() })) << shown;
    EXPECT_LE(Width(shown), 20);
}

} // namespace
} // namespace vel
