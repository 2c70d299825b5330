/*
 * Builds small box trees by hand and checks the functions that walk, release, save, stack,
 * hit-test and measure them, so no pagination is involved. The fixture holds one page, and tests
 * hang boxes and lines below it before calling the function under test. A box's rectangle is in
 * twips relative to its parent, while hit tests and table handles use pixels, so
 * UpdatePixelGeometry has to run once the tree is complete. Boxes go back to their pools with the
 * page, but lines are only detached then and have to be released separately.
 */
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/boxes/PageState.h"
#include "document/layout/lines/Line.h"
#include "document/tables/TableRow.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// The fixture releases the page and the lines in TearDown. A test that releases one of them itself
// has to set `page` to null or take the line out of `lines`, or it would be released twice.
class BoxTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        doc = NewDocWithForm();
        page = AllocPage(*doc);
        page->Rect = { 0, 0, 12240, 15840 };
    }
    void TearDown() override
    {
        // The page goes first: releasing it detaches the lines from their boxes, and they can then
        // be released one by one. The document outlives both.
        if (page)
            ReleaseBox(page);
        for (TLine* l : lines)
            ReleaseLine(l);
        doc.reset();
        EngineTest::TearDown();
    }
    // Appends a box to `parent`, with `rect` relative to that parent: the header's line box starts
    // at 0 although the header itself lies at 360. The page owns the result through the tree, so
    // callers don't release it.
    TBox* Child(TBox* parent, uint32_t flags, uint8_t story, TRect rect)
    {
        TBox* b = AllocBox(parent, bkPlain);
        b->Flags = flags;
        b->Story = story;
        b->Rect = rect;
        parent->AddChild(b);
        return b;
    }
    // Appends a line and moves the box's fill position to the line's bottom, so lines have to be
    // added from top to bottom. The two body lines leave FillY at 240 + 240 = 480. The box's
    // rectangle is not adjusted.
    TLine* Line(TBox* box, int32_t top, int32_t height)
    {
        TLine* l = AcquireLine();
        l->Top = top;
        l->Height = height;
        lines.push_back(l);
        box->AddLine(l);
        box->FillY = top + height;
        return l;
    }
    // A page with a header (story 3), a band with one column holding a body and a footnote area.
    void BuildPage()
    {
        header = Child(page, bfArea, stHeadersFooters, { 0, 360, 12240, 1440 });
        headerLines = Child(header, bfLineBox, stHeadersFooters, { 0, 0, 12240, 240 });
        Line(headerLines, 0, 240);
        band = Child(page, bfBand, kNoStory, { 0, 1440, 12240, 3000 });
        column = Child(band, bfColumn, kNoStory, { 0, 0, 12240, 1560 });
        body = Child(column, bfArea, stMain, { 0, 0, 12240, 1200 });
        bodyLines = Child(body, bfLineBox, stMain, { 0, 0, 12240, 480 });
        Line(bodyLines, 0, 240);
        Line(bodyLines, 240, 240);
        // The footnote area starts where the body ends, at 1200, and its 360 twips complete the
        // column's 1560.
        notes = Child(column, bfArea, stFootnotes, { 0, 1200, 12240, 1560 });
        noteLines = Child(notes, bfLineBox, stFootnotes, { 0, 0, 12240, 240 });
        Line(noteLines, 0, 240);
    }

    std::unique_ptr<TDoc> doc;
    TPage* page = nullptr;
    // In the order of creation. After BuildPage, 0 is the header line, 1 and 2 are the body lines
    // and 3 is the footnote line; the tests rely on these indices.
    std::vector<TLine*> lines;
    TBox *header = nullptr, *headerLines = nullptr, *band = nullptr, *column = nullptr, *body = nullptr,
         *bodyLines = nullptr, *notes = nullptr, *noteLines = nullptr;
};

