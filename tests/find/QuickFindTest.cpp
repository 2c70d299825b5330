// Quick find on documents read through the load method: the search runs in slices that each end on
// time and together find what Find All finds, the hits become the find highlights, an edit starts the
// search again, snippets show the context cut at word boundaries, and more hits than can be selected
// read as too many and select nothing.
#include "FindTestSupport.h"

#include "document/model/Par.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/typing/TypingCommands.h"
#include "find/QuickFind.h"
#include "find/QuickFindPanel.h"
#include "platform/Clock.h"
#include "platform/Memory.h"
#include "platform/TextConv.h"
#include "support/CorpusCopy.h"

#include <gtest/gtest.h>

#include <string>

namespace vel {
namespace {

const std::string kQuickFindPar = "\\pard\\plain\\f0\\fs24 ";

class QuickFindTest : public test::FindFileTest {
protected:
    // Runs slices until the document is done; answers the number of slices.
    int RunToEnd(TDoc& doc, int64_t budgetMs)
    {
        int slices = 0;
        while (!CollectPanelHits(doc, session, budgetMs) && slices < 100000)
            ++slices;
        return slices + 1;
    }
    static std::string Plain(const std::u16string& snippet)
    {
        std::u16string out;
        for (const char16_t c : snippet)
            out += c == kSnippetHitMark ? u'*' : c == kSnippetContextMark ? u'|' : c;
        return Utf16ToUtf8(out);
    }
};

TEST_F(QuickFindTest, SlicesFindWhatFindAllFindsAndBecomeTheHighlights)
{
    std::string body;
    for (int i = 0; i < 400; ++i)
        body += kQuickFindPar + "The cat sat on the mat while another cat watched the door "
            + std::to_string(i) + ".\\par\n";
    auto doc = LoadRtfBody(body);
    session.FindText = u"cat";
    session.Options = foWholeWords;
    const size_t expected = FindAllTexts(*doc, u"cat", foWholeWords).size();
    ASSERT_EQ(expected, 800u);
    // Tiny slices: the search must stop between paragraphs and go on where it stopped.
    const int slices = RunToEnd(*doc, 0);
    EXPECT_GT(slices, 1);
    const TQuickFindDocState& state = QuickFindState(*doc);
    EXPECT_EQ(state.Hits.size(), expected);
    BuildPanelSnippets(*doc);
    EXPECT_EQ(state.Snippets.size(), expected);
    EXPECT_TRUE(QuickFindComplete(*doc));
    const TCollapseState& highlights = DocCollapseState(*doc);
    EXPECT_TRUE(highlights.FindHitsCurrent);
    ASSERT_EQ(highlights.FindHits.Count(), int32_t(expected));
    EXPECT_EQ(RangeText(*doc, highlights.FindHits[1]), "cat");
    // Select All takes every hit, the caret at the first.
    EXPECT_EQ(SelectQuickFindHits(*doc), int32_t(expected));
    EXPECT_EQ(doc->Caret.Par, state.Hits.front().Start.Par);
}

TEST_F(QuickFindTest, AnEditStartsTheSearchAgain)
{
    auto doc = LoadRtfBody(kQuickFindPar + "one cat\\par\n" + kQuickFindPar + "two cats\\par\n");
    session.FindText = u"cat";
    RunToEnd(*doc, 100);
    EXPECT_EQ(QuickFindState(*doc).Hits.size(), 2u);
    doc->Caret = { 0, 0, 0, 0 };
    TMemory block;
    const std::u16string typed = u"cat ";
    block.Append(typed.data(), typed.size() * sizeof(char16_t));
    ExecuteCommand<dcTypeText>(*doc, { .Text = &block });
    EXPECT_FALSE(DocCollapseState(*doc).FindHitsCurrent);
    RunToEnd(*doc, 100);
    EXPECT_EQ(QuickFindState(*doc).Hits.size(), 3u);
    // Another text starts afresh too.
    session.FindText = u"two";
    RunToEnd(*doc, 100);
    EXPECT_EQ(QuickFindState(*doc).Hits.size(), 1u);
}

TEST_F(QuickFindTest, SnippetsShowTheContextAroundTheHit)
{
    auto doc = LoadRtfBody(kQuickFindPar + "Before the paragraph\\par\n" + kQuickFindPar
        + "Searching a very long paragraph of words for the needle that lies somewhere near its middle "
          "and goes on for a good while longer after it\\par\n"
        + kQuickFindPar + "needle at the start\\par\n");
    session.FindText = u"needle";
    RunToEnd(*doc, 100);
    BuildPanelSnippets(*doc);
    const TQuickFindDocState& state = QuickFindState(*doc);
    ASSERT_EQ(state.Snippets.size(), 2u);
    EXPECT_EQ(Plain(state.Snippets[0]),
        "| ... long paragraph of words for the |*needle*| that lies somewhere near its ... |");
    // At a paragraph's start the context before is the previous paragraph.
    EXPECT_EQ(Plain(state.Snippets[1]), "| ... for a good while longer after it|*needle*| at the start|");
}

struct TShortenCase {
    const char* text;
    bool keepEnd;
    const char* shortened;
};

class SnippetShortenTest : public ::testing::TestWithParam<TShortenCase> { };

TEST_P(SnippetShortenTest, CutsAtWordBoundaries)
{
    const TShortenCase& c = GetParam();
    EXPECT_EQ(Utf16ToUtf8(ShortenSnippetPart(Utf8ToUtf16(c.text), c.keepEnd)), c.shortened);
}

INSTANTIATE_TEST_SUITE_P(Parts, SnippetShortenTest,
    ::testing::Values(TShortenCase { "short enough", false, "short enough" },
        TShortenCase { "exactly thirty-two characters ok", true, "exactly thirty-two characters ok" },
        TShortenCase {
            "one two three four five six seven eight nine", false, "one two three four five six ... " },
        TShortenCase {
            "one two three four five six seven eight nine", true, " ... four five six seven eight nine" },
        // The word crossing the limit would leave too little: it stays.
        TShortenCase { "tiny Supercalifragilisticexpialidocious end", false,
            "tiny Supercalifragilisticexpialidocious ... " }));

TEST_F(QuickFindTest, MoreHitsThanCanBeSelectedSelectNothing)
{
    std::string body;
    const std::string words = [] {
        std::string w;
        for (int i = 0; i < 200; ++i)
            w += "a ";
        return w;
    }();
    for (int i = 0; i < 200; ++i)
        body += kQuickFindPar + words + "\\par\n";
    auto doc = LoadRtfBody(body);
    session.FindText = u"a";
    session.Options = foWholeWords;
    RunToEnd(*doc, 200);
    ASSERT_EQ(QuickFindState(*doc).Hits.size(), 40000u);
    EXPECT_GT(int32_t(QuickFindState(*doc).Hits.size()), kQuickFindSelectCap);
    EXPECT_EQ(SelectQuickFindHits(*doc), 0);
    // Too many to list: no snippets are made, and the results say why.
    BuildPanelSnippets(*doc);
    EXPECT_TRUE(QuickFindState(*doc).Snippets.empty());
    const std::vector<TQuickFindResultRow> rows = TQuickFindPanelModel().ResultRows({ doc.get() }, {}, true);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].What, TQuickFindResultRow::Message);
    EXPECT_EQ(Utf16ToUtf8(rows[0].Text), quickfindtext::kTooMany);
    EXPECT_TRUE(!doc->Selection || doc->Selection->Count() <= 1);
}

TEST_F(QuickFindTest, CorpusDocumentMatchesFindAll)
{
    auto doc = LoadPath(test::PrivateCopy(test::CorpusDir() / "libreoffice/rtf/nested_smart_tags.rtf"));
    session.FindText = u"the";
    session.Options = foWholeWords;
    const size_t expected = FindAllTexts(*doc, u"the", foWholeWords).size();
    ASSERT_GT(expected, 20u);
    RunToEnd(*doc, 1);
    EXPECT_EQ(QuickFindState(*doc).Hits.size(), expected);
    ASSERT_TRUE(SelectQuickFindHit(*doc, 2));
    EXPECT_EQ(RangeText(*doc, (*doc->Selection)[0]), "the");
}

} // namespace
} // namespace vel
