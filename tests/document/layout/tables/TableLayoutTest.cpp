/*
 * Lays out small documents built paragraph by paragraph and checks where table rows, cells and
 * borders end up. The layout tests fill the fixture's document through build, adjust the returned
 * row's Format, call Layout() and only then read boxes and page numbers, since that call produces
 * them. A row end counts as a paragraph of its own, so a one-cell row with one line takes two
 * indexes. The border tests need no document: they fill bare TTableRow objects, pass them to
 * ResolveTableBorders and read the EdgeWidth values it leaves in the cells.
 */
#include "document/layout/pages/PageFixture.h"

#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/pages/LayoutDump.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/tables/TableLayout.h"
#include "document/model/ParContent.h"
#include "document/tables/TableRow.h"

namespace vel::test {
namespace {

class TableLayoutTest : public PageTest {
protected:
    // A one-cell row of `lines` one-line paragraphs.
    TTableRow* TallRow(int lines)
    {
        // Starts at 1 because the Cell call below supplies the last line: TallRow(3) adds two Par
        // paragraphs and one closing cell paragraph, three lines in all, before the row end.
        for (int i = 1; i < lines; ++i)
            build->Par(u"line", { .inTable = true });
        build->Cell(u"end");
        return build->RowEndAt({ 3000 });
    }
    // Goes from the paragraph's first line to the cell box around it, so it works only once
    // Layout() has given the paragraph a line.
    const TCellBox* CellOf(int32_t par) const { return GetCellBox(doc->ParAt(par)->Lines.front()->Box); }
};

struct TSplitCase {
    // Becomes the suffix of the test name through the lambda below; GoogleTest needs these
    // suffixes unique and free of spaces and punctuation.
    const char* name;
    bool cantSplit;
    TViewMode view;
    int32_t pageOfFirstLine;
};

class RowSplitTest : public TableLayoutTest, public ::testing::WithParamInterface<TSplitCase> { };

TEST_P(RowSplitTest, RowThatMayNotSplitMovesWhole)
{
    doc->ViewMode = GetParam().view;
    build->Lines(8);
    // The eight lines above are one paragraph, index 0, so the row's three lines are paragraphs 1,
    // 2 and 3.
    TTableRow* row = TallRow(3);
    row->Format.CantSplit = GetParam().cantSplit;
    build->Par(u"after");
    if (doc->ViewMode != TViewMode::PrintLayout) {
        FirstSection().PageSetup.PageHeight = 0; // the draft page is one strip; nothing to test there
        GTEST_SKIP();
    }
    Layout();
    // The first row line tells the cases apart: a row that may split leaves it on page 0,
    // CantSplit carries it to page 1. The last line is on page 1 either way, which proves that the
    // row really meets the page end.
    EXPECT_EQ(PageOfLine(1, 0), GetParam().pageOfFirstLine);
    EXPECT_EQ(PageOfLine(3, 0), 1);
    EXPECT_TRUE(doc->Flag(TModeFlag::PaginationComplete));
}

INSTANTIATE_TEST_SUITE_P(Cases, RowSplitTest,
    ::testing::Values(TSplitCase { "MaySplit", false, TViewMode::PrintLayout, 0 },
        TSplitCase { "CantSplit", true, TViewMode::PrintLayout, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableLayoutTest, RowTallerThanThePageSplitsAtThePageTopEvenWhenItMayNot)
{
    TTableRow* row = TallRow(14);
    // Fourteen lines do not fit on one page, so moving the row whole would not help. CantSplit
    // gives way: the first line stays on page 0 and the last lands on page 1.
    row->Format.CantSplit = 1;
    Layout();
    EXPECT_EQ(PageOfLine(0, 0), 0);
    EXPECT_EQ(PageOfLine(13, 0), 1) << DumpLayout(*doc);
    EXPECT_TRUE(doc->Flag(TModeFlag::PaginationComplete));
}

TEST_F(TableLayoutTest, HeadingRowsRepeatOnTheNextPage)
{
    // The heading cell is paragraph 0 and its row end paragraph 1, so body row n, counted from 0,
    // has its cell at paragraph 2 + 2n. The search loop below steps by two for that reason.
    build->Cell(u"Heading");
    build->RowEndAt({ 3000 })->Format.HeaderRow = 1;
    for (int i = 0; i < 12; ++i) {
        build->Cell(u"row");
        build->RowEndAt({ 3000 });
    }
    Layout();
    // Has to stop the test on failure: with a single page the search loop would run past the last
    // row.
    ASSERT_GE(Pages(), 2);
    const TTableBox* first = GetTableBox(doc->ParAt(0)->Lines.front()->Box);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->HeadingRows, 1);
    EXPECT_GT(first->HeadingHeight, 0);
    EXPECT_TRUE(first->Flags & bfTableStart);
    // The first row continued on page 2 starts below the room kept for the repeated heading.
    int32_t par = 2;
    while (PageOfLine(par, 0) == 0)
        par += 2;
    const TCellBox* cont = CellOf(par);
    const TTableBox* second = GetTableBox(const_cast<TCellBox*>(cont));
    EXPECT_FALSE(second->Flags & bfTableStart);
    EXPECT_EQ(cont->Rect.top, first->HeadingHeight);
    EXPECT_EQ(second->HeadingHeight, first->HeadingHeight);
    EXPECT_TRUE(Page(1)->Flags & bfRepeatsHeading);
    EXPECT_FALSE(Page(0)->Flags & bfRepeatsHeading);
}

struct TAlignCase {
    const char* name;
    int32_t align;
    int32_t left;
    TViewMode view;
    int32_t expectedLeft; // of the first cell, relative to the table box's left inset
};

class TableAlignTest : public TableLayoutTest, public ::testing::WithParamInterface<TAlignCase> { };

TEST_P(TableAlignTest, TableIsShiftedByItsAlignment)
{
    SetPage(FirstSection(), 10200, 3840, 600, 720); // 9000 twips of text width
    doc->ViewMode = GetParam().view;
    build->Cell(u"a");
    build->Cell(u"b");
    // Both edges move with the left value, which keeps the table 3000 twips wide: for -300 they
    // are 1200 and 2700.
    TTableRow* row = build->RowEndAt({ GetParam().left + 1500, GetParam().left + 3000 }, GetParam().left);
    row->Format.Align = GetParam().align;
    Layout();
    const TCellBox* cell = CellOf(0);
    const TTableBox* table = GetTableBox(const_cast<TCellBox*>(cell));
    EXPECT_EQ(cell->Rect.left - table->Inset.left, GetParam().expectedLeft);
    EXPECT_EQ(table->TableRect.Width(), 3000);
}

// The free space is 9000 - 3000 = 6000 twips; centring shifts by half of it, right alignment by
// all of it. A left edge of -300 hangs into the margin in print layout, while draft view brings it
// back to 0.
INSTANTIATE_TEST_SUITE_P(Cases, TableAlignTest,
    ::testing::Values(TAlignCase { "Centred", 1, 0, TViewMode::PrintLayout, 3000 },
        TAlignCase { "Right", 2, 0, TViewMode::PrintLayout, 6000 },
        TAlignCase { "LeftNegativeKept", 0, -300, TViewMode::PrintLayout, -300 },
        TAlignCase { "LeftNegativeDraft", 0, -300, TViewMode::Draft, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

struct TEdgeCase {
    const char* name;
    int32_t rightOfFirst, leftOfSecond; // the shared edge as each cell sees it
    int32_t widthA, widthB;
    int32_t styleA;
    int32_t expectA, expectB; // EdgeWidth of the first cell's right and the second cell's left side
};

class BorderEdgeTest : public ::testing::TestWithParam<TEdgeCase> { };

TEST_P(BorderEdgeTest, NearlyEqualEdgesTakeTheWidestBorder)
{
    const TEdgeCase& c = GetParam();
    TTableRow a, b;
    InitNewRowFormat(a.Format, 2);
    InitNewRowFormat(b.Format, 1);
    a.Format.WidthPct = b.Format.WidthPct = 0;
    // The edge under test is the right side of a's first cell against the left side of b's only
    // cell, which lies below a's second cell.
    a.Format.Cells[0].Right = c.rightOfFirst;
    a.Format.Cells[1].Right = 6000;
    b.Format.Left = c.leftOfSecond;
    b.Format.Cells[0].Right = 6000;
    a.Format.Cells[0].Borders[bsRight].Width = c.widthA;
    a.Format.Cells[0].Borders[bsRight].Style = c.styleA;
    b.Format.Cells[0].Borders[bsLeft].Width = c.widthB;
    // Row a's bottom border takes the case's style, so the last case also covers a horizontal line
    // of style 0.
    for (TTableRow* r : { &a, &b })
        r->Format.Cells[0].Borders[bsBottom].Style = r == &a ? c.styleA : 1;
    a.Format.Cells[0].Borders[bsBottom].Width = 45;
    ResolveTableBorders(9000, { &a, &b });
    EXPECT_EQ(a.Format.Cells[0].EdgeWidth[bsRight], c.expectA);
    EXPECT_EQ(b.Format.Cells[0].EdgeWidth[bsLeft], c.expectB);
    // Horizontal row lines count every drawn border, style 0 included.
    EXPECT_EQ(b.Format.Cells[0].EdgeWidth[bsTop], 45);
    // Only cell 0 was given the 45, yet cell 1 reports it too: the widest border sets the line for
    // the whole row.
    EXPECT_EQ(a.Format.Cells[1].EdgeWidth[bsBottom], 45);
}

// Edges up to 3 twips apart count as one and share the wider border, so 15 and 30 both become 30;
// at 4 apart each side keeps its own. In the last case the 60 has style 0 and drops out, leaving
// 30.
INSTANTIATE_TEST_SUITE_P(Cases, BorderEdgeTest,
    ::testing::Values(TEdgeCase { "SameEdge", 3000, 3000, 15, 30, 1, 30, 30 },
        TEdgeCase { "ThreeApartIsOneEdge", 3000, 3003, 15, 30, 1, 30, 30 },
        TEdgeCase { "FourApartAreTwoEdges", 3000, 3004, 15, 30, 1, 15, 30 },
        TEdgeCase { "StyleZeroDoesNotCountVertically", 3000, 3000, 60, 30, 0, 30, 30 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MergedBorderTest, GroupDrawsOneBottomBorderAtItsLastRow)
{
    TTableRow r1, r2, r3;
    for (TTableRow* r : { &r1, &r2, &r3 }) {
        InitNewRowFormat(r->Format, 1);
        r->Format.WidthPct = 0;
        r->Format.Cells[0].Right = 2000;
    }
    // The top cell of a vertical group carries both flags, the cells below it only Merged.
    r1.Format.Cells[0].MergeFirst = r1.Format.Cells[0].Merged = 1;
    r1.Format.Cells[0].Borders[bsBottom].Width = 40;
    r2.Format.Cells[0].Merged = r3.Format.Cells[0].Merged = 1;
    ResolveTableBorders(9000, { &r1, &r2, &r3 });
    // No line between the group's continuation pieces; the top cell's bottom border below the last.
    EXPECT_EQ(r2.Format.Cells[0].EdgeWidth[bsBottom], 0);
    EXPECT_EQ(r3.Format.Cells[0].EdgeWidth[bsTop], 0);
    EXPECT_EQ(r3.Format.Cells[0].EdgeWidth[bsBottom], 40);
    // The pieces' own borders are left as they are.
    EXPECT_EQ(r2.Format.Cells[0].Borders[bsBottom].Width, r1.Format.Cells[0].Borders[bsTop].Width);
    // A second call with nothing changed leaves the working fields alone.
    r3.Format.Cells[0].EdgeWidth[bsBottom] = 7;
    ResolveTableBorders(9000, { &r1, &r2, &r3 });
    EXPECT_EQ(r3.Format.Cells[0].EdgeWidth[bsBottom], 7);
}

TEST_F(TableLayoutTest, MergedCellLaysOutAsOneBoxWithPieces)
{
    build->Cell(u"top");
    build->Cell(u"b1");
    TTableRow* r1 = build->RowEndAt({ 2000, 4000 });
    // A continuation cell still needs its own paragraph. Row one takes indexes 0 to 2, row two 3
    // to 5, and the text after the table is 6.
    build->Cell(u"");
    build->Cell(u"b2");
    TTableRow* r2 = build->RowEndAt({ 2000, 4000 });
    r1->Format.Cells[0].MergeFirst = r1->Format.Cells[0].Merged = 1;
    r2->Format.Cells[0].Merged = 1;
    build->Par(u"after");
    Layout();
    const TCellBox* top = CellOf(0);
    EXPECT_EQ(top->MergeRow, 1);
    const TCellBox* piece = CellOf(3);
    EXPECT_TRUE(piece->Flags & bfMergedPiece);
    EXPECT_EQ(piece->Height(), 0);
    EXPECT_EQ(PageOfLine(6, 0), 0);
    EXPECT_TRUE(doc->Flag(TModeFlag::PaginationComplete));
}

} // namespace
} // namespace vel::test
