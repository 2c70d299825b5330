/*
 * Checks, from tables of inputs and expected texts, how text changes case and how numbers are
 * written as digits, Roman numerals, letters or symbols. The tables feed parameterised tests that
 * make one call and compare the result. Both number tests share one case type, though their style
 * codes come from different sets of constants.
 */
#include "document/fields/NumberFormats.h"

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

// Upper-casing can lengthen the text (ß becomes SS). Format 4 starts a new word after a hyphen but
// not after a digit, hence 3rd-Party.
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

// Past 26 the letter repeats: 28 is 26 + 2, so b twice. The unknown style 77 gives plain digits.
INSTANTIATE_TEST_SUITE_P(Table, FormatNumberAsTest,
    ::testing::Values(NumberCase { 12, nsArabic, u"12" }, NumberCase { 4, nsLowerRoman, u"iv" },
        NumberCase { 1994, nsUpperRoman, u"MCMXCIV" }, NumberCase { 28, nsLowerLetter, u"bb" },
        NumberCase { 26, nsUpperLetter, u"Z" }, NumberCase { 3, 77, u"3" }));

class FormatNumberInStyleTest : public ::testing::TestWithParam<NumberCase> { };

TEST_P(FormatNumberInStyleTest, WritesTheNumberForTheCode)
{
    EXPECT_EQ(FormatNumberInStyle(GetParam().number, GetParam().style), GetParam().expected);
}

// Four symbols take turns and repeat once more per round: for 11, (11 - 1) % 4 picks the third and
// (11 - 1) / 4 + 1 writes it three times.
INSTANTIATE_TEST_SUITE_P(Table, FormatNumberInStyleTest,
    ::testing::Values(NumberCase { 3, ncArabic, u"3" }, NumberCase { 3, ncUpperRoman, u"III" },
        NumberCase { 3, ncLowerRoman, u"iii" }, NumberCase { 3, ncUpperLetter, u"C" },
        NumberCase { 3, 7, u"c" }, NumberCase { 1, ncSymbols, u"*" }, NumberCase { 4, ncSymbols, u"\u00A7" },
        NumberCase { 5, ncSymbols, u"**" }, NumberCase { 6, ncSymbols, u"\u2020\u2020" },
        NumberCase { 11, ncSymbols, u"\u2021\u2021\u2021" }, NumberCase { 0, ncSymbols, u"" }));

TEST(NumberFormats, HugeSymbolNumbersFallBackToDigits)
{
    EXPECT_EQ(FormatNumberInStyle(100000, ncSymbols), u"100000");
}

} // namespace
} // namespace vel