TEST_F(BoxTest, ReleasingAPageDetachesEveryLineAndPoolsEveryBox)
{
    BuildPage();
    // Taken after the page is built, because building may itself draw boxes from the pools. Only
    // the differences are compared, whatever the pools held before.
    const size_t plainBefore = FreeBoxCount(bkPlain), pagesBefore = FreeBoxCount(bkPage);
    ReleaseBox(page);
    page = nullptr;
    for (const TLine* l : lines)
        EXPECT_EQ(l->Box, nullptr);
    // The eight plain boxes are the header, body and footnote areas with a line box each, plus the
    // band and the column.
    EXPECT_EQ(FreeBoxCount(bkPlain), plainBefore + 8);
    EXPECT_EQ(FreeBoxCount(bkPage), pagesBefore + 1);
    // A recycled box comes back cleared.
    TBox* again = AllocBox(nullptr, bkPlain);
    EXPECT_EQ(again->Flags, 0u);
    EXPECT_EQ(again->Story, kNoStory);
    EXPECT_EQ(again->MaxHeight, kUnlimitedHeight);
    EXPECT_TRUE(again->Lines.empty());
    ReleaseBox(again);
}

TEST_F(BoxTest, LineWalksFilterByStory)
{
    BuildPage();
    EXPECT_EQ(page->FirstLine(), lines[0]); // the header line comes first
    EXPECT_EQ(page->FirstLine(StoryBit(stMain)), lines[1]); // {0} skips the header
    EXPECT_EQ(page->LastLine(StoryBit(stMain)), lines[2]); // and the footnotes
    EXPECT_EQ(page->LastLine(), lines[3]);
    EXPECT_EQ(page->CountLines(StoryBit(stMain) | StoryBit(stFootnotes)), 3);
    EXPECT_EQ(page->CountLines(0), 0); // an empty set collects nothing from areas
    // A line box of no story passes any filter.
    TBox* loose = Child(band, bfLineBox, kNoStory, { 0, 0, 100, 100 });
    // The loose box comes after the column in the band, so its line is the last one of the walk.
    // No endnote area exists, which leaves this line as the only match for the endnote filter.
    TLine* l = Line(loose, 0, 100);
    EXPECT_EQ(page->LastLine(StoryBit(stEndnotes)), l);
    // Numbers count from 0 and leave out the header: this line is the third on the page but the
    // second of the body, hence 1.
    EXPECT_EQ(LineNumberInBox(*page, *lines[2]), 1);
    EXPECT_EQ(LineNumberInBox(*page, *lines[0]), 0);
}

TEST_F(BoxTest, DestroyedLineLeavesItsSlotEmpty)
{
    BuildPage();
    TLine* second = lines[2];
    // Taken out of the list before the release, so that TearDown does not release it again.
    lines.erase(lines.begin() + 2);
    ReleaseLine(second);
    // The slot stays, so the box still has two entries but one live line. Code that goes through
    // Lines has to expect empty slots; the backward walk below passes over this one and finds the
    // first body line.
    EXPECT_EQ(bodyLines->Lines.size(), 2u);
    EXPECT_EQ(bodyLines->LiveLineCount(), 1);
    EXPECT_EQ(page->LastLine(StoryBit(stMain)), lines[1]);
}

TEST_F(BoxTest, RestoreRemovesLaterBoxesAndRestoresCountsAndFill)
{
    BuildPage();
    page->NextFootnoteNumber = 4;
    // The outer state records two body lines, a fill of 480 and footnote number 4. What follows
    // changes all of these.
    SavePageState(*page);
    Line(bodyLines, 480, 240);
    bodyLines->Rect.bottom = 720;
    TBox* extra = Child(body, bfLineBox, stMain, { 0, 720, 12240, 960 });
    TLine* late = Line(extra, 0, 240);
    page->NextFootnoteNumber = 9;
    SavePageState(*page); // nested
    Child(column, bfArea, stEndnotes, { 0, 0, 10, 10 });
    RestorePageState(*page);
    // Restoring the nested state removes just the endnote area added after it, so the body and
    // footnote areas remain.
    EXPECT_EQ(column->Children.size(), 2u);
    // The nested state is still on top after the restore. It has to be dropped before the next
    // restore can reach the outer one.
    DropTopPageState(*page);
    RestorePageState(*page);
    EXPECT_EQ(body->Children.size(), 1u);
    EXPECT_EQ(bodyLines->Lines.size(), 2u);
    EXPECT_EQ(bodyLines->FillY, 480);
    EXPECT_EQ(bodyLines->Rect.bottom, 480);
    EXPECT_EQ(late->Box, nullptr);
    // The line added at 480, the last but one in the list. It sat in a box that survives the
    // restore, while `late` lost its whole box; both end up detached but not released.
    EXPECT_EQ(lines[lines.size() - 2]->Box, nullptr);
    EXPECT_EQ(page->NextFootnoteNumber, 4);
    EXPECT_EQ(page->SavedStates.size(), 1u); // restoring keeps the state
    DropTopPageState(*page);
    EXPECT_TRUE(page->SavedStates.empty());
}

