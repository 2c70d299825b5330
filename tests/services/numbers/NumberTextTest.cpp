/*
 * Checks the number-to-text helpers, the pipe-list converters and the Base64 decoder against exact
 * results. Plain tests spell out a few calls, while tables of cases feed one parameterised body
 * each for hex numbers, Roman numerals, ordinals and Base64. The expected texts pin down edge
 * behaviour as well as ordinary output, so a changed separator, suffix or fallback value shows up
 * here. The tests share no state and can run in any order.
 */
#include "services/numbers/NumberText.h"
#include "services/numbers/Base64.h"
#include "services/numbers/PipeLists.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(IntToStrGrouped, SeparatesThousandsWithBlanks)
{
    EXPECT_EQ(IntToStrGrouped(0), "0");
    EXPECT_EQ(IntToStrGrouped(999), "999");
    EXPECT_EQ(IntToStrGrouped(1000), "1 000");
    EXPECT_EQ(IntToStrGrouped(1234567), "1 234 567");
    EXPECT_EQ(IntToStrGrouped(-1000), "-1 000");
    // The minus sign does not count as a digit, so three digits after it get no blank.
    EXPECT_EQ(IntToStrGrouped(-100), "-100");
}

TEST(FormatNumberGrouped, RoundsHalvesAwayFromZeroAndGroups)
{
    EXPECT_EQ(FormatNumberGrouped(97.65625, 0), "98");
    // Rounding halves to the even digit would give 2 here, so this case holds the rule that halves
    // go away from zero.
    EXPECT_EQ(FormatNumberGrouped(2.5, 0), "3");
    EXPECT_EQ(FormatNumberGrouped(19.073486328125, 2), "19.07");
    EXPECT_EQ(FormatNumberGrouped(1234.5, 1, ","), "1 234,5");
    EXPECT_EQ(FormatNumberGrouped(0.005, 2), "0.01");
    // A negative number that rounds to zero loses its minus sign.
    EXPECT_EQ(FormatNumberGrouped(-0.001, 2), "0.00");
}

struct THexCase {
    const char* text;
    int32_t value;
};

class HexToIntTest : public ::testing::TestWithParam<THexCase> { };

TEST_P(HexToIntTest, Reads)
{
    EXPECT_EQ(HexToInt(GetParam().text), GetParam().value) << GetParam().text;
}

// A character that is no hex digit starts the number again: 12x34 keeps only 0x34, and xyz ends at
// 0. Empty text is different, it gives kHexInvalid, as do values above 0x7FFFFFFF.
INSTANTIATE_TEST_SUITE_P(Cases, HexToIntTest,
    ::testing::Values(THexCase { "1A", 26 }, THexCase { "1a", 26 }, THexCase { "ff", 255 },
        THexCase { "G1", 1 }, THexCase { "12x34", 0x34 }, THexCase { "7FFFFFFF", 0x7FFFFFFF },
        THexCase { "80000000", kHexInvalid }, THexCase { "FFFFFFFF", kHexInvalid },
        THexCase { "123456789", kHexInvalid }, THexCase { "", kHexInvalid }, THexCase { "xyz", 0 }));

TEST(NumberToLetters, RepeatsTheLetterPerRoundOfTheAlphabet)
{
    EXPECT_EQ(NumberToLetters(0), "");
    EXPECT_EQ(NumberToLetters(-3), "");
    EXPECT_EQ(NumberToLetters(1), "A");
    EXPECT_EQ(NumberToLetters(26), "Z");
    EXPECT_EQ(NumberToLetters(27), "AA");
    EXPECT_EQ(NumberToLetters(52), "ZZ");
    // (53 - 1) / 26 is 2 with remainder 0, so the first letter is written 2 + 1 times.
    EXPECT_EQ(NumberToLetters(53), "AAA");
}

