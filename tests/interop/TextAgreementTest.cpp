// The comparison rules of the interop checks: a rule that strips too much would hide a reader's
// fault, one that strips too little would count LibreOffice's conventions as faults.
#include "interop/TextAgreement.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// One row of the table: raw passes through NormalizeLine and must come out byte for byte as
// expected. The name becomes part of the test's name, so it must be unique in the table and free
// of spaces and punctuation.
struct TNormalizeCase {
    const char* name;
    const char* raw;
    const char* expected;
};

class NormalizeLineRules : public ::testing::TestWithParam<TNormalizeCase> { };

TEST_P(NormalizeLineRules, GiveTheComparableText)
{
    EXPECT_EQ(NormalizeLine(GetParam().raw), GetParam().expected);
}

// Some literals are split because a hex escape takes in every hex digit after it, so "\xA0"
// directly before "c" would be read as one escape. In the symbol row, EF 83 9A gives (3 << 6) |
// 0x1A = 0xDA, written back as C3 9A; EF 84 80 lies past the folded range and keeps its bytes. "
// 1." stays because a label is dropped only when a blank follows it.
INSTANTIATE_TEST_SUITE_P(Interop, NormalizeLineRules,
    ::testing::Values(TNormalizeCase { "BlanksCollapse",
                          "  a\t b\xC2\xA0\xC2\xA0"
                          "c  ",
                          "a b c" },
        TNormalizeCase { "IndentedNumberLabel", "    1. one", "one" },
        TNormalizeCase { "IndentedLetterLabel", "        a) a", "a" },
        TNormalizeCase { "IndentedRomanLabel", "            ii. Six", "Six" },
        TNormalizeCase { "IndentedOutlineLabel", "        1.2 Scope", "Scope" },
        TNormalizeCase { "IndentedBullet", "        \xE2\x97\xA6 three", "three" },
        TNormalizeCase { "LabelBeforeTab", "1.\tone", "one" },
        TNormalizeCase { "SentenceKeepsItsFirstWord", "I. M. Pei built it.", "I. M. Pei built it." },
        TNormalizeCase { "UnindentedNumberStays", "2. Not a list", "2. Not a list" },
        TNormalizeCase { "IndentedWordStays", "          RX packets:0", "RX packets:0" },
        TNormalizeCase { "IndentedNumberWithoutPunctStays", "    2017 was a year", "2017 was a year" },
        TNormalizeCase { "LabelAloneIsText", "    1.", "1." },
        TNormalizeCase { "HyphensFold", "a\xE2\x80\x91z co\xC2\xADop", "a-z coop" },
        TNormalizeCase { "ObjectDropped", "see \xEF\xBF\xBC here", "see here" },
        TNormalizeCase { "WideSpacesAreSpaces",
            "a.\xE2\x80\x86\xE2\x80\x86 b\xE3\x80\x80"
            "c",
            "a. b c" },
        TNormalizeCase { "SymbolCharacterIsItsByte", "\xEF\x83\x9A\xEF\x80\xA8", "\xC3\x9A(" },
        TNormalizeCase { "LabelAfterWideSpaces", "\xE2\x80\x86 \xE2\x80\x86 1. one", "one" },
        TNormalizeCase { "IndentedWordOfAnotherScriptStays", "    \xE4\xB8\x96\xE7\x95\x8C is",
            "\xE4\xB8\x96\xE7\x95\x8C is" },
        TNormalizeCase { "OtherPrivateUseStays", "\xEF\x84\x80", "\xEF\x84\x80" }),
    [](const auto& info) { return std::string(info.param.name); });

// Both sides must already be normalised, as LinesAgree folds nothing itself.
struct TAgreeCase {
    const char* name;
    std::string ours;
    const char* theirs;
    bool agree;
};

class NoteNumbers : public ::testing::TestWithParam<TAgreeCase> { };

TEST_P(NoteNumbers, MatchShortLabelsOnly)
{
    EXPECT_EQ(LinesAgree(GetParam().ours, GetParam().theirs), GetParam().agree);
}

// A string rather than the bare char, since adding a char to a literal would move the pointer
// instead of joining text.
const std::string kNote(1, kNoteNumber);

// After a marker, LinesAgree skips up to eight non-blank bytes of theirs until the next piece
// fits. "end12" agrees after skipping "12", while "a and more b" fails because the skip may not
// cross the blank after "a".
INSTANTIATE_TEST_SUITE_P(Interop, NoteNumbers,
    ::testing::Values(TAgreeCase { "Arabic", "Test footnote." + kNote + " Test endnote." + kNote,
                          "Test footnote.1 Test endnote.i", true },
        TAgreeCase { "NoLabel", "noted" + kNote + ", then", "noted, then", true },
        TAgreeCase { "AtLineEnd", "end" + kNote, "end12", true },
        TAgreeCase { "WordsAreNotLabels", "a" + kNote + " b", "a and more b", false },
        TAgreeCase { "TextAroundMustAgree", "x" + kNote + " y", "x1 z", false },
        TAgreeCase { "PlainLinesCompareExactly", "abc", "abd", false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineComparison, CountsLinesInOrderAndWholeDocuments)
{
    const TAgreement same = CompareLines({ "a", "b" }, { "a", "b" });
    EXPECT_TRUE(same.whole);
    EXPECT_EQ(same.agreeing, 2u);

    // A lost line and a changed one: two of four agree, in order; "d" before "c" counts once.
    const TAgreement lost = CompareLines({ "a", "c", "x" }, { "a", "b", "c", "d" });
    EXPECT_FALSE(lost.whole);
    EXPECT_EQ(lost.agreeing, 2u);
    EXPECT_EQ(lost.theirs, 4u);
    // The walk pairs "a" with "a", then stops at our second line, "c", against their "b".
    EXPECT_NE(lost.firstDifference.find("\"c\""), std::string::npos) << lost.firstDifference;

    const TAgreement swapped = CompareLines({ "b", "a" }, { "a", "b" });
    EXPECT_EQ(swapped.agreeing, 1u);
    EXPECT_FALSE(CompareLines({}, { "a" }).whole);
    // With no lines on either side the counts are equal and zero agree, which counts as whole.
    EXPECT_TRUE(CompareLines({}, {}).whole);
}

TEST(LineComparison, LibreOfficeTextDropsItsMarkAndEmptyLines)
{
    // Lines are cut at '\n' alone; the '\r' left over folds to a blank and is trimmed, so "\r\n"
    // by itself gives an empty line and is dropped.
    EXPECT_EQ(LibreOfficeLines("\xEF\xBB\xBF"
                               "Title\r\n\r\n    \xE2\x80\xA2 item\n\nlast"),
        (std::vector<std::string> { "Title", "item", "last" }));
}

} // namespace
} // namespace vel::test