struct TStackCase {
    const char* name;
    int mode; // 0 top, 1 centred, 2 bottom
    // Expected top of the first child. From the bottom it is 1000 - 100 - 301 = 599.
    int32_t firstTop;
};

class StackTest : public BoxTest, public ::testing::WithParamInterface<TStackCase> { };

TEST_P(StackTest, ChildrenKeepTheirHeights)
{
    TBox* box = Child(page, bfArea, stMain, { 0, 0, 1000, 1000 });
    box->Inset = { 0, 100, 0, 100 };
    // The children start out of place, at 500 and at 0, so the expected tops can only come from
    // their order and their heights of 200 and 101.
    Child(box, bfLineBox, stMain, { 0, 500, 1000, 700 });
    Child(box, bfLineBox, stMain, { 0, 0, 1000, 101 });
    switch (GetParam().mode) {
    case 0:
        StackFromTop(*box);
        break;
    case 1:
        StackCentred(*box);
        break;
    default:
        StackFromBottom(*box, false);
        break;
    }
    EXPECT_EQ(box->Children[0]->Rect.top, GetParam().firstTop);
    EXPECT_EQ(box->Children[0]->Height(), 200);
    EXPECT_EQ(box->Children[1]->Rect.top, box->Children[0]->Rect.bottom);
    EXPECT_EQ(box->Children[1]->Height(), 101);
}

