#include "formats/import/rtf/RtfScanner.h"
#include "formats/import/load/LoadInput.h"
#include "formats/import/rtf/RtfKeywords.h"
#include "platform/Hex.h"

#include <gtest/gtest.h>
#include <string>

namespace vel {
namespace {

TEST(RtfKeywords, EveryNameFindsItsOwnIndex)
{
    for (int i = 0; i < kRtfKeywordCount; ++i)
        ASSERT_EQ(LookupRtfKeyword(RtfKeywordName(i)), i) << RtfKeywordName(i);
    EXPECT_EQ(rk_cell, 74);
    EXPECT_EQ(rk_par, 289);
    EXPECT_EQ(rk_row, 335);
    EXPECT_EQ(RtfKeywordName(rk_zoomtofitpage), "zoomtofitpage");
}

TEST(RtfKeywords, UnknownNamesAndPrefixesAreNotFound)
{
    for (const char* name :
        { "brd", "brdrbx", "zz", "q", "x", "parx", "", "Par", "a1", "pardd", "cellz", "brdrsx" })
        EXPECT_EQ(LookupRtfKeyword(std::string_view(name)), -1) << name;
}

// The text run stops at the first control byte or syntax character wherever it stands among the
// blocks the scan reads at once, and bytes with the top bit set (which compare as negative when
// signed) never stop it.
TEST(RtfScanner, TextRunEndsAtTheFirstControlByteOrSyntaxCharacter)
{
    const uint8_t fillers[] = { 'a', ' ', 0x7F, 0x80, 0xA0, 0xFF };
    const uint8_t stops[] = { 0x00, '\t', '\n', 0x1F, '\\', '{', '}' };
    for (uint8_t filler : fillers) {
        for (size_t length : { size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(40) }) {
            const std::string run(length, char(filler));
            const auto* begin = reinterpret_cast<const uint8_t*>(run.data());
            EXPECT_EQ(RtfTextRunEnd(begin, begin + run.size()), begin + run.size()) << int(filler);
            for (uint8_t stop : stops) {
                for (size_t at = 0; at < length; ++at) {
                    std::string text = run;
                    text[at] = char(stop);
                    text[length - 1 - (length - 1 - at) / 2] = char(stop); // a later stop changes nothing
                    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
                    ASSERT_EQ(RtfTextRunEnd(p, p + text.size()) - p, ptrdiff_t(at))
                        << "filler " << int(filler) << " stop " << int(stop) << " at " << at << " of "
                        << length;
                }
            }
        }
    }
}

struct ScanCase {
    const char* name;
    std::string input; // text after the backslash
    std::string word; // folded name
    size_t length; // token length
    int32_t parsed; // ParseControlWordParam
    int32_t got; // GetControlWordParam
};

class RtfScanTest : public ::testing::TestWithParam<ScanCase> { };

TEST_P(RtfScanTest, CutsNameParameterAndOneSpace)
{
    const ScanCase& c = GetParam();
    const std::string original = c.input;
    TRtfToken token;
    ScanControlWord(c.input.data(), c.input.data() + c.input.size(), token);
    EXPECT_EQ(std::string(token.Name()), c.word);
    EXPECT_EQ(token.length, c.length);
    EXPECT_EQ(ParseControlWordParam(token), c.parsed);
    EXPECT_EQ(GetControlWordParam(token), c.got);
    EXPECT_EQ(c.input, original) << "the scanner must not write into the input";
}

INSTANTIATE_TEST_SUITE_P(Table, RtfScanTest,
    ::testing::Values(ScanCase { "Capitals", "PAR text", "par", 4, 0, 1 },
        ScanCase { "MixedCase", "Par\\b", "par", 3, 0, 1 },
        ScanCase { "BareOnOffBySpace", "b bold", "b", 2, 0, 1 },
        ScanCase { "BareOnOffByBackslash", "b\\i", "b", 1, 0, 1 },
        ScanCase { "ExplicitZero", "b0 x", "b", 3, 0, 0 },
        ScanCase { "Negative", "li-360\\fi", "li", 6, -360, -360 },
        ScanCase { "BareMinus", "fi-\\par", "fi", 3, 0, 0 },
        ScanCase { "OneSpaceConsumed", "fs48  Text", "fs", 5, 48, 48 },
        ScanCase { "Overflow", "fs4294967297 ", "fs", 13, 1, 1 },
        ScanCase { "EndOfInput", "ul", "ul", 2, 0, 1 }, ScanCase { "Unicode", "u8364?", "u", 5, 8364, 8364 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RtfScanner, LookupOfScannedToken)
{
    const std::string input = "ROW}";
    TRtfToken token;
    ScanControlWord(input.data(), input.data() + input.size(), token);
    EXPECT_EQ(LookupRtfKeyword(token), rk_row);
    const std::string longName(40, 'a');
    ScanControlWord(longName.data(), longName.data() + longName.size(), token);
    EXPECT_EQ(token.length, 40u);
    EXPECT_EQ(LookupRtfKeyword(token), -1);
}

TEST(RtfScanner, GroupAndWordTests)
{
    const std::string s = "{\\*\\x";
    EXPECT_TRUE(IsStarredGroup(s.data(), s.data() + s.size()));
    EXPECT_FALSE(IsStarredGroup(s.data(), s.data() + 2)) << "must not read past the end";
    EXPECT_TRUE(IsControlWordAt(s.data() + 3, s.data() + s.size()));
    EXPECT_FALSE(IsControlWordAt(s.data() + 1, s.data() + s.size())); // "\*"
}

// Skipping a group whose \bin length is absurd: negative, far beyond the input, or too long for
// 32 bits. The skip never reads past the input and never stops short of the group's end on a brace
// that belongs to real binary data.
struct SkipCase {
    const char* name;
    std::string input; // starts at the group's opening brace
    std::string rest; // what is left after the skip
};

class RtfBinarySkipTest : public ::testing::TestWithParam<SkipCase> { };

TEST_P(RtfBinarySkipTest, SkipsTheGroupWithinTheInput)
{
    const SkipCase& c = GetParam();
    TLoadInput in;
    in.InitMemory(reinterpret_cast<const uint8_t*>(c.input.data()), c.input.size());
    SkipRtfGroup(in, false);
    ASSERT_LE(in.pos, in.end);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.pos), in.Available()), c.rest);
}

INSTANTIATE_TEST_SUITE_P(Table, RtfBinarySkipTest,
    ::testing::Values(SkipCase { "DataWithBraces", "{\\*\\blob \\bin3 }{}}tail", "tail" },
        SkipCase { "ZeroLength", "{\\bin0 }tail", "tail" },
        SkipCase { "NegativeLengthIsNoData", "{\\bin-5 }tail", "tail" },
        SkipCase { "MissingLengthIsNoData", "{\\bin}tail", "tail" },
        // A count past the end followed by RTF text is a wrong count: no data, the group ends at its brace.
        SkipCase { "LongestLengthBeforeTextIsNoData", "{\\bin2147483647 }}}tail", "}}tail" },
        SkipCase { "LengthBeyondTheInput", "{\\bin999999 x}", "" },
        SkipCase { "EndOfInputInsideTheWord", "{\\bin12", "" },
        SkipCase { "NestedGroupsAroundData", "{{{\\bin2 }}}}x}tail", "tail" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RtfScanner, HugeBinaryLengthsEndWithinTheInput)
{
    // Twenty digits overflow any integer; whatever length they read as, the skip ends inside the input.
    for (const std::string input :
        { "{\\bin99999999999999999999 }x}tail", "{\\bin-99999999999999999999 }tail" }) {
        TLoadInput in;
        in.InitMemory(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        SkipRtfGroup(in, false);
        EXPECT_LE(in.pos, in.end) << input;
    }
}

TEST(RtfScanner, UnicodeFallbackStepsOverBinaryData)
{
    // A \bin inside a fallback counts as one character with its data, and the braces in the data end
    // nothing.
    const std::string input = "\\bin2 }{xrest";
    TLoadInput in;
    in.InitMemory(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    SkipRtfUnicodeFallback(in, 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.pos), in.Available()), "rest");
}

TEST(RtfScanner, HexEscapesDecodeInPlace)
{
    std::string s = "\\'e9\\'E8\\'zz\\'41";
    size_t consumed = 0;
    auto* out = reinterpret_cast<uint8_t*>(s.data());
    const size_t n = DecodeHexEscapes(s.data(), s.size() / 4 * 4, out, consumed);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(out[0], 0xE9);
    EXPECT_EQ(out[1], 0xE8);
    EXPECT_EQ(consumed, 8u);
}

TEST(Hex, PairsStopAtTheFirstNonDigit)
{
    const std::string s = "0aFFzz";
    const char* p = s.data();
    uint8_t out[3] = {};
    EXPECT_EQ(HexToBytes(p, s.data() + s.size(), out, 3), 2u);
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[1], 0xFF);
    EXPECT_EQ(p, s.data() + 4);
    char hex[4];
    BytesToHex(out, hex, 2);
    EXPECT_EQ(std::string(hex, 4), "0aff");
    const std::string odd = "abc";
    p = odd.data();
    EXPECT_EQ(HexToBytes(p, odd.data() + odd.size(), out, 3), 1u) << "a lone digit at the end is no pair";
}

TEST(RtfScanner, PlainCharsAndLetters)
{
    EXPECT_TRUE(IsRtfPlainChar('a'));
    EXPECT_FALSE(IsRtfPlainChar('{'));
    EXPECT_FALSE(IsRtfPlainChar(160));
    EXPECT_TRUE(IsRtfLetter('Q'));
    EXPECT_TRUE(IsRtfLetter('q'));
    EXPECT_FALSE(IsRtfLetter('5'));
    EXPECT_FALSE(IsRtfLetter(0xE9));
}

} // namespace
} // namespace vel
