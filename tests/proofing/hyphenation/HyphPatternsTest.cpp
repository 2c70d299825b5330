// Liang patterns, header lines, exceptions and their stored form, on small pattern files written for
// each case; the shipped English patterns through the index against the walk over every pattern.
#include "proofing/hyphenation/HyphPatterns.h"
#include "proofing/hyphenation/HyphManager.h"

#include "platform/TextConv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vel {
namespace {

struct TPointsCase {
    const char* name;
    const char* file; // pattern file lines
    const char16_t* word;
    std::vector<int32_t> points;
};

class HyphPointsTest : public ::testing::TestWithParam<TPointsCase> { };

TEST_P(HyphPointsTest, PointsOfWord)
{
    TLangHyphData data;
    data.LoadPatterns(GetParam().file);
    EXPECT_EQ(data.GetHyphenationPoints(GetParam().word), GetParam().points);
    // The index gives what trying every pattern everywhere gives.
    EXPECT_EQ(data.PatternPoints(GetParam().word, true), GetParam().points);
}

INSTANTIATE_TEST_SUITE_P(Patterns, HyphPointsTest,
    ::testing::Values(TPointsCase { "SinglePattern", "a1b\n", u"aabb", { 2 } },
        // Every scored gap of "abab" leaves fewer than two characters on one side.
        TPointsCase { "MinimumsOnBothSides", "a1b\n", u"abab", {} },
        TPointsCase { "ShorterThanMinimums", "a1b\n", u"ab", {} },
        TPointsCase { "StartPatternAtStart", ".ab2c\nb1c\n", u"abcabcxx", { 5 } },
        TPointsCase { "StartPatternOnlyAtStart", "xx\n.ab1c\n", u"xxabcd", {} },
        TPointsCase { "EndPatternAtEnd", "ab1cd.\n", u"xxabcd", { 4 } },
        TPointsCase { "EndPatternOnlyAtEnd", "ab1c.\n", u"xxabcxx", {} },
        TPointsCase { "WildcardMatchesAny", "a?1b\n", u"xxaxbxx", { 4 } },
        TPointsCase { "WildcardOtherLetter", "a?1b\n", u"xxaybxx", { 4 } },
        // The higher digit wins: an even score suppresses the odd one.
        TPointsCase { "EvenScoreWins", "a1b\nxa2b\n", u"yyxabyabyy", { 7 } },
        TPointsCase { "UpperCaseLowered", "a1b\n", u"AABB", { 2 } },
        TPointsCase { "HeaderMinimums", "LEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\na1b\n", u"abab", { 1, 3 } },
        TPointsCase { "UnparsableMinimumIsTwo", "LEFTHYPHENMIN x\nRIGHTHYPHENMIN 1\na1b\n", u"abab", { 3 } },
        // Only the first two lines are headers: a third is a (useless) pattern line.
        TPointsCase { "HeaderAsThirdLine", "% c\n% c\nLEFTHYPHENMIN 1\na1b\n", u"abab", {} },
        TPointsCase { "CommentsAndSlashCut", "# x1y\n% x1y\nx1y/x=y,1,2\n", u"aaxyaa", { 3 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HyphPatterns, ThirdLineHeaderIsKeptAsPattern)
{
    TLangHyphData data;
    data.LoadPatterns("a1b\nb1c\nLEFTHYPHENMIN 1\n");
    ASSERT_EQ(data.Patterns.size(), 3u);
    EXPECT_EQ(data.PatternLetters[2], u"LEFTHYPHENMIN ");
    EXPECT_EQ(data.LeftMin, 2);
}

TEST(HyphPatterns, ExceptionsOverridePatternsCaseInsensitively)
{
    TLangHyphData data;
    data.LoadPatterns("a1b\nt1a\n");
    data.SetExceptionForms({ u"ta-ble", u"com-bi-na-tion", u"Com-bina-tion" });
    EXPECT_EQ(data.GetHyphenationPoints(u"table"), (std::vector<int32_t> { 2 }));
    EXPECT_EQ(data.GetHyphenationPoints(u"TABLE"), (std::vector<int32_t> { 2 }));
    // A second form of the same word replaces the first.
    ASSERT_EQ(data.ExceptionWords.size(), 2u);
    EXPECT_EQ(data.GetHyphenationPoints(u"combination"), (std::vector<int32_t> { 3, 7 }));
    // Exceptions alone are data.
    TLangHyphData only;
    only.SetExceptionForms({ u"ta-ble" });
    EXPECT_TRUE(only.HasData());
    EXPECT_FALSE(only.HasPatterns());
}

struct TStoredCase {
    const char* name;
    std::vector<std::u16string> forms;
    std::u16string stored;
};

class HyphStoredTest : public ::testing::TestWithParam<TStoredCase> { };

TEST_P(HyphStoredTest, RoundTrip)
{
    EXPECT_EQ(JoinExceptionForms(GetParam().forms), GetParam().stored);
    EXPECT_EQ(SplitExceptionForms(GetParam().stored), GetParam().forms);
}

INSTANTIATE_TEST_SUITE_P(Exceptions, HyphStoredTest,
    ::testing::Values(TStoredCase { "Empty", {}, u"" },
        TStoredCase { "Plain", { u"ta-ble", u"com-bi-na-tion" }, u"ta-ble||com-bi-na-tion" },
        // A "||" inside a form would split it into two on reading: it is escaped.
        TStoredCase { "BarsEscaped", { u"a||b", u"c" }, u"a\\|\\|b||c" },
        TStoredCase { "BackslashEscaped", { u"a\\", u"b" }, u"a\\\\||b" }),
    [](const auto& info) { return std::string(info.param.name); });

std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(HyphShipped, EveryLanguageFileReadsWithItsMinimums)
{
    struct TFile {
        const char* name;
        int32_t left, right;
        const char16_t* word;
    };
    for (const TFile& f : { TFile { "English (American).hyph", 2, 3, u"hyphenation" },
             TFile { "fr.hyph", 2, 2, u"anticonstitutionnellement" },
             TFile { "de.hyph", 2, 2, u"Donaudampfschifffahrt" } }) {
        const std::string bytes = ReadFile(ShippedHyphenationFolder() / f.name);
        ASSERT_FALSE(bytes.empty()) << f.name;
        // The encoding line of the source is gone: the minimums are the first two lines.
        EXPECT_TRUE(bytes.starts_with("LEFTHYPHENMIN")) << f.name;
        TLangHyphData data;
        data.LoadPatterns(bytes);
        EXPECT_EQ(data.LeftMin, f.left) << f.name;
        EXPECT_EQ(data.RightMin, f.right) << f.name;
        EXPECT_GE(data.GetHyphenationPoints(f.word).size(), 2u) << f.name;
    }
}

TEST(HyphShipped, EnglishPointsOfKnownWords)
{
    TLangHyphData data;
    data.LoadPatterns(ReadFile(ShippedHyphenationFolder() / "English (American).hyph"));
    EXPECT_EQ(data.GetHyphenationPoints(u"hyphenation"), (std::vector<int32_t> { 2, 6 }));
    EXPECT_EQ(data.GetHyphenationPoints(u"Computer"), (std::vector<int32_t> { 3 }));
}

} // namespace
} // namespace vel