TEST(NumberToLetters, HugeNumbersFallBackToDigitsInsteadOfMegabytes)
{
    // This is Z repeated kMaxLetterRepeat times, a length still written in letters. The number in
    // the next check would need over 82 million of them and comes back as digits.
    EXPECT_EQ(NumberToLetters(26 * int64_t(kMaxLetterRepeat)).size(), size_t(kMaxLetterRepeat));
    EXPECT_EQ(NumberToLetters(2147483647), "2147483647");
}

struct TRomanCase {
    int64_t n;
    const char* roman;
};

class RomanTest : public ::testing::TestWithParam<TRomanCase> { };

TEST_P(RomanTest, WritesAndReadsBack)
{
    EXPECT_EQ(NumberToRoman(GetParam().n), GetParam().roman);
    // The second argument is returned for a refused numeral; -1 is no value in the table, so a
    // refusal cannot pass as a match.
    EXPECT_EQ(RomanToInt(GetParam().roman, -1), GetParam().n);
}

INSTANTIATE_TEST_SUITE_P(Cases, RomanTest,
    ::testing::Values(TRomanCase { 1, "I" }, TRomanCase { 4, "IV" }, TRomanCase { 9, "IX" },
        TRomanCase { 14, "XIV" }, TRomanCase { 40, "XL" }, TRomanCase { 90, "XC" }, TRomanCase { 400, "CD" },
        TRomanCase { 900, "CM" }, TRomanCase { 1994, "MCMXCIV" }, TRomanCase { 2024, "MMXXIV" },
        TRomanCase { 3888, "MMMDCCCLXXXVIII" }, TRomanCase { 5000, "MMMMM" }));

TEST(RomanToInt, AcceptsLooseFormsAndRefusesOtherLetters)
{
    EXPECT_EQ(RomanToInt("IIII", 0), 4);
    // A smaller letter before a larger one is subtracted whatever the pair, here 100 - 1.
    EXPECT_EQ(RomanToInt("IC", 0), 99);
    EXPECT_EQ(RomanToInt("iv", -7), -7);
    EXPECT_EQ(RomanToInt("X1", -7), -7);
    EXPECT_EQ(RomanToInt("", -7), -7);
    EXPECT_EQ(NumberToRoman(0), "");
}

struct TOrdinalCase {
    int64_t n;
    int language;
    const char* text;
};

class FormatOrdinalTest : public ::testing::TestWithParam<TOrdinalCase> { };

TEST_P(FormatOrdinalTest, AppendsTheLanguageSuffix)
{
    EXPECT_EQ(FormatOrdinal(GetParam().n, GetParam().language), GetParam().text);
}

// Full language codes behave like their low ten bits: 1033 is 0x409 and gives the suffixes of 9.
// In language 9 the numbers 11 to 13 break the last-digit rule, also inside 112.
INSTANTIATE_TEST_SUITE_P(Cases, FormatOrdinalTest,
    ::testing::Values(TOrdinalCase { 1, 9, "1st" }, TOrdinalCase { 2, 9, "2nd" },
        TOrdinalCase { 3, 9, "3rd" }, TOrdinalCase { 4, 9, "4th" }, TOrdinalCase { 11, 9, "11th" },
        TOrdinalCase { 12, 9, "12th" }, TOrdinalCase { 13, 9, "13th" }, TOrdinalCase { 21, 9, "21st" },
        TOrdinalCase { 112, 9, "112th" }, TOrdinalCase { 101, 1033, "101st" }, TOrdinalCase { 7, 1031, "7." },
        TOrdinalCase { 7, 5, "7." }, TOrdinalCase { 22, 29, "22:a" }, TOrdinalCase { 21, 29, "21:a" },
        TOrdinalCase { 12, 29, "12:e" }, TOrdinalCase { 5, 29, "5:e" }, TOrdinalCase { 12, 6, "12te" },
        TOrdinalCase { 1, 6, "1ste" }, TOrdinalCase { 2, 6, "2nden" }, TOrdinalCase { 3, 6, "3dje" },
        TOrdinalCase { 4, 6, "4rde" }, TOrdinalCase { 30, 6, "30te" }, TOrdinalCase { 7, 6, "7nde" },
        TOrdinalCase { 100, 6, "100ende" }, TOrdinalCase { 1, 12, "1er" }, TOrdinalCase { 2, 12, "2e" },
        TOrdinalCase { 3, 10, "3º" }, TOrdinalCase { 3, 19, "3e" }, TOrdinalCase { 1, 3, "1r" },
        TOrdinalCase { 2, 3, "2n" }, TOrdinalCase { 4, 3, "4t" }, TOrdinalCase { 14, 3, "14è" },
        TOrdinalCase { 5, 3, "5è" }));

