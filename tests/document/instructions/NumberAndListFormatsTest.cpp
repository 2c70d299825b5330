/*
 * Checks the helpers behind numbering, lists and the ruler: writing text and numbers in a format,
 * telling bullet formats from numbered ones, finding the level placeholders in a list text,
 * reading a marker the user typed, and snapping a ruler position. Most checks are tables run
 * through parameterised tests. The ruler tests set the measure unit before they snap, because the
 * grid step depends on it.
 */
#include "document/instructions/ListMarkers.h"
#include "document/instructions/NumberFormats.h"
#include "document/instructions/RulerGrid.h"
#include "document/model/CharFormat.h"
#include "document/units/UnitsTestSupport.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

struct CaseFormatCase {
    const char16_t* text;
    int format;
    const char16_t* expected;
};

class CaseFormatTest : public ::testing::TestWithParam<CaseFormatCase> { };

TEST_P(CaseFormatTest, ChangesTheCase)
{
    EXPECT_EQ(ApplyCaseFormat(GetParam().text, GetParam().format), GetParam().expected);
}

// Format 3 raises only the first letter of the whole text and lowers the rest, while format 4 does
// so word by word. Format 0 leaves the text as it is.
INSTANTIATE_TEST_SUITE_P(Table, CaseFormatTest,
    ::testing::Values(CaseFormatCase { u"hello wORLD", 1, u"HELLO WORLD" },
        CaseFormatCase { u"Straße", 1, u"STRASSE" }, CaseFormatCase { u"HELLO World", 2, u"hello world" },
        CaseFormatCase { u"hELLO WORLD", 3, u"Hello world" }, CaseFormatCase { u"éTÉ", 3, u"Été" },
        CaseFormatCase { u"hello wORLD, 3rd-PARTY x", 4, u"Hello World, 3rd-Party X" },
        CaseFormatCase { u"", 4, u"" }, CaseFormatCase { u"MiXed", 0, u"MiXed" }));

struct NumberCase {
    int64_t number;
    int style;
    const char16_t* expected;
};

class FormatNumberAsTest : public ::testing::TestWithParam<NumberCase> { };

TEST_P(FormatNumberAsTest, WritesTheNumberInTheStyle)
{
    EXPECT_EQ(FormatNumberAs(GetParam().number, GetParam().style), GetParam().expected);
}

// A style without a case of its own, here 77, must still give a readable number, so it falls back
// to digits.
INSTANTIATE_TEST_SUITE_P(Table, FormatNumberAsTest,
    ::testing::Values(NumberCase { 12, nsArabic, u"12" }, NumberCase { 4, nsLowerRoman, u"iv" },
        NumberCase { 1994, nsUpperRoman, u"MCMXCIV" }, NumberCase { 28, nsLowerLetter, u"bb" },
        NumberCase { 26, nsUpperLetter, u"Z" }, NumberCase { 3, 77, u"3" }));

class FormatNumberInStyleTest : public ::testing::TestWithParam<NumberCase> { };

TEST_P(FormatNumberInStyleTest, WritesTheNumberForTheCode)
{
    EXPECT_EQ(FormatNumberInStyle(GetParam().number, GetParam().style), GetParam().expected);
}

// The symbols run in a cycle of four: 4 is the last single one, 5 starts again with two of the
// first, and 6 has two of the second. Zero has no symbol and gives an empty text.
INSTANTIATE_TEST_SUITE_P(Table, FormatNumberInStyleTest,
    ::testing::Values(NumberCase { 3, ncArabic, u"3" }, NumberCase { 3, ncUpperRoman, u"III" },
        NumberCase { 3, ncLowerRoman, u"iii" }, NumberCase { 3, ncUpperLetter, u"C" },
        NumberCase { 3, 7, u"c" }, NumberCase { 1, ncSymbols, u"*" }, NumberCase { 4, ncSymbols, u"\u00A7" },
        NumberCase { 5, ncSymbols, u"**" }, NumberCase { 6, ncSymbols, u"\u2020\u2020" },
        NumberCase { 11, ncSymbols, u"\u2021\u2021\u2021" }, NumberCase { 0, ncSymbols, u"" }));

// Repeating symbols would need 25000 characters for this number, so digits are written instead.
TEST(NumberFormats, HugeSymbolNumbersFallBackToDigits)
{
    EXPECT_EQ(FormatNumberInStyle(100000, ncSymbols), u"100000");
}

// The value 60 shows that the bullet range goes on above nfBullet, yet nfNone is kept out of it
// and counts as not a bullet.
TEST(ListFormats, BulletFormatsStartAt23)
{
    EXPECT_FALSE(IsBulletFormat(nfDecimalZero));
    EXPECT_TRUE(IsBulletFormat(nfBullet));
    EXPECT_TRUE(IsBulletFormat(60));
    EXPECT_FALSE(IsBulletFormat(nfNone));
    EXPECT_TRUE(IsNotBulletFormat(nfNone));
}

