/*
 * Checks conversion between UTF-8, UTF-16 and Windows code pages, including what malformed,
 * truncated or unmappable input turns into. The code page table is run in both directions, so the
 * bytes and the text of a row must be exact inverses of each other.
 */
#include "platform/TextConv.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(TextConv, Utf8RoundTripIncludingAstralPlane)
{
    // The literal is split because a hex escape swallows every hex digit after it: the "e" would
    // otherwise become part of \x9F.
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F"
                             "e \xE2\x82\xAC \xF0\x9F\x98\x80";
    const std::u16string utf16 = Utf8ToUtf16(utf8);
    EXPECT_EQ(utf16, u"Grüße € 😀");
    EXPECT_EQ(Utf16ToUtf8(utf16), utf8);
}

TEST(TextConv, MalformedInputBecomesReplacementCharacter)
{
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b"),
        u"a\uFFFDb");
    // A high surrogate with no partner becomes U+FFFD, which is EF BF BD in UTF-8, and the
    // character after it is kept.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

TEST(TextConv, Utf8ValidityWithTruncatedTail)
{
    const std::string s = "ab\xE2\x82"; // euro sign cut after two of three bytes
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    EXPECT_FALSE(IsValidUtf8(bytes));
    // The second argument accepts a sequence cut off by the end of the input; one broken by
    // another character, as below, stays invalid.
    EXPECT_TRUE(IsValidUtf8(bytes, true));
    const std::string bad = "ab\xE2"
                            "c";
    EXPECT_FALSE(IsValidUtf8({ reinterpret_cast<const uint8_t*>(bad.data()), bad.size() }, true));
}

struct CodePageCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters and
    // digits.
    const char* name;
    int codePage;
    std::string bytes;
    std::u16string text;
};

class CodePageTest : public ::testing::TestWithParam<CodePageCase> { };

TEST_P(CodePageTest, DecodesAndEncodes)
{
    const auto& c = GetParam();
    EXPECT_EQ(CodePageToUtf16(c.bytes, c.codePage), c.text);
    // Starts as true so that the check below proves the call clears it.
    bool lossy = true;
    EXPECT_EQ(Utf16ToCodePage(c.text, c.codePage, '?', &lossy), c.bytes);
    EXPECT_FALSE(lossy);
}

INSTANTIATE_TEST_SUITE_P(Table, CodePageTest,
    ::testing::Values(CodePageCase { "Western", 1252, "\x80\xE9", u"€é" },
        CodePageCase { "Cyrillic", 1251, "\xCF\xF0\xE8", u"При" },
        CodePageCase { "Japanese", 932, "\x93\xfa\x96\x7b", u"日本" },
        CodePageCase { "ChineseSimplified", 936, "\xD6\xD0\xCE\xC4", u"中文" },
        CodePageCase { "Korean", 949, "\xC7\xD1", u"한" },
        CodePageCase { "ChineseTraditional", 950, "\xA4\xA4", u"中" },
        CodePageCase { "Thai", 874, "\xA1", u"ก" }, CodePageCase { "Dos", 437, "\x82", u"é" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextConv, UnmappableCharactersAreSubstitutedAndReported)
{
    bool lossy = false;
    EXPECT_EQ(Utf16ToCodePage(u"a中b€", 1252, '?', &lossy), "a?b\x80");
    EXPECT_TRUE(lossy);
    EXPECT_FALSE(CanEncodeInCodePage(u"中", 1252));
    EXPECT_TRUE(CanEncodeInCodePage(u"中", 936));
}

TEST(TextConv, UnknownCodePageFallsBackToWestern)
{
    EXPECT_FALSE(IsCodePageSupported(12345));
    // Byte 0x80 tells the fallback apart from Latin-1, where it is a control character and not the
    // euro sign.
    EXPECT_EQ(CodePageToUtf16(std::string("\x80"), 12345), u"€");
}

} // namespace
} // namespace vel