TEST(BytesToHexText, WritesLowerCaseHighNibbleFirst)
{
    const uint8_t bytes[] = { 0x00, 0x0f, 0xa5, 0xff };
    EXPECT_EQ(BytesToHexText(bytes), "000fa5ff");
    EXPECT_EQ(BytesToHexText({}), "");
}

TEST(UseLocaleDecimalSeparator, ReplacesBothSeparators)
{
    EXPECT_EQ(UseLocaleDecimalSeparator("1,5 and 2.5", ","), "1,5 and 2,5");
    // This separator takes two bytes in UTF-8, so separators have to be handled as strings and not
    // as single characters.
    EXPECT_EQ(UseLocaleDecimalSeparator("2.54", "٫"), "2٫54");
    // The value depends on the locale of the machine, so only its presence can be checked.
    EXPECT_FALSE(LocaleDecimalSeparator().empty());
}

TEST(PipeLists, ConvertBothWays)
{
    EXPECT_EQ(PipesToLines("a||b||"), "a\r\nb\r\n");
    // Pairs are taken from the left: of three pipes the first two become a line break and the
    // third stays.
    EXPECT_EQ(PipesToLines("a|b|||c"), "a|b\r\n|c");
    EXPECT_EQ(LinesToPipes("a\r\nb"), "a||b");
    // A lone line feed and a lone carriage return each count as a break, while the two together
    // count as one.
    EXPECT_EQ(LinesToPipes("a\nb\rc"), "a||b||c");
    EXPECT_EQ(LinesToPipes(PipesToLines("x||y||z")), "x||y||z");
    EXPECT_EQ(PipesToLinesW(u"ä||ö"), u"ä\r\nö");
    EXPECT_EQ(LinesToPipesW(u"ä\r\nö\n"), u"ä||ö||");
}

struct TBase64Case {
    const char* name;
    const char* text;
    std::string bytes;
};

class DecodeBase64Test : public ::testing::TestWithParam<TBase64Case> { };

TEST_P(DecodeBase64Test, Decodes)
{
    const auto out = DecodeBase64(GetParam().text);
    // Refused text gives an empty result with nothing decoded so far kept, so TWFuT does not yield
    // Man.
    EXPECT_EQ(std::string(out.begin(), out.end()), GetParam().bytes);
}

// The symbols + and / stand for 62 and 63, so +/+/ packs into the bytes fb ff bf. The lambda names
// each test from its own field, because test names cannot hold characters such as = or *.
INSTANTIATE_TEST_SUITE_P(Cases, DecodeBase64Test,
    ::testing::Values(TBase64Case { "Empty", "", "" }, TBase64Case { "Full", "TWFu", "Man" },
        TBase64Case { "OneFill", "TWE=", "Ma" }, TBase64Case { "TwoFill", "TQ==", "M" },
        TBase64Case { "Longer", "aGVsbG8gd29ybGQ=", "hello world" },
        TBase64Case { "AllSymbols", "+/+/", std::string("\xfb\xff\xbf", 3) },
        TBase64Case { "FiveCharacters", "TWFuT", "" }, TBase64Case { "ForeignCharacter", "TW*u", "" },
        TBase64Case { "Blank", "TW u", "" }, TBase64Case { "DataAfterFill", "TQ=u", "" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel
