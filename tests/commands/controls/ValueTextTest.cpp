/*
 * Checks both directions between an integer and the text of a value field, plus the stepping of
 * the value and the word for automatic. FormatValText and ParseValText share one TValFormat, whose
 * style picks decimals, Roman numerals, letters or symbols. In the decimal style the integer is
 * scaled by sepDigits, so 150 with two digits stands for 1.5. Two tables pin each direction alone,
 * and a round trip then checks that written text reads back to the same number.
 */
#include "commands/controls/ValueText.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

struct TShowCase {
    const char* name;
    int32_t value;
    int32_t sepDigits;
    // A plain byte and not an enum type, so a case can pass a style number such as 5 that gets
    // plain digits.
    uint8_t style;
    std::u16string tail;
    std::u16string expected;
};

class ValueTextShow : public testing::TestWithParam<TShowCase> { };

TEST_P(ValueTextShow, WritesTheValue)
{
    const TShowCase& c = GetParam();
    TValFormat format;
    format.sepDigits = c.sepDigits;
    format.style = c.style;
    format.tail = c.tail;
    format.decimalSeparator = u",";
    EXPECT_EQ(FormatValText(c.value, format), c.expected);
}

// The unit is added in the decimal style but not to Roman numerals or plain style 5, as UpperRoman
// and OtherStylePlain show. Letters repeat instead of counting on like columns in a sheet, which
// LetterCC below tells apart: 27 is AA, and 29 is CC. SmallestInt matters because -INT32_MIN does
// not fit in 32 bits, so the sign cannot simply be flipped in that type.
INSTANTIATE_TEST_SUITE_P(Styles, ValueTextShow,
    testing::Values(
        // Two decimals: trailing zeros and then a trailing separator go.
        TShowCase { "OneAndAHalf", 150, 2, vsDecimal, u"", u"1,5" },
        TShowCase { "Whole", 100, 2, vsDecimal, u"", u"1" },
        // Padded to more digits than decimals before the separator goes in.
        TShowCase { "Hundredths", 5, 2, vsDecimal, u"", u"0,05" },
        TShowCase { "Negative", -250, 2, vsDecimal, u"", u"-2,5" },
        TShowCase { "Zero", 0, 2, vsDecimal, u"", u"0" },
        TShowCase { "NoDecimals", 42, 0, vsDecimal, u"", u"42" },
        TShowCase { "WithUnit", 254, 2, vsDecimal, u" cm", u"2,54 cm" },
        TShowCase { "SmallestInt", INT32_MIN, 0, vsDecimal, u"", u"-2147483648" },
        TShowCase { "UpperRoman", 14, 2, vsUpperRoman, u" cm", u"XIV" },
        TShowCase { "LowerRoman", 4, 0, vsLowerRoman, u"", u"iv" },
        TShowCase { "UpperLetters", 27, 0, vsUpperLetters, u"", u"AA" },
        TShowCase { "LowerLetters", 3, 0, vsLowerLetters, u"", u"c" },
        TShowCase { "Symbols", 6, 0, vsSymbols, u"", u"\u2020\u2020" },
        TShowCase { "TwoDigits", 7, 0, vsTwoDigits, u"", u"07" },
        TShowCase { "OtherStylePlain", 150, 2, 5, u" cm", u"150" }),
    [](const testing::TestParamInfo<TShowCase>& info) { return std::string(info.param.name); });

struct TReadCase {
    const char* name;
    std::u16string text;
    int32_t sepDigits;
    uint8_t style;
    std::u16string tail;
    // The separator the format is given; the text of a case may use the other one and must still
    // read.
    std::u16string localeSeparator;
    TValRead result;
    int32_t value;
};

class ValueTextRead : public testing::TestWithParam<TReadCase> { };

TEST_P(ValueTextRead, ReadsTheText)
{
    const TReadCase& c = GetParam();
    TValFormat format;
    format.sepDigits = c.sepDigits;
    format.style = c.style;
    format.tail = c.tail;
    format.decimalSeparator = c.localeSeparator;
    const TValParse parse = ParseValText(c.text, format);
    EXPECT_EQ(parse.result, c.result);
    // For a failed read the value is left unchecked, so callers should look at the result first.
    if (c.result == TValRead::Number) {
        EXPECT_EQ(parse.value, c.value);
    }
}

