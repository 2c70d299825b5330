// The word-completion cache: its bytes round trip, damaged or foreign files are refused whole, the
// file is private and replaced by rename, and an empty list deletes it.
#include "proofing/writingaids/WordUsage.h"
#include "platform/TextConv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace vel {
namespace {

namespace fs = std::filesystem;

// Writes the low byte first whatever the byte order of the machine: 0x12345678 becomes the bytes
// 78 56 34 12.
std::string Le32(uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += char((v >> (8 * i)) & 0xFF);
    return s;
}

// A cache made by hand from its blocks (the header may lie about them).
std::string MakeCache(uint32_t magic, const std::string& text1, const std::string& counts1,
    const std::string& text2, const std::string& counts2, int headerDelta = 0)
{
    const std::string plain = text1 + counts1 + text2 + counts2;
    // compressBound gives the worst case, and compress then overwrites size with the length really
    // used. Without the resize below, the file would carry unused zero bytes after the stream.
    uLongf size = compressBound(uLong(plain.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
        uLong(plain.size()));
    packed.resize(size);
    // The header is 20 bytes: the magic, then the sizes of the first text, its counts, the second
    // text and its counts, as they are before compression. The four blocks follow as one zlib
    // stream, so the sizes alone tell where each block starts. headerDelta falsifies the first
    // size and leaves the stream as it is.
    return Le32(magic) + Le32(uint32_t(int(text1.size()) + headerDelta)) + Le32(uint32_t(counts1.size()))
        + Le32(uint32_t(text2.size())) + Le32(uint32_t(counts2.size())) + packed;
}

// The process id in the name keeps test programs that run at the same time out of each other's
// folder.
fs::path Folder()
{
    const fs::path dir = fs::temp_directory_path() / ("vel-wordusage-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

TEST(WordUsageTest, RoundTripKeepsTextsCountsAndOrder)
{
    TWordCounts words, phrases;
    // Five calls make four entries, because "Apple" and "apple" share one with count 2, which
    // keeps the spelling seen first. "zebra" is counted first but "Apple" is entry 0, so the list
    // is kept sorted and not in order of arrival.
    for (const char16_t* w : { u"zebra", u"Apple", u"apple", u"éclair", u"completion" })
        words.Count(w);
    phrases.Count(u"the completion");
    phrases.Count(u"the completion");
    const std::string bytes = WordCacheBytes(words, phrases);
    EXPECT_EQ(bytes.substr(0, 4), Le32(kWordCacheMagicUtf8));
    TWordCounts w2, p2;
    // The code page is passed although the magic marks the bytes as UTF-8; "éclair" coming back
    // intact shows that it is not applied to such a file.
    ASSERT_TRUE(ParseWordCache(bytes, "windows-1252", w2, p2));
    ASSERT_EQ(w2.Size(), 4u); // Apple and apple are one entry
    EXPECT_EQ(w2[size_t(w2.Find(u"APPLE"))].Count, 2);
    EXPECT_EQ(w2[0].Text, u"Apple");
    EXPECT_EQ(w2[size_t(w2.Find(u"éclair"))].Text, u"éclair");
    EXPECT_EQ(p2[0].Count, 2);
    // The range is half open and ignores case: last is one past the final match, so last - first
    // is the number of matches.
    const auto [first, last] = w2.PrefixRange(u"COMPL");
    ASSERT_EQ(last - first, 1u);
    EXPECT_EQ(w2[first].Text, u"completion");
}

TEST(WordUsageTest, OlderFilesAreReadInTheLanguageCodePage)
{
    // E9 and EF are é and ï in windows-1252. The v after \xEF is no hex digit and so ends the
    // escape; a letter from a to f there would be swallowed by it. The closing zero is added as a
    // character because a zero inside the literal would cut the string short.
    const std::string text1 = std::string("caf\xE9\r\nna\xEFve") + '\0';
    // An empty second list is still a text block of one zero byte, with no counts.
    const std::string bytes
        = MakeCache(kWordCacheMagicAnsi, text1, Le32(3) + Le32(1), std::string(1, '\0'), "");
    TWordCounts words, phrases;
    ASSERT_TRUE(ParseWordCache(bytes, "windows-1252", words, phrases));
    ASSERT_EQ(words.Size(), 2u);
    EXPECT_EQ(words[0].Text, u"café");
    EXPECT_EQ(words[0].Count, 3);
    EXPECT_EQ(words[1].Text, u"naïve");
}

TEST(WordUsageTest, DamagedOrForeignFilesAreRefusedWhole)
{
    const std::string text = std::string("one\r\ntwo") + '\0';
    const std::string counts = Le32(1) + Le32(2);
    const std::string good = MakeCache(kWordCacheMagicUtf8, text, counts, text, counts);
    struct TCase {
        const char* why;
        std::string bytes;
    };
    // Each case spoils one thing in a cache that is otherwise well formed. The text is 9 bytes
    // with its zero and has two lines, so its counts take 8 bytes: Le32(1) alone is 4 too few, and
    // a delta of 5 claims 14 bytes of text. Cutting 6 bytes off the end removes the checksum of
    // the zlib stream and part of its data.
    const TCase cases[] = {
        { "20 bytes", good.substr(0, 20) },
        { "other magic", Le32(0x12345678) + good.substr(4) },
        { "count block not 4 per line", MakeCache(kWordCacheMagicUtf8, text, Le32(1), text, counts) },
        { "text size beyond the stream", MakeCache(kWordCacheMagicUtf8, text, counts, text, counts, 5) },
        { "text block without its zero", MakeCache(kWordCacheMagicUtf8, "one\r\ntwo", counts, text, counts) },
        { "sizes far beyond the file", good.substr(0, 4) + Le32(0x7FFFFFFF) + good.substr(8) },
        { "truncated stream", good.substr(0, good.size() - 6) },
    };
    for (const TCase& c : cases) {
        TWordCounts words, phrases;
        // The word counted beforehand shows that a refused file leaves the caller's list as it
        // was: it is neither cleared nor partly filled.
        words.Count(u"kept");
        EXPECT_FALSE(ParseWordCache(c.bytes, "windows-1252", words, phrases)) << c.why;
        EXPECT_EQ(words.Size(), 1u) << c.why;
    }
}

TEST(WordUsageTest, SavedFileIsPrivateLoadsInTheBackgroundAndEmptyListsDeleteIt)
{
    const fs::path file = Folder() / "English.cache";
    // Removes what an earlier run with the same process id may have left; a file that is not there
    // is no error.
    fs::remove(file);
    {
        TWordUsage usage;
        usage.SetFile(file);
        usage.Words.Count(u"completion");
        usage.Phrases.Count(u"word completion");
        std::string error;
        ASSERT_TRUE(usage.Save(error)) << error;
    }
    struct stat st { };
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type: the owner may read and write,
    // group and others may do nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    {
        TWordUsage usage;
        usage.StartLoading(file, "windows-1252");
        // The lists are filled in the background, so Words must not be read before this returns.
        usage.WaitForWordCache();
        EXPECT_FALSE(usage.Loading());
        ASSERT_EQ(usage.Words.Size(), 1u);
        EXPECT_EQ(usage.Words[0].Text, u"completion");
        // Words still holds "completion" here. An empty phrase list is enough for Save to delete
        // the file, and it reports success.
        usage.Phrases.Clear();
        std::string error;
        ASSERT_TRUE(usage.Save(error));
    }
    EXPECT_FALSE(fs::exists(file));
    // No temp files are left beside it.
    EXPECT_TRUE(fs::is_empty(file.parent_path()));
    // Comes last because the checks above look into the folder.
    fs::remove_all(file.parent_path());
}

} // namespace
} // namespace vel
