// The lexicons: compressed files written by the writer and read by the loader agree on one order;
// a corrupt compressed file is refused with a reason; plain lexicons drop comments and are saved
// through a temporary file.
#include "proofing/spelling/SpellLexicon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <zlib.h>

namespace vel {
namespace {

constexpr const char* kCp = "windows-1252";

std::vector<std::u16string> Entries(const TSpellcheckLexicon& lex, std::u16string_view word)
{
    std::vector<std::u16string> out;
    for (const TLexiconHit& h : lex.Lookup(word))
        out.push_back(h.Entry);
    return out;
}

TSpellcheckLexicon Compressed(std::vector<std::u16string> words, bool extra = false)
{
    std::string error;
    std::optional<TSpellcheckLexicon> lex = TSpellcheckLexicon::ParseCompressed(
        WriteCompressedLexicon(std::move(words), kCp, extra), kCp, error);
    EXPECT_TRUE(lex) << error;
    return lex ? std::move(*lex) : TSpellcheckLexicon::Memory();
}

// Builds a compressed file around a hand-made word stream, so that single records can be tested.
std::string RawLexicon(uint32_t count, const std::string& stream, uint32_t size, uint32_t statedLength = 0)
{
    uLongf packedSize = compressBound(uLong(stream.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
        reinterpret_cast<const Bytef*>(stream.data()), uLong(stream.size()));
    packed.resize(packedSize);
    std::string out;
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    };
    put(kZlxMagic);
    put(count);
    put(statedLength ? statedLength : uint32_t(stream.size()));
    put(size);
    put(0);
    out.append(4, '\0');
    return out + packed;
}

TEST(SpellLexicon, WriterAndLoaderAgreeOnOrderAndCase)
{
    const TSpellcheckLexicon lex = Compressed(
        { u"zebra", u"Zurich", u"apple", u"Apple", u"apples", u"caf\u00E9", u"march", u"March" });
    EXPECT_EQ(lex.WordCount(), 8u);
    // Either case of the first letter finds the words of both cases.
    EXPECT_EQ(Entries(lex, u"zurich"), std::vector<std::u16string> { u"Zurich" });
    EXPECT_EQ(Entries(lex, u"ZEBRA"), std::vector<std::u16string> { u"zebra" });
    EXPECT_EQ(Entries(lex, u"CAF\u00C9"), std::vector<std::u16string> { u"caf\u00E9" });
    EXPECT_EQ(Entries(lex, u"march").size(), 2u);
    EXPECT_TRUE(Entries(lex, u"appl").empty());
}

TEST(SpellLexicon, RecordEndingInZeroRepeatsThePreviousWordWithItsCaseSwitched)
{
    // "march", then the prefix byte 5 and the suffix byte 0: "March".
    const std::string stream = std::string("march\x7F") + '\x05' + '\0' + '\x7F';
    std::string error;
    std::optional<TSpellcheckLexicon> lex
        = TSpellcheckLexicon::ParseCompressed(RawLexicon(2, stream, 12), kCp, error);
    ASSERT_TRUE(lex) << error;
    std::vector<std::u16string> found = Entries(*lex, u"MARCH");
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::u16string> { u"March", u"march" }));
}

TEST(SpellLexicon, KnownMisspellingCarriesItsReplacements)
{
    const TSpellcheckLexicon lex = Compressed({ u"teh\tthe", u"the", u"then" }, true);
    const std::vector<TLexiconHit> hits = lex.Lookup(u"teh");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_TRUE(hits[0].Extra);
    EXPECT_EQ(hits[0].Replacements, std::vector<std::u16string> { u"the" });
    EXPECT_FALSE(lex.Lookup(u"the")[0].Extra);
    // A known misspelling is never offered as a one-letter edit.
    std::vector<std::u16string> found;
    lex.MatchOneLetter(u"t\x01h", 1, found);
    EXPECT_TRUE(found.empty());
}

struct TCorruptCase {
    const char* name;
    std::string bytes;
};

class CorruptLexicon : public testing::TestWithParam<TCorruptCase> { };

TEST_P(CorruptLexicon, IsRefusedWithAReason)
{
    std::string error;
    EXPECT_FALSE(TSpellcheckLexicon::ParseCompressed(GetParam().bytes, kCp, error));
    EXPECT_FALSE(error.empty());
}

const std::string kTwoWords = std::string("ape\x7F") + '\x02' + "ple\x7F"; // ape, apple

