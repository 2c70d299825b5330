// Same-word highlighting on documents read through the load method: which selections start a search
// (whole words inside one paragraph, at most 1,024 characters, at least one letter or digit), the
// slices finding every other occurrence, the status text, Select All and the end of it after an edit.
#include "FindTestSupport.h"

#include "document/paint/view/PaintState.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/selection/Selection.h"
#include "editing/typing/TypingCommands.h"
#include "find/SameWordHighlight.h"
#include "platform/Memory.h"

#include <gtest/gtest.h>

#include <string>

namespace vel {
namespace {

const std::string kSameWordHighlightPar = "\\pard\\plain\\f0\\fs24 ";

class SameWordHighlightTest : public test::FindFileTest { };

struct TStartCase {
    const char* name;
    int32_t startPar, startOffset, endPar, endOffset;
    bool starts;
};

class SameWordStartTest : public SameWordHighlightTest, public ::testing::WithParamInterface<TStartCase> { };

TEST_P(SameWordStartTest, OnlyWholeWordsInOneParagraphStartASearch)
{
    std::string longWord(1024, 'x');
    // Paragraph 0: "The cat \u2014 cat.", paragraph 1: "cat", paragraph 2: 1,024 x, a blank, 1 x.
    auto doc = LoadRtfBody(kSameWordHighlightPar + "The cat \\u8212? cat.\\par\n" + kSameWordHighlightPar
        + "cat\\par\n" + kSameWordHighlightPar + longWord + " x\\par\n");
    const TStartCase& c = GetParam();
    SetSelection(*doc, c.startPar, c.startOffset, c.endPar, c.endOffset, 0);
    std::u16string word;
    EXPECT_EQ(SameWordCandidate(*doc, word), c.starts);
}

INSTANTIATE_TEST_SUITE_P(Selections, SameWordStartTest,
    ::testing::Values(TStartCase { "AWord", 0, 4, 0, 7, true },
        TStartCase { "PartOfAWord", 0, 4, 0, 6, false }, TStartCase { "DashAlone", 0, 8, 0, 9, false },
        TStartCase { "TwoParagraphs", 0, 12, 1, 3, false }, TStartCase { "Chars1024", 2, 0, 2, 1024, true },
        TStartCase { "Chars1025", 2, 0, 2, 1025, false }),
    [](const ::testing::TestParamInfo<TStartCase>& info) { return std::string(info.param.name); });

TEST_F(SameWordHighlightTest, FindsEveryOccurrenceInSlicesAndSelectsThem)
{
    // Enough paragraphs that the search takes more than one slice of a millisecond.
    constexpr int kParagraphs = 3000;
    std::string body;
    for (int i = 0; i < kParagraphs; ++i)
        body += kSameWordHighlightPar + "A cat, a dog and a catalogue of the cat " + std::to_string(i)
            + ".\\par\n";
    auto doc = LoadRtfBody(body);
    SetSelection(*doc, 0, 2, 0, 5, 0);
    StartSameWordHighlight(*doc, false);
    ASSERT_EQ(SameWordState(*doc).Pos, 0);
    int slices = 0;
    while (!SameWordHighlightStep(*doc, 0))
        ++slices;
    EXPECT_GT(slices, 0);
    EXPECT_EQ(SameWordState(*doc).Hits.size(), size_t(2 * kParagraphs)); // "catalogue" is another word
    EXPECT_EQ(SameWordStatusText(*doc),
        "The document contains " + std::to_string(2 * kParagraphs) + " instances of the selected text.");
    EXPECT_EQ(test::FindFileTest::RangeText(*doc, DocPaintState(*doc).SecondaryRanges[5]), "cat");
    EXPECT_TRUE(SameWordHighlightCurrent(*doc));
    // An edit makes the highlighting stale.
    TMemory block;
    const std::u16string typed = u"x";
    block.Append(typed.data(), typed.size() * sizeof(char16_t));
    doc->Caret = { 10, 0, 0, 0 };
    Deselect(*doc, 0);
    ExecuteCommand<dcTypeText>(*doc, { .Text = &block });
    EXPECT_FALSE(SameWordHighlightCurrent(*doc));
    // Select All after a finished search.
    SetSelection(*doc, 0, 2, 0, 5, 0);
    StartSameWordHighlight(*doc, false);
    while (!SameWordHighlightStep(*doc, 50)) { }
    EXPECT_EQ(SelectSameWordInstances(*doc), 2 * kParagraphs);
}

} // namespace
} // namespace vel