// Inner height 800, children 301: centred adds 499 / 2 = 249 below the top inset.
INSTANTIATE_TEST_SUITE_P(Modes, StackTest,
    ::testing::Values(
        TStackCase { "Top", 0, 100 }, TStackCase { "Centred", 1, 349 }, TStackCase { "Bottom", 2, 599 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoxTest, HitTestPrefersTheNearerColumnAndTheCellOverItsTable)
{
    // Two columns with a gap between them; pixels equal twips / 15 at 96 dpi.
    TBox* b = Child(page, bfBand, kNoStory, { 0, 1440, 12240, 4440 });
    TBox* c1 = Child(b, bfColumn, kNoStory, { 0, 0, 6000, 3000 });
    TBox* c2 = Child(b, bfColumn, kNoStory, { 6600, 0, 12240, 3000 });
    TBox* a1 = Child(c1, bfArea, stMain, { 0, 0, 6000, 3000 });
    TBox* a2 = Child(c2, bfArea, stMain, { 0, 0, 5640, 3000 });
    TBox* l1 = Child(a1, bfLineBox, stMain, { 1440, 0, 6000, 1500 });
    TBox* l2 = Child(a2, bfLineBox, stMain, { 0, 0, 4200, 1500 });
    Line(l1, 0, 240);
    Line(l2, 0, 240);
    TTableBox* table = AllocTableBox(a2);
    table->Flags = bfTable;
    table->Rect = { 0, 1500, 5640, 3000 };
    a2->AddChild(table);
    TCellBox* cell = AllocCellBox(table);
    cell->Flags = bfCell | bfArea;
    cell->Rect = { 0, 0, 3000, 1500 };
    table->AddChild(cell);
    TBox* cellLines = Child(cell, bfLineBox, stMain, { 0, 0, 3000, 600 });
    Line(cellLines, 0, 240);
    UpdatePixelGeometry(*page);
    const int32_t y = 96 + 10; // inside the band, first lines
    // The gap runs from pixel 400 to 440. The point at 435 is 5 pixels from the second column and
    // 35 from the first; the next one, at 405, is the reverse.
    EXPECT_EQ(HitTestPage(*page, 6600 / 15 - 5, y, 0, false), l2); // nearer the second column
    EXPECT_EQ(HitTestPage(*page, 6000 / 15 + 5, y, 0, false), l1);
    // The table starts 1500 twips, or 100 pixels, below the band's top. Another 60 pixels down is
    // past the cell's line box, which is 40 pixels high, but still inside the cell's 100.
    EXPECT_EQ(HitTestPage(*page, 6600 / 15 + 20, 96 + 100 + 60, 0, false), cellLines);
    // The point lies below the cell's lines: among line boxes those lines are nearest, among all boxes
    // the cell holds it.
    EXPECT_EQ(HitTestPage(*page, 6600 / 15 + 20, 96 + 100 + 60, 0, true), cell);
    // A story filter skips areas of other stories.
    EXPECT_EQ(HitTestPage(*page, 10, y, StoryBit(stFootnotes), false), nullptr);
}

TEST_F(BoxTest, TableGeometry)
{
    auto row = std::make_unique<TTableRow>();
    InitNewRowFormat(row->Format, 2);
    row->Format.Left = 100;
    row->Format.Cells[0].Right = 2000;
    row->Format.Cells[1].Right = 5000;
    TBox* area = Child(page, bfArea, stMain, { 0, 0, 12240, 15840 });
    TTableBox* table = AllocTableBox(area);
    table->Flags = bfTable | bfTableStart | bfTableEnd;
    table->Rect = { 0, 0, 12240, 1000 };
    table->TableRect = { 0, 0, 5000, 1000 };
    area->AddChild(table);
    TCellBox* cell = AllocCellBox(table);
    cell->Flags = bfCell;
    // The index selects the second cell, while CellRecord below points to the first cell's record.
    // The extent follows the index and the shading follows the record, so the two can be told
    // apart.
    cell->CellIndex = 1;
    cell->Row = row.get();
    cell->CellRecord = &row->Format.Cells[0];
    cell->Rect = { 0, 0, 2000, 1000 };
    table->AddChild(cell);
    TCellBox* rowEnd = AllocCellBox(table);
    rowEnd->Flags = bfCell | bfRowEnd;
    rowEnd->CellIndex = -1;
    table->AddChild(rowEnd);
    UpdatePixelGeometry(*page);
    // From the right edge of cell 0 to the right edge of cell 1, although the box's own rectangle
    // spans 0 to 2000.
    EXPECT_EQ(GetHorzExtent(*cell), (TPoint { 2000, 5000 }));
    // A row end has no cell of its own, so with index -1 both edges are kFarAway.
    EXPECT_EQ(GetHorzExtent(*rowEnd), (TPoint { kFarAway, kFarAway }));
    // The move handle of a table at the page's top-left corner is moved onto the page.
    EXPECT_EQ(table->MoveHandle, (TRect { 0, 0, kTableHandleSize, kTableHandleSize }));
    EXPECT_EQ(table->SizeHandle.left, 5000 / 15);
    EXPECT_EQ(CellShadingColor(*cell, false), int32_t(0xFF000000u));
    row->Format.Cells[0].BackColor = 0x000000FF;
    EXPECT_EQ(CellShadingColor(*cell, true), PaleColor(0xFF));
    // Black lightens to 178 in each channel, about 70% of 255.
    EXPECT_EQ(PaleColor(0), 0xB2B2B2);
    // A cell counts as selected when a non-empty selection range touches its end.
    MakeParRange(5, 0, 3, cell->CellRange);
    TCompoundFragment selection;
    selection.SetRange(5, 3, 5, 3);
    EXPECT_FALSE(IsCellSelected(*cell, &selection)); // a caret selects nothing
    selection.SetRange(4, 0, 5, 3);
    EXPECT_TRUE(IsCellSelected(*cell, &selection));
    // Ends at 2, one short of the cell's end at 3, so the cell is not selected although the range
    // reaches into it.
    selection.SetRange(4, 0, 5, 2);
    EXPECT_FALSE(IsCellSelected(*cell, &selection));
}

TEST_F(BoxTest, GetPageAreaCreatesOnceAndFindsEnclosingBoxes)
{
    BuildPage();
    // The page has no endnote area yet, so the call makes one in the column around the given box.
    // The same request from the footnote lines, in the same column, then finds that area instead
    // of adding another.
    TBox* endnotes = GetPageArea(bodyLines, stEndnotes);
    EXPECT_EQ(endnotes->Parent, column);
    EXPECT_EQ(endnotes->Story, stEndnotes);
    EXPECT_EQ(GetPageArea(noteLines, stEndnotes), endnotes);
    EXPECT_EQ(GetPageArea(bodyLines, stMain), body);
    EXPECT_EQ(GetColumnBox(bodyLines), column);
    // The climb stops at the nearest area, here the header, before it reaches the page.
    EXPECT_EQ(GetPageOrArea(headerLines), header);
    EXPECT_EQ(GetCellBox(bodyLines), nullptr);
}

} // namespace
} // namespace vel::test