// Decimals beyond sepDigits are cut and not rounded: 1.239 gives 123. Scaling counts towards the
// limit, so 30000000 with two decimals becomes 3000000000 and is TooLarge. 4294967297 is 2^32 + 1
// and would wrap to 1 in 32 bits. A stray letter outweighs size, so a huge number with an x is
// NotANumber. Letters must all be the same: CC is 26 + 3 = 29, while CD is refused.
INSTANTIATE_TEST_SUITE_P(Texts, ValueTextRead,
    testing::Values(
        // A comma still reads where the locale writes a point, and the other way round.
        TReadCase { "CommaUnderPointLocale", u"1,5", 2, vsDecimal, u"", u".", TValRead::Number, 150 },
        TReadCase { "PointUnderCommaLocale", u"1.5", 2, vsDecimal, u"", u",", TValRead::Number, 150 },
        TReadCase { "LeadingSeparator", u".5", 2, vsDecimal, u"", u".", TValRead::Number, 50 },
        TReadCase { "MinusLeadingSeparator", u"-.5", 2, vsDecimal, u"", u".", TValRead::Number, -50 },
        TReadCase { "ExtraDecimalsCut", u"1.239", 2, vsDecimal, u"", u".", TValRead::Number, 123 },
        TReadCase { "NoDecimalsAllowed", u"1.5", 0, vsDecimal, u"", u".", TValRead::NotANumber, 0 },
        TReadCase { "WithUnit", u"12 cm", 2, vsDecimal, u" cm", u".", TValRead::Number, 1200 },
        TReadCase { "TrailingSpaces", u"3   ", 0, vsDecimal, u"", u".", TValRead::Number, 3 },
        TReadCase { "NoDigit", u"cm", 2, vsDecimal, u" cm", u".", TValRead::NotANumber, 0 },
        TReadCase { "Letters", u"1x", 0, vsDecimal, u"", u".", TValRead::NotANumber, 0 },
        TReadCase { "Empty", u"", 0, vsDecimal, u"", u".", TValRead::NotANumber, 0 },
        // Digits beyond 32 bits are out of range, never wrapped round to a small number.
        TReadCase { "TooManyDigits", u"4294967297", 0, vsDecimal, u"", u".", TValRead::TooLarge, 0 },
        TReadCase { "TooLargeAfterDecimals", u"30000000", 2, vsDecimal, u"", u".", TValRead::TooLarge, 0 },
        TReadCase { "LargestInt", u"2147483647", 0, vsDecimal, u"", u".", TValRead::Number, INT32_MAX },
        TReadCase { "SmallestInt", u"-2147483648", 0, vsDecimal, u"", u".", TValRead::Number, INT32_MIN },
        TReadCase {
            "HugeWithLetterIsNoNumber", u"99999999999x", 0, vsDecimal, u"", u".", TValRead::NotANumber, 0 },
        TReadCase { "Roman", u"xiv", 0, vsUpperRoman, u"", u".", TValRead::Number, 14 },
        TReadCase { "RomanZeroInvalid", u"q", 0, vsLowerRoman, u"", u".", TValRead::NotANumber, 0 },
        TReadCase { "LetterC", u"C", 0, vsUpperLetters, u"", u".", TValRead::Number, 3 },
        TReadCase { "LetterCC", u"CC", 0, vsUpperLetters, u"", u".", TValRead::Number, 29 },
        TReadCase { "LettersMixed", u"CD", 0, vsUpperLetters, u"", u".", TValRead::NotANumber, 0 },
        TReadCase { "LowerLetters", u"aa", 0, vsLowerLetters, u"", u".", TValRead::Number, 27 },
        TReadCase { "DoubleDagger", u"\u2021\u2021", 0, vsSymbols, u"", u".", TValRead::Number, 7 },
        TReadCase { "SymbolsMixed", u"*\u2020", 0, vsSymbols, u"", u".", TValRead::NotANumber, 0 }),
    [](const testing::TestParamInfo<TReadCase>& info) { return std::string(info.param.name); });

TEST(ValueTextTest, WrittenValuesReadBack)
{
    for (const uint8_t style : { vsDecimal, vsUpperRoman, vsLowerLetters, vsSymbols, vsTwoDigits }) {
        TValFormat format;
        format.style = style;
        // The other styles hold whole numbers, so the scaling is set for decimals alone.
        format.sepDigits = style == vsDecimal ? 2 : 0;
        format.tail = u" pt";
        // 26 and 27 lie on either side of the step from one letter to two. 150 is written without
        // its last zero in the decimal style, which reading must put back, and 1234 in letters is
        // 48 copies of l, as 1234 = 47 x 26 + 12.
        for (const int32_t value : { 1, 5, 26, 27, 99, 150, 1234 }) {
            const TValParse parse = ParseValText(FormatValText(value, format), format);
            EXPECT_EQ(parse.result, TValRead::Number) << int(style) << " " << value;
            EXPECT_EQ(parse.value, value) << int(style);
        }
    }
}

TEST(ValueTextTest, StepsSnapToMultiplesWithinTheRange)
{
    // The step is added first and the sum then snapped: 7 + 5 = 12 becomes 10.
    EXPECT_EQ(StepValText(7, 5, -100, 100), 10);
    // -7 + 5 = -2 snaps to 0, not to -5, the next multiple above -7.
    EXPECT_EQ(StepValText(-7, 5, -100, 100), 0);
    EXPECT_EQ(StepValText(10, -5, -100, 100), 5);
    EXPECT_EQ(StepValText(98, 5, 0, 100), 100);
    // The range outranks the snapping: 3 - 5 = -2 is raised to the minimum 1, which is no multiple
    // of 5.
    EXPECT_EQ(StepValText(3, -5, 1, 100), 1);
    EXPECT_EQ(StepValText(INT32_MAX, 10, 0, INT32_MAX), INT32_MAX) << "no overflow at the top";
    // A step of 0 has no multiples to snap to, so the value comes back unchanged.
    EXPECT_EQ(StepValText(4, 0, 0, 10), 4);
}

TEST(ValueTextTest, AutoInAnyCase)
{
    EXPECT_TRUE(IsAutoText(u"Auto"));
    EXPECT_TRUE(IsAutoText(u"aUTO"));
    // The whole text has to match, so a longer word that begins the same way is refused.
    EXPECT_FALSE(IsAutoText(u"Automatic"));
    EXPECT_FALSE(IsAutoText(u""));
}

} // namespace
} // namespace vel