// Placeholders are characters whose code is the level, so level 0 is a NUL and the texts need an
// explicit length. The result holds one byte per placeholder with its position counted from 1: in
// the first text they stand at 1 and 3, in the second the bracket pushes the only one to 2.
TEST(ListFormats, LevelNumbersGivePlaceholderPositions)
{
    EXPECT_EQ(BuildLevelNumbers(std::u16string(u"\x00.\x01.", 4)), std::string("\x01\x03"));
    EXPECT_EQ(BuildLevelNumbers(std::u16string(u"(\x00)", 3)), std::string("\x02"));
    EXPECT_EQ(BuildLevelNumbers(u"\u2022"), std::string());
}

struct MarkerCase {
    const char* name;
    const char16_t* text;
    bool matches;
    // Runs parallel to starts: formats[i] is one possible reading of the marker and starts[i] the
    // number it has in that reading.
    std::vector<int> formats;
    std::vector<int32_t> starts;
    // The marker with its number replaced by the level 0 placeholder; compared only when the
    // marker is recognised.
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
    if (c.matches) {
        EXPECT_EQ(numberText, c.numberText);
    }
}

// Built by count, because a string made from a literal would end at the NUL and be empty.
const std::u16string kZero(1, u'\0');

// An ambiguous marker gives all its readings, Roman before letters: "ii." is Roman 2 or the
// doubled ninth letter, 26 + 9 = 35, and "C." is Roman 100 or letter 3. "aaa." is 2 * 26 + 1 = 53.
// Letters must be all the same, so "(iv)" is only Roman and "ab." is nothing. Two digits also fit
// format 22, and a leading zero leaves only that one. An opening bracket needs a closing one.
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

struct SnapCase {
    const char* name;
    TMeasureUnit unit;
    int32_t position;
    // One more position to snap to besides the targets; kUnset32 means there is none.
    int32_t extra;
    std::vector<int32_t> targets;
    int32_t expected;
};

class RulerSnapTest : public ::testing::TestWithParam<SnapCase> { };

TEST_P(RulerSnapTest, SnapsToGridOrNearbyTarget)
{
    const auto& c = GetParam();
    test::TUnitGuard guard(c.unit);
    EXPECT_EQ(SnapToRulerGrid(c.position, c.extra, c.targets, true), c.expected);
}

// In inches the step is 1440 / 16 = 90 twips, so 100 goes to 90 and 140 to 180. An eighth of a
// centimetre is about 70.9 twips, which gives 71 and 142. A target close enough beats a nearer
// grid line: 150 wins over 90 for position 100, but 250 is too far away. Among several the nearest
// wins, and kUnset32 entries are skipped.
INSTANTIATE_TEST_SUITE_P(Table, RulerSnapTest,
    ::testing::Values(SnapCase { "InchSixteenths", TMeasureUnit::Inch, 100, kUnset32, {}, 90 },
        SnapCase { "InchUp", TMeasureUnit::Inch, 140, kUnset32, {}, 180 },
        SnapCase { "InchFar", TMeasureUnit::Inch, 1440 * 3 + 50, kUnset32, {}, 1440 * 3 + 90 },
        SnapCase { "CentimetreEighths", TMeasureUnit::Centimeter, 100, kUnset32, {}, 71 },
        SnapCase { "CentimetreTwoSteps", TMeasureUnit::Centimeter, 130, kUnset32, {}, 142 },
        SnapCase { "Points", TMeasureUnit::Point, 50, kUnset32, {}, 60 },
        SnapCase { "Picas", TMeasureUnit::Pica, 170, kUnset32, {}, 120 },
        SnapCase { "Millimetres", TMeasureUnit::Millimeter, 100, kUnset32, {}, 113 },
        SnapCase { "Negative", TMeasureUnit::Inch, -100, kUnset32, {}, -90 },
        SnapCase { "NearTargetWins", TMeasureUnit::Inch, 100, kUnset32, { 150 }, 150 },
        SnapCase { "FarTargetLoses", TMeasureUnit::Inch, 100, kUnset32, { 250 }, 90 },
        SnapCase { "ExtraTarget", TMeasureUnit::Inch, 100, 110, { 150 }, 110 },
        SnapCase { "NearestOfSeveral", TMeasureUnit::Inch, 100, kUnset32, { 30, 120, kUnset32 }, 120 }),
    [](const auto& info) { return std::string(info.param.name); });

// The last argument says whether a held Alt key may switch snapping off; without it 100 still goes
// to 90.
TEST(RulerSnap, AltKeepsThePositionOnlyWhenAllowed)
{
    test::TUnitGuard guard(TMeasureUnit::Inch);
    test::TFakeFormatServices services;
    test::TFormatServicesScope scope(services);
    services.altHeld = true;
    EXPECT_EQ(SnapToRulerGrid(100, kUnset32, {}, true), 100);
    EXPECT_EQ(SnapToRulerGrid(100, kUnset32, {}, false), 90);
}

// The stride of 37 shares no factor with 90, so the loop meets every remainder, on both sides of
// zero.
TEST(RulerSnap, InchGridIsMultiplesOf90Twips)
{
    test::TUnitGuard guard(TMeasureUnit::Inch);
    for (int32_t pos = -2000; pos <= 20000; pos += 37)
        EXPECT_EQ(SnapToRulerGrid(pos, kUnset32, {}, false) % 90, 0) << pos;
}

} // namespace
} // namespace vel