INSTANTIATE_TEST_SUITE_P(Headers, CorruptLexicon,
    testing::Values(TCorruptCase { "ShortHeader", std::string("\x02\x4C\xE5\xBF", 4) },
        TCorruptCase { "CountTooHigh", RawLexicon(3, kTwoWords, 10) },
        TCorruptCase { "CountTooLow", RawLexicon(1, kTwoWords, 10) },
        TCorruptCase { "SizeMismatch", RawLexicon(2, kTwoWords, 11) },
        TCorruptCase { "LengthMismatch", RawLexicon(2, kTwoWords, 10, 40) },
        TCorruptCase {
            "PrefixPastPreviousWord", RawLexicon(2, std::string("ape\x7F") + '\x09' + "x\x7F", 14) },
        TCorruptCase { "NoEndMark", RawLexicon(2, std::string("ape\x7F") + "ple", 8) },
        TCorruptCase { "ZeroCount", RawLexicon(0, kTwoWords, 10) },
        TCorruptCase { "NotZlib",
            std::string("\x02\x4C\xE5\xBF\x01\0\0\0\x04\0\0\0\x04\0\0\0\0\0\0\0\0\0\0\0garbage", 31) }),
    [](const testing::TestParamInfo<TCorruptCase>& info) { return std::string(info.param.name); });

// A small file whose header claims far more words than it can hold is refused before anything is
// set aside for them: a megabyte of one repeated record packs into about a kilobyte, and its header
// claims the most word data the stream could stand for (four gigabytes once). A list of 80,000
// words as regular as numbered codes, which packs into 4 KB, still loads from its file.
TEST(SpellLexicon, HeaderClaimsAreBoundedByTheFileSize)
{
    std::string stream = "a\x7F";
    while (stream.size() < (1u << 20))
        stream += std::string("\x01") + "a\x7F";
    const uint32_t count = uint32_t(stream.size() / 3 + 1);
    const std::string bomb
        = RawLexicon(count, stream, uint32_t(stream.size()) + count * (kZlxMaxPrefix + 1) - 1);
    ASSERT_LT(bomb.size(), 8192u);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vel-lexicon-bomb";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "bomb.zlx", std::ios::binary) << bomb;
    std::string error;
    EXPECT_FALSE(TSpellcheckLexicon::Load(dir / "bomb.zlx", kCp, error));
    EXPECT_EQ(error, "the header claims more words than the file can hold");

    std::vector<std::u16string> words;
    for (int i = 0; i < 80000; ++i) {
        std::u16string word;
        for (int n = i; word.empty() || n > 0; n /= 26)
            word += char16_t(u'a' + n % 26);
        words.push_back(word + u"ing");
    }
    std::ofstream(dir / "large.zlx", std::ios::binary) << WriteCompressedLexicon(words, kCp, false);
    const std::optional<TSpellcheckLexicon> large = TSpellcheckLexicon::Load(dir / "large.zlx", kCp, error);
    ASSERT_TRUE(large) << error;
    EXPECT_EQ(large->WordCount(), words.size());
    EXPECT_EQ(Entries(*large, u"zzing"), std::vector<std::u16string> { u"zzing" });
    std::filesystem::remove_all(dir);
}

TEST(SpellLexicon, PlainLexiconDropsCommentsAndIsWrittenAnew)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vel-lexicon-test";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "user.tlx";
    {
        std::ofstream out(file, std::ios::binary);
        out << "zeta\r\n# a comment\r\n\r\n;another\nalpha\rNew York";
    }
    std::string error;
    std::optional<TSpellcheckLexicon> lex = TSpellcheckLexicon::Load(file, kCp, error);
    ASSERT_TRUE(lex);
    EXPECT_TRUE(lex->Modified());
    EXPECT_EQ(lex->Words(), (std::vector<std::u16string> { u"alpha", u"New York", u"zeta" }));
    EXPECT_EQ(lex->MaxSpaces(), 1);
    ASSERT_TRUE(lex->Save(error)) << error;
    EXPECT_FALSE(lex->Modified());
    // ASCII only: no byte order mark; one accented word brings it.
    EXPECT_EQ(lex->PlainFileBytes(), "alpha\r\nNew York\r\nzeta");
    lex->AddWord(u"caf\u00E9");
    EXPECT_EQ(lex->PlainFileBytes().substr(0, 3), "\xEF\xBB\xBF");
    std::filesystem::remove_all(dir);
}

TEST(SpellLexicon, FailedSaveKeepsTheOldFileAndStaysModified)
{
    TSpellcheckLexicon lex = TSpellcheckLexicon::ParsePlain("one\r\ntwo", kCp);
    lex.SetFileName("/nonexistent-folder-of-velmoria/user.tlx");
    lex.AddWord(u"three");
    std::string error;
    EXPECT_FALSE(lex.Save(error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(lex.Modified());
}

} // namespace
} // namespace vel
