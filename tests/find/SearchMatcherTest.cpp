// The matcher over documents read from RTF: which texts a pattern finds, in both directions, with the
// loose and exact comparisons, whole words, wildcards, groups, context marks, paragraph ends, stories
// and tables.
#include "FindTestSupport.h"

#include "find/SearchMatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vel {
namespace {

struct TMatchCase {
    const char* name;
    std::string body; // RTF paragraphs
    std::u16string pattern;
    uint8_t options;
    std::vector<std::string> found; // forward, in order
    // Backward the same occurrences come in the reverse order; greedy runs found from their end are
    // shorter, so those cases go forward only.
    bool backwardSame = true;
};

class MatcherCases : public test::FindFileTest, public ::testing::WithParamInterface<TMatchCase> { };

TEST_P(MatcherCases, FindsTheRightRangesInBothDirections)
{
    const TMatchCase& c = GetParam();
    auto doc = LoadRtfBody(c.body);
    EXPECT_EQ(FindAllTexts(*doc, c.pattern, c.options), c.found);
    if (!c.backwardSame)
        return;
    std::vector<std::string> reversed(c.found.rbegin(), c.found.rend());
    EXPECT_EQ(FindAllTexts(*doc, c.pattern, uint8_t(c.options | foBackward)), reversed) << "backward";
}

const std::string kPar = "\\pard\\plain\\f0\\fs24 ";

INSTANTIATE_TEST_SUITE_P(Find, MatcherCases,
    ::testing::Values(
        // Loose comparison drops case and accents; exact compares codes.
        TMatchCase {
            "LooseAccents", kPar + "caf\\u233?e Eel \\u235?t\\par\n", u"e", 0, { "é", "e", "E", "e", "ë" } },
        TMatchCase {
            "ExactAccents", kPar + "caf\\u233?e Eel \\u235?t\\par\n", u"e", foExactMatch, { "e", "e" } },
        // A space finds a no-break space; a no-break space in the pattern only finds no-break spaces.
        TMatchCase { "SpaceFindsNoBreakSpace", kPar + "a\\~b a b\\par\n", u"a b", 0,
            { "a\xC2\xA0"
              "b",
                "a b" } },
        TMatchCase { "NoBreakSpaceOnlyItself", kPar + "a\\~b a b\\par\n", u"a^sb", 0,
            { "a\xC2\xA0"
              "b" } },
        TMatchCase { "DashesMeet", kPar + "a-b a\\endash b\\par\n", u"a-b", 0,
            { "a-b",
                "a\xE2\x80\x93"
                "b" } },
        TMatchCase {
            "WholeWords", kPar + "the other bathe the\\par\n", u"the", foWholeWords, { "the", "the" } },
        TMatchCase { "PartsOfWords", kPar + "the other bathe\\par\n", u"the", 0, { "the", "the", "the" } },
        TMatchCase { "PlainTextMetacharacters", kPar + "a*b ab\\par\n", u"a*b", 0, { "a*b" } },
        TMatchCase { "AnyDigitEscape", kPar + "a1 b22\\par\n", u"^#", 0, { "1", "2", "2" } },
        // Sets compare loosely too unless the exact-match option is on.
        TMatchCase { "WildcardWord", kPar + "One two Three\\par\n", u"<[A-Z][a-z]@>",
            foWildcards | foExactMatch, { "One", "Three" } },
        TMatchCase {
            "WildcardWordLoose", kPar + "One two\\par\n", u"<[A-Z][a-z]@>", foWildcards, { "One", "two" } },
        TMatchCase { "WildcardCountsGreedy", kPar + "1 12 1234\\par\n", u"[0-9]{2,3}", foWildcards,
            { "12", "123" }, false },
        TMatchCase {
            "RepeatedGroup", kPar + "xababx ab\\par\n", u"(ab){1,}", foWildcards, { "abab", "ab" }, false },
        TMatchCase { "AtIsLazy", kPar + "xababx\\par\n", u"(ab)@", foWildcards, { "ab", "ab" } },
        TMatchCase { "GroupReference", kPar + "aa ab bb\\par\n", u"([a-z])\\1", foWildcards, { "aa", "bb" } },
        TMatchCase { "ContextBefore", kPar + "abcdef def\\par\n", u"abc|def", foWildcards, { "def" } },
        TMatchCase { "ContextAround", kPar + "abcdefghi def\\par\n", u"abc|def|ghi", foWildcards, { "def" } },
        TMatchCase { "ParagraphEnd", kPar + "one x\\par\n" + kPar + "y two\\par\n", u"x^py", 0, { "x|y" } },
        TMatchCase { "OptionalHyphenSkipped", kPar + "hy\\-phen\\par\n", u"hyphen", 0,
            { "hy\xC2\xAD"
              "phen" } },
        // Nothing that can only match empty text is ever a hit, and the search still moves on.
        TMatchCase {
            "EmptyMatchesAdvance", kPar + "axxb x\\par\n", u"x{0,}", foWildcards, { "xx", "x" }, false },
        TMatchCase {
            "SetsAreLoose", kPar + "A b \\u230?\\par\n", u"[a-z]", foWildcards, { "A", "b", "\xC3\xA6" } }),
    [](const auto& info) { return std::string(info.param.name); });

using MatcherBounds = test::FindFileTest;

TEST_F(MatcherBounds, NeverCrossesStoriesNorRunsIntoTables)
{
    auto doc = LoadRtfBody(kPar + "tail{\\footnote\\pard\\plain\\f0\\fs20 {\\chftn} note}\\par\n" + kPar
        + "Before\\par\n"
        + "\\trowd\\cellx2000\\cellx4000\\pard\\plain\\intbl\\f0\\fs24 one\\cell two\\cell\\row\n" + kPar
        + "After\\par\n");
    EXPECT_TRUE(FindAllTexts(*doc, u"Before^pone", 0).empty());
    // The last paragraph of the main text does not run on into the note story.
    EXPECT_TRUE(FindAllTexts(*doc, u"After^p^?", 0).empty());
    // No token matches a cell end.
    EXPECT_TRUE(FindAllTexts(*doc, u"one^?", 0).empty());
    EXPECT_EQ(FindAllTexts(*doc, u"note", 0), std::vector<std::string> { "note" });
}

TEST_F(MatcherBounds, BacktrackingIsBoundedForPathologicalPatterns)
{
    // Nested repetition over a long run that never matches: without a bound this takes exponential time.
    auto doc = LoadRtfBody(kPar + std::string(60, 'a') + "\\par\n");
    EXPECT_TRUE(FindAllTexts(*doc, u"(a*)@b", foWildcards).empty());
    EXPECT_TRUE(FindAllTexts(*doc, u"(a@)@(a@)@b", foWildcards).empty());
}

TEST_F(MatcherBounds, LazyAndLeadingRunsTakeWhatAUserExpects)
{
    auto doc = LoadRtfBody(kPar + "abcdbd xyzword\\par\n");
    EXPECT_EQ(FindAllTexts(*doc, u"b*d", foWildcards), (std::vector<std::string> { "bcd", "bd" }));
    // A leading "*" takes at most one character before the word.
    EXPECT_EQ(FindAllTexts(*doc, u"*word", foWildcards), (std::vector<std::string> { "zword" }));
    EXPECT_TRUE(FindAllTexts(*doc, u"?{2,}word", foWildcards).empty());
}

TEST_F(MatcherBounds, BackwardHitsNeverPassTheStart)
{
    auto doc = LoadRtfBody(kPar + "abab\\par\n");
    session.FindText = u"ab";
    session.Options = foBackward;
    ASSERT_TRUE(session.CompileFindPattern(false));
    TTextRange found;
    ASSERT_TRUE(session.FindFrom(*doc, TTextPos { 0, 3, 0, 0 }, found));
    EXPECT_EQ(found.Start.Offset, 0); // "ab" at 2 would run past offset 3
    EXPECT_EQ(found.End.Offset, 2);
}

TEST(MatchChar, ClassesAndSets)
{
    EXPECT_TRUE(MatchChar(pcUpperLetter, u'\u00C9', false));
    EXPECT_FALSE(MatchChar(pcUpperLetter, u'e', false));
    EXPECT_TRUE(MatchChar(pcLowerLetter, u'\u00E9', false));
    EXPECT_TRUE(MatchChar(pcAnyLetter, u'\u05D0', false));
    EXPECT_FALSE(MatchChar(pcAnyDigit, u'\u0663', false));
    EXPECT_TRUE(MatchChar(u'\'', u'\u2019', false));
    EXPECT_FALSE(MatchChar(u'"', u'\u2019', false)); // a quote does not find an apostrophe
    EXPECT_TRUE(MatchChar(u'"', u'\u201C', false));
    EXPECT_FALSE(MatchChar(u'\'', u'\u2019', true));
}

} // namespace
} // namespace vel
