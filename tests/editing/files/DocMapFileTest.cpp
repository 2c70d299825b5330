// The document map's model on documents read through the load method: the outline it lists, folding
// that survives edits, whole sections moved as one undo step (and a drop that changes nothing adding
// none), level changes, body text and the map as text; the moved document saved and read back.
#include "document/doc/Doc.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "document/text/TextExtraction.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/navigation/DocMap.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/Memory.h"
#include "platform/TextConv.h"
#include "support/CorpusCopy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vel::test {
namespace {

// The outer RTF group stays open here, and Load adds the closing brace after the body. The two
// heading styles carry outline levels 0 and 1, so levels count from zero throughout these tests.
const std::string kHead
    = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
      "{\\stylesheet{\\s0 Normal;}{\\s1\\outlinelevel0 heading 1;}{\\s2\\outlinelevel1 heading 2;}}\n";
std::string H1(const std::string& text)
{
    return "\\pard\\plain\\s1\\outlinelevel0 " + text + "\\par\n";
}
std::string H2(const std::string& text)
{
    return "\\pard\\plain\\s2\\outlinelevel1 " + text + "\\par\n";
}
// The \pard and \plain resets matter: without them a body paragraph would inherit the outline
// level of the heading before it and be a heading too.
std::string Body(const std::string& text)
{
    return "\\pard\\plain " + text + "\\par\n";
}

class DocMapFileTest : public ImportTest {
protected:
    // Builds a complete RTF file from the head, the given paragraphs and the closing brace, then
    // loads and paginates it. The counter gives each call within a test its own file name. A
    // failed load is recorded as a test failure, but the null pointer is still returned.
    std::unique_ptr<TDoc> Load(const std::string& body)
    {
        const std::filesystem::path file = temp.Path() / ("map" + std::to_string(++files) + ".rtf");
        WriteBytes(file, kHead + body + "}");
        auto doc = LoadForLayout(file);
        EXPECT_NE(doc, nullptr);
        if (doc)
            PaginateToEnd(*doc);
        return doc;
    }
    // The first characters of each main-text paragraph, joined by "/".
    static std::string Outline(TDoc& doc)
    {
        std::string out;
        // The last paragraph is an index, not a count, hence the inclusive bound. Each paragraph
        // adds its own slash, so an outline ends with one and an empty paragraph would show as two
        // in a row.
        for (int32_t p = 0; p <= doc.LastParOfStory(stMain); ++p)
            out += Utf16ToUtf8(GetParTextWithLabel(doc, p)) + "/";
        return out;
    }
    // Turns indexes into the item list into paragraph numbers, which is what the map commands
    // take. The numbers fit the document only as it was when the items were built; an index past
    // the list is not checked.
    static std::vector<int32_t> Pars(
        const std::vector<TDocMapItem>& items, std::initializer_list<int> indexes)
    {
        std::vector<int32_t> pars;
        for (const int i : indexes)
            pars.push_back(items[size_t(i)].Par);
        return pars;
    }
    TTempDir temp;
    int files = 0;
};

// Paragraphs 0 to 7 are Alpha, a1, Alpha sub, a2, Beta, b1, Gamma, g1. The map items built from
// them are 0 Alpha (paragraph 0), 1 Alpha sub (2), 2 Beta (4) and 3 Gamma (6); the indexes used
// below refer to these.
const std::string kThreeSections = H1("Alpha") + Body("a1") + H2("Alpha sub") + Body("a2") + H1("Beta")
    + Body("b1") + H1("Gamma") + Body("g1");

TEST_F(DocMapFileTest, ListsHeadingsWithLevelsAndFoldsSurviveEdits)
{
    // Adds a heading without text as a fifth item, which must be listed under the placeholder text
    // and not skipped.
    auto doc = Load(kThreeSections + "\\pard\\plain\\s1\\outlinelevel0 \\par\n" + Body("end"));
    std::vector<TDocMapItem> items = BuildDocMapItems(*doc, 8);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(Utf16ToUtf8(items[0].Text), "Alpha");
    EXPECT_EQ(items[1].Level, 1);
    EXPECT_EQ(Utf16ToUtf8(items[4].Text), Utf16ToUtf8(kTextlessHeading));
    // Level 1 only: the sub-heading is not listed.
    EXPECT_EQ(BuildDocMapItems(*doc, 0).size(), 4u);
    // Alpha is followed by a deeper item, Beta by one of its own level, so only Alpha has
    // something to fold.
    EXPECT_TRUE(DocMapItemHasChildren(items, 0));
    EXPECT_FALSE(DocMapItemHasChildren(items, 2));
    SetMapCollapsed(*doc, items[0].Par, true);
    // Rows are indexes into the item list: folding Alpha drops index 1, its sub-heading, and
    // leaves the other numbers as they were.
    EXPECT_EQ(VisibleDocMapRows(*doc, items), (std::vector<int32_t> { 0, 2, 3, 4 }));
    // Typing into the folded heading rebuilds the list; the fold stays with the paragraph.
    doc->Caret = { items[0].Par, 0, 0, 0 };
    TMemory block;
    const std::u16string typed = u"New ";
    // The block takes a size in bytes, so four UTF-16 characters make eight.
    block.Append(typed.data(), typed.size() * sizeof(char16_t));
    ExecuteCommand<dcTypeText>(*doc, { .Text = &block });
    items = BuildDocMapItems(*doc, 8);
    EXPECT_EQ(Utf16ToUtf8(items[0].Text), "New Alpha");
    EXPECT_EQ(VisibleDocMapRows(*doc, items), (std::vector<int32_t> { 0, 2, 3, 4 }));
    // The paragraph after "Alpha sub" is its body, so the current item is 1 even though the fold
    // hides that row.
    EXPECT_EQ(CurrentDocMapItem(items, items[1].Par + 1), 1);
}

TEST_F(DocMapFileTest, MovingASectionIsOneUndoStepAndSurvivesSaving)
{
    auto doc = Load(kThreeSections);
    const std::string before = Outline(*doc);
    const std::vector<TDocMapItem> items = BuildDocMapItems(*doc, 8);
    const int32_t history = UndoHistoryCount(*doc);
    // Beta goes above Alpha.
    ASSERT_TRUE(MoveDocMapSections(*doc, Pars(items, { 2 }), items[0].Par, 8));
    EXPECT_EQ(Outline(*doc), "Beta/b1/Alpha/a1/Alpha sub/a2/Gamma/g1/");
    EXPECT_EQ(UndoHistoryCount(*doc), history + 1);
    // The caret goes with the moved section, whose heading is now paragraph 0.
    EXPECT_EQ(doc->Caret.Par, 0);
    Undo(*doc);
    EXPECT_EQ(Outline(*doc), before);
    // The undo above restored the old order, so the move has to be redone before saving.
    Redo(*doc);
    // Saved and read back, the section stays in its new place.
    const std::filesystem::path saved = temp.Path() / "moved.rtf";
    TDocSavingOptions options;
    options.Format = 0;
    options.FileName = saved;
    options.Range = TTextRange { { 0, 0, 0, 0 }, GetParEndPos(*doc, doc->LastParOfStory(stMain)) };
    ASSERT_EQ(SaveDocument(*doc, options), srOk);
    auto reread = LoadForLayout(saved);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(Outline(*reread), "Beta/b1/Alpha/a1/Alpha sub/a2/Gamma/g1/");
}

// One drop on the kThreeSections document. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits or underscores.
struct TDropCase {
    const char* name;
    std::vector<int> dragged; // item indexes
    int before; // item index, or -1 for the end of the text
    const char* outline; // empty: nothing changes and no undo step is added
};

// The fixture already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second test base.
class DocMapDropTest : public DocMapFileTest, public ::testing::WithParamInterface<TDropCase> { };

TEST_P(DocMapDropTest, DropsMoveWholeSectionsOrNothing)
{
    const TDropCase& c = GetParam();
    auto doc = Load(kThreeSections);
    const std::string before = Outline(*doc);
    const std::vector<TDocMapItem> items = BuildDocMapItems(*doc, 8);
    const int32_t history = UndoHistoryCount(*doc);
    std::vector<int32_t> dragged;
    for (const int i : c.dragged)
        dragged.push_back(items[size_t(i)].Par);
    // The end of the text is given as one past the last paragraph: 8 for these eight paragraphs.
    const int32_t target = c.before < 0 ? doc->LastParOfStory(stMain) + 1 : items[size_t(c.before)].Par;
    const bool moved = MoveDocMapSections(*doc, dragged, target, 8);
    if (std::string(c.outline).empty()) {
        EXPECT_FALSE(moved);
        EXPECT_EQ(Outline(*doc), before);
        EXPECT_EQ(UndoHistoryCount(*doc), history);
        return;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(Outline(*doc), c.outline);
    // One undo must restore everything, also when two separate sections were dragged.
    Undo(*doc);
    EXPECT_EQ(Outline(*doc), before);
}

// A section ends at the next listed heading, even a deeper one. Dragging item 0 alone therefore
// moves Alpha and a1 and leaves "Alpha sub" behind; a whole branch needs its child's index too.
// Beta dropped before item 3 already ends there, so nothing changes. Items 0 and 3 dropped before
// Beta arrive together in document order.
INSTANTIATE_TEST_SUITE_P(Drops, DocMapDropTest,
    ::testing::Values(TDropCase { "OntoItself", { 2 }, 2, "" }, TDropCase { "OntoItsOwnEnd", { 2 }, 3, "" },
        TDropCase { "BelowTheLast", { 0 }, -1, "Alpha sub/a2/Beta/b1/Gamma/g1/Alpha/a1/" },
        TDropCase { "DownOneSection", { 2 }, -1, "Alpha/a1/Alpha sub/a2/Gamma/g1/Beta/b1/" },
        TDropCase { "TwoSectionsTogether", { 0, 3 }, 2, "Alpha sub/a2/Alpha/a1/Gamma/g1/Beta/b1/" },
        TDropCase { "FoldedBranchWithItsChild", { 0, 1 }, 3, "Beta/b1/Alpha/a1/Alpha sub/a2/Gamma/g1/" }),
    [](const ::testing::TestParamInfo<TDropCase>& info) { return std::string(info.param.name); });

TEST_F(DocMapFileTest, LevelChangesStayWithinTheShownDepthAndBodyTextLeavesTheMap)
{
    auto doc = Load(kThreeSections);
    std::vector<TDocMapItem> items = BuildDocMapItems(*doc, 8);
    const std::vector<int32_t> beta = Pars(items, { 2 });
    // Beta is at level 0 and cannot go higher. One level down would be 1, which a map showing only
    // level 0 does not allow but one showing up to 8 does.
    EXPECT_FALSE(CanShiftDocMapLevels(*doc, beta, -1, 8));
    EXPECT_FALSE(CanShiftDocMapLevels(*doc, beta, 1, 0));
    ASSERT_TRUE(CanShiftDocMapLevels(*doc, beta, 1, 8));
    const int32_t history = UndoHistoryCount(*doc);
    ASSERT_TRUE(ShiftDocMapLevels(*doc, beta, 1, 5));
    EXPECT_EQ(OutlineLevelOf(*doc, beta[0]), 1);
    EXPECT_EQ(UndoHistoryCount(*doc), history + 1);
    // The items were built before the level change, but that change adds and removes no
    // paragraphs, so Gamma's number still holds.
    ASSERT_TRUE(MakeDocMapBodyText(*doc, Pars(items, { 3 })));
    items = BuildDocMapItems(*doc, 8);
    // Gamma has left the map; Beta stays listed, now at level 1.
    EXPECT_EQ(items.size(), 3u);
    // The first undo makes Gamma a heading again, the second returns Beta to level 0.
    Undo(*doc);
    Undo(*doc);
    EXPECT_EQ(BuildDocMapItems(*doc, 8).size(), 4u);
    EXPECT_EQ(OutlineLevelOf(*doc, beta[0]), 0);
}

TEST_F(DocMapFileTest, SectionRangesAndTheMapAsText)
{
    auto doc = Load(kThreeSections);
    const std::vector<TDocMapItem> items = BuildDocMapItems(*doc, 8);
    // With true a range takes in the body under the heading; with false, as further down, it ends
    // in the heading's own paragraph.
    const TCompoundFragment bodies = DocMapSectionRanges(*doc, Pars(items, { 0, 2 }), true, 8);
    // Alpha's body runs up to its sub-heading, Beta's up to Gamma.
    ASSERT_EQ(bodies.Count(), 2);
    EXPECT_EQ(bodies[0].Start.Par, items[0].Par);
    EXPECT_EQ(bodies[0].End.Par, items[1].Par - 1);
    EXPECT_EQ(bodies[1].End.Par, items[3].Par - 1);
    const TCompoundFragment heads = DocMapSectionRanges(*doc, Pars(items, { 0, 2 }), false, 8);
    ASSERT_EQ(heads.Count(), 2);
    EXPECT_EQ(heads[0].End.Par, items[0].Par);
    // Each level indents by one tab, and each row ends with CR LF. The placeholder for an empty
    // map has no line end.
    EXPECT_EQ(
        DocMapAsText(items, VisibleDocMapRows(*doc, items)), "Alpha\r\n\tAlpha sub\r\nBeta\r\nGamma\r\n");
    EXPECT_EQ(DocMapAsText({}, {}), "<No heading in document>");
}

TEST_F(DocMapFileTest, HoverPreviewTakesEachHeadingsWholeText)
{
    // An empty heading in the middle and a heading as the document's last paragraph.
    auto doc = Load(H1("Alpha") + Body("a1") + "\\pard\\plain\\s1\\outlinelevel0 \\par\n" + Body("b1")
        + H2("Last heading"));
    const std::vector<TDocMapItem> items = BuildDocMapItems(*doc, 8);
    ASSERT_EQ(items.size(), 3u);
    // Makes sure the load added no paragraph after the heading, or the case of a heading at the
    // very end would go untested.
    ASSERT_EQ(items.back().Par, doc->LastParOfStory(stMain));
    for (const TDocMapItem& item : items) {
        const std::optional<TTextRange> range = DocMapHeadingRange(*doc, item.Par);
        ASSERT_TRUE(range) << item.Par;
        EXPECT_EQ(range->Start, (TTextPos { item.Par, 0, 0, 0 })) << item.Par;
        EXPECT_EQ(range->End.Par, item.Par);
        // The end offset equals the text length, so the paragraph mark is left out: 5 for "Alpha",
        // 0 for the empty heading.
        EXPECT_EQ(range->End.Offset, int32_t(GetParTextWithLabel(*doc, item.Par).size())) << item.Par;
    }
    // One past the last paragraph and a negative number both give no range.
    EXPECT_FALSE(DocMapHeadingRange(*doc, doc->ParCount()));
    EXPECT_FALSE(DocMapHeadingRange(*doc, -1));
}

TEST_F(DocMapFileTest, StampChangesWithEveryEditAndCaretParagraph)
{
    auto doc = Load(kThreeSections);
    doc->Caret = { 0, 5, 0, 0 };
    const TDocMapStamp idle = DocMapStamp(*doc);
    // With nothing changed in between, two stamps must be equal; taking one must not alter the
    // next.
    EXPECT_EQ(DocMapStamp(*doc), idle);
    const auto type = [&](std::u16string_view text) {
        TMemory block;
        block.Append(text.data(), text.size() * sizeof(char16_t));
        ExecuteCommand<dcTypeText>(*doc, { .Text = &block });
    };
    type(u"x");
    const TDocMapStamp typed = DocMapStamp(*doc);
    EXPECT_NE(typed, idle);
    Undo(*doc);
    // Undo counts as a change of its own, so the stamp must move on from the typed state.
    EXPECT_NE(DocMapStamp(*doc), typed);
    const TDocMapStamp undone = DocMapStamp(*doc);
    // Only the caret's paragraph changes here, from 0 to 2, with no edit.
    doc->Caret = { 2, 0, 0, 0 };
    EXPECT_NE(DocMapStamp(*doc), undone);
}

TEST_F(DocMapFileTest, CorpusHeadingsAreListed)
{
    auto doc = LoadForLayout(PrivateCopy(CorpusDir() / "libreoffice/rtf/enumerated_headings.rtf"));
    ASSERT_NE(doc, nullptr);
    const std::vector<TDocMapItem> items = BuildDocMapItems(*doc, 8);
    ASSERT_GE(items.size(), 3u);
    for (const TDocMapItem& item : items) {
        EXPECT_LE(item.Level, 8);
        // Holds for headings without text too, since they are listed under the placeholder.
        EXPECT_FALSE(item.Text.empty());
    }
    // Moving the last section up and taking it back leaves the document as it was.
    const std::string before = Outline(*doc);
    ASSERT_TRUE(MoveDocMapSections(*doc, { items.back().Par }, items.front().Par, 8));
    EXPECT_NE(Outline(*doc), before);
    Undo(*doc);
    EXPECT_EQ(Outline(*doc), before);
}

} // namespace
} // namespace vel::test
