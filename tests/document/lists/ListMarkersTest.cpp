/*
 * Checks how number formats are told apart from bullets, how placeholder positions are found in a
 * number text, and how a marker typed by the user is recognised. The marker parser reports each
 * possible reading as a pair at the same index in two vectors, one for the format and one for the
 * start number.
 */
#include "document/lists/ListMarkers.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(ListFormats, BulletFormatsStartAt23)
{
    EXPECT_FALSE(IsBulletFormat(nfDecimalZero));
    EXPECT_TRUE(IsBulletFormat(nfBullet));
    EXPECT_TRUE(IsBulletFormat(60));
    EXPECT_FALSE(IsBulletFormat(nfNone));
    EXPECT_TRUE(IsNotBulletFormat(nfNone));
}

TEST(ListFormats, LevelNumbersGivePlaceholderPositions)
{
    // Positions count from 1: the placeholders are the first and third characters. The explicit
    // length keeps the text from ending at its zero character.
    EXPECT_EQ(BuildLevelNumbers(std::u16string(u"\x00.\x01.", 4)), std::string("\x01\x03"));
    EXPECT_EQ(BuildLevelNumbers(std::u16string(u"(\x00)", 3)), std::string("\x02"));
    EXPECT_EQ(BuildLevelNumbers(u"\u2022"), std::string());
}

struct MarkerCase {
    const char* name;
    const char16_t* text;
    bool matches;
    std::vector<int> formats;
    std::vector<int32_t> starts;
    std::u16string numberText;
};

class ListMarkerTest : public ::testing::TestWithParam<MarkerCase> { };

TEST_P(ListMarkerTest, RecognisesTypedMarkers)
{
    const auto& c = GetParam();
    std::u16string numberText = u"unchanged";
    std::vector<int> formats;
    std::vector<int32_t> starts;
    EXPECT_EQ(ParseListNumberMarker(c.text, numberText, formats, starts), c.matches);
    EXPECT_EQ(formats, c.formats);
    EXPECT_EQ(starts, c.starts);
    // The number text is compared only after a match, but both vectors must be empty after a
    // failure.
    if (c.matches) {
        EXPECT_EQ(numberText, c.numberText);
    }
}

const std::u16string kZero(1, u'\0');

// "ii" reads as roman 2 or as a doubled letter, 26 + 9 = 35; "aaa" is 2 x 26 + 1 = 53. "12" fits
// plain and zero-padded decimals alike, "01" only the padded form. Mixed letters such as "ab" are
// no number unless they form a roman numeral, as "iv" does.
INSTANTIATE_TEST_SUITE_P(Table, ListMarkerTest,
    ::testing::Values(MarkerCase { "RomanOrLetters", u"ii.", true, { 2, 4 }, { 2, 35 }, kZero + u"." },
        MarkerCase { "ParenthesisedRoman", u"(iv)", true, { 2 }, { 4 }, u"(" + kZero + u")" },
        MarkerCase { "UpperRomanAndLetter", u"C.", true, { 1, 3 }, { 100, 3 }, kZero + u"." },
        MarkerCase { "UpperLetter", u"B)", true, { 3 }, { 2 }, kZero + u")" },
        MarkerCase { "Decimal", u"1.", true, { 0 }, { 1 }, kZero + u"." },
        MarkerCase { "TwoDigits", u"12)", true, { 0, 22 }, { 12, 12 }, kZero + u")" },
        MarkerCase { "LeadingZero", u"01.", true, { 22 }, { 1 }, kZero + u"." },
        MarkerCase { "LetterRepeatedThrice", u"aaa.", true, { 4 }, { 53 }, kZero + u"." },
        MarkerCase { "MixedLetters", u"ab.", false, {}, {}, u"" },
        MarkerCase { "NoEnding", u"1", false, {}, {}, u"" },
        MarkerCase { "OpenedButEndsWithDot", u"(a.", false, {}, {}, u"" },
        MarkerCase { "EmptyNumber", u"()", false, {}, {}, u"" },
        MarkerCase { "TooShort", u".", false, {}, {}, u"" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel
