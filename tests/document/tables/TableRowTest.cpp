#include "document/tables/TableRow.h"
#include "document/doc/Doc.h"
#include "document/tables/TableQueries.h"

#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace vel {
namespace {

class TableRowTest : public test::EngineTest { };

TEST_F(TableRowTest, NewRowDefaults)
{
    TRowFormat format;
    format.Align = 2;
    format.Cells[5].Right = 900;
    format.Cells[63].Aux[1] = 7;
    InitNewRowFormat(format, 3);
    EXPECT_EQ(format.Align, 0);
    EXPECT_EQ(format.WidthPct, 5000);
    EXPECT_EQ(format.Margins[0], 108);
    EXPECT_EQ(format.Margins[1], 0);
    EXPECT_EQ(format.Margins[2], 108);
    EXPECT_EQ(format.BackColor, kAutoColor);
    EXPECT_EQ(format.CellCount, 3);
    for (int i = 0; i < 3; ++i) {
        const TCellFormat& cell = format.Cells[i];
        EXPECT_EQ(cell.Right, kUnset32);
        EXPECT_EQ(cell.Padding[3], kUnset32);
        EXPECT_EQ(cell.BackColor, kAutoColor);
        for (const TBorderSide& side : cell.Borders) {
            EXPECT_EQ(side.Width, 10);
            EXPECT_EQ(side.Style, 1);
            EXPECT_EQ(side.Colour, kAutoColor);
            EXPECT_EQ(side.Spacing, 0);
        }
    }
    EXPECT_EQ(format.Cells[5].Right, 0) << "slots past the cells are zero";
    EXPECT_EQ(format.Cells[63].Aux[1], 0u);

    InitNewRowFormat(format, 200);
    EXPECT_EQ(format.CellCount, 63) << "no row gets a 64th cell";
    InitNewRowFormat(format, 0);
    EXPECT_EQ(format.CellCount, 1);
}

TEST_F(TableRowTest, CopiedRowsCompareEqualUntilAnyByteDiffers)
{
    TTableRow a;
    InitNewRowFormat(a.Format, 2);
    a.Format.Cells[63].Aux[1] = 7; // spare slot used as scratch by a reader
    TTableRow b;
    b.Format = a.Format;
    EXPECT_TRUE(RowFormatsEqual(a.Format, b.Format));
    b.Format.Cells[63].Aux[1] = 0;
    EXPECT_FALSE(RowFormatsEqual(a.Format, b.Format));
    a.Format.Cells[63].Aux[1] = 0;
    EXPECT_TRUE(RowFormatsEqual(a.Format, b.Format)) << "a zero slot held equals one not held";
    TRowFormat c = a.Format;
    c.Cells.Compact(2);
    EXPECT_EQ(c.Cells.Held(), 2);
    EXPECT_TRUE(RowFormatsEqual(a.Format, c));
    c.Reserved = 1;
    EXPECT_FALSE(RowFormatsEqual(a.Format, c)) << "the row's own fields count";
}

TEST_F(TableRowTest, RowsHoldOnlyTheirCellsAndCellsStayPut)
{
    TRowFormat built;
    InitNewRowFormat(built, 3);
    TTableRow row;
    row.Format = built;
    EXPECT_EQ(row.Format.Cells.Held(), 3);
    EXPECT_EQ(row.Format.Cells.MemoryUse(), 3 * sizeof(TCellFormat)) << "a copy holds its cells only";

    // The layout keeps pointers to a row's cells: growing the row or assigning a wider or narrower
    // row to it never moves them.
    TCellFormat* first = &row.Format.Cells[0];
    TCellFormat* third = &row.Format.Cells[2];
    TRowFormat wider = built;
    wider.Cells[9].Right = 9000;
    wider.Cells[1].Right = 1500;
    row.Format.Cells[40].Right = 4000;
    EXPECT_EQ(&row.Format.Cells[0], first);
    row.Format = wider;
    EXPECT_EQ(&row.Format.Cells[0], first);
    EXPECT_EQ(&row.Format.Cells[2], third);
    EXPECT_EQ(row.Format.Cells[1].Right, 1500);
    EXPECT_EQ(row.Format.Cells[9].Right, 9000);
    EXPECT_EQ(row.Format.Cells[40].Right, 0) << "a slot the assigned row does not hold is zero again";
    row.Format = TRowFormat {};
    EXPECT_EQ(first->Right, 0) << "the cells no longer held read as zero through kept pointers";
    EXPECT_EQ(&row.Format.Cells[2], third);

    const TRowFormat& untouched = built;
    EXPECT_EQ(untouched.Cells[50].Right, 0);
    EXPECT_EQ(untouched.Cells.Held(), 3) << "reading a slot not held holds nothing";
    EXPECT_EQ(untouched.Cells[-1].Right, 0);
    EXPECT_EQ(untouched.Cells[64].Right, 0);
}

TEST_F(TableRowTest, RowsAreReachedThroughTheirHandles)
{
    auto row = std::make_unique<TTableRow>();
    const TTableRowHandle handle = row->Handle();
    EXPECT_NE(handle, kNilHandle);
    EXPECT_EQ(TableRowOfHandle(handle), row.get());
    row.reset();
    EXPECT_EQ(TableRowOfHandle(handle), nullptr);
    EXPECT_EQ(TableRowOfHandle(kNilHandle), nullptr);
}

TEST_F(TableRowTest, CellBordersCopyAsFourSides)
{
    TCellFormat source {};
    for (int side = 0; side < 4; ++side)
        source.Borders[side] = TBorderSide { 10 * (side + 1), 1, side, 20 };
    source.BackColor = 0x123456;
    TCellFormat target {};
    CopyCellBorders(source, target);
    EXPECT_EQ(target.Borders[3].Width, 40);
    EXPECT_EQ(target.Borders[2].Colour, 2);
    EXPECT_EQ(target.BackColor, 0) << "only the borders";
    SpreadFirstCellBorder(target);
    for (const TBorderSide& side : target.Borders)
        EXPECT_EQ(side.Width, 10);
}

TEST_F(TableRowTest, ADetachedRowComesBackAsTheSameObject)
{
    // Deleting table content takes its rows out of the document without freeing them, so that undo
    // puts the very same rows (and handles in the text) back.
    auto doc = NewDocWithoutForm();
    TTableRow* row = doc->AddRow(std::make_unique<TTableRow>());
    const TTableRowHandle handle = row->Handle();
    std::unique_ptr<TTableRow> kept = doc->DetachRow(row);
    ASSERT_EQ(kept.get(), row);
    EXPECT_TRUE(doc->Rows.empty());
    EXPECT_EQ(TableRowOfHandle(handle), row);
    doc->AddRow(std::move(kept));
    EXPECT_EQ(doc->Rows.back().get(), row);
    EXPECT_EQ(doc->DetachRow(nullptr), nullptr);
}

TEST_F(TableRowTest, CellCountsFromFilesAreBounded)
{
    TRowFormat format {};
    for (auto [count, want] :
        { std::pair { -4, 0 }, { 0, 0 }, { 5, 5 }, { 63, 63 }, { 64, 63 }, { 100000, 63 } }) {
        format.CellCount = count;
        EXPECT_EQ(UsableCellCount(format), want) << count;
    }
}

TEST_F(TableRowTest, CellEdgesAndSpans)
{
    TRowFormat a {};
    a.Left = -108;
    a.CellCount = 3;
    a.Cells[0].Right = 1000;
    a.Cells[1].Right = 2000;
    a.Cells[2].Right = 3000;
    EXPECT_EQ(CellLeftEdge(a, 0), -108);
    EXPECT_EQ(CellLeftEdge(a, 2), 2000);

    TRowFormat b = a;
    b.Cells[0].Right = 1002;
    EXPECT_TRUE(SameEdgeSpan(a, 2, 2, b, 2, 2));
    EXPECT_FALSE(SameEdgeSpan(a, 1, 2, b, 1, 2))
        << "the left edge of the first cell counts too, compared exactly, not within the edge tolerance";
    b.Cells[0].Right = 1000;
    b.Cells[2].Right = 2500;
    b.Cells[3].Right = 3000;
    b.CellCount = 4;
    EXPECT_TRUE(SameEdgeSpan(a, 0, 0, b, 0, 0));
    EXPECT_FALSE(SameEdgeSpan(a, 1, 2, b, 2, 3)) << "same right edges, different left edge";
    EXPECT_FALSE(SameEdgeSpan(a, 1, 2, b, 2, 2)) << "different cell counts";
    EXPECT_FALSE(SameEdgeSpan(a, 60, 70, b, 60, 70)) << "spans outside the slots";
}

TEST_F(TableRowTest, EmptyCellRange)
{
    TTextRange r;
    MakeRange(4, 0, 4, 1, r);
    EXPECT_TRUE(IsEmptyCellRange(r));
    MakeRange(4, 0, 4, 2, r);
    EXPECT_FALSE(IsEmptyCellRange(r));
    MakeRange(4, 0, 5, 1, r);
    EXPECT_FALSE(IsEmptyCellRange(r));
}

class FitTableRowsTest : public test::EngineTest {
protected:
    TTableRow* NewRow(int32_t cells)
    {
        rows_.push_back(std::make_unique<TTableRow>());
        InitNewRowFormat(rows_.back()->Format, cells);
        ptrs.push_back(rows_.back().get());
        return rows_.back().get();
    }
    std::vector<TTableRow*> ptrs;

private:
    std::vector<std::unique_ptr<TTableRow>> rows_;
};

TEST_F(FitTableRowsTest, CellsWithoutEdgesShareTheWidth)
{
    TTableRow* row = NewRow(3);
    row->Format.Left = 100;
    row->Format.GeometryDirty = 1;
    FitTableRowsToWidth(ptrs, 9000, false);
    EXPECT_EQ(row->Format.Cells[0].Right, 3100);
    EXPECT_EQ(row->Format.Cells[1].Right, 6100);
    EXPECT_EQ(row->Format.Cells[2].Right, 9100);
    EXPECT_EQ(row->Format.LayoutWidth, 9000);
    EXPECT_EQ(row->Format.ScaledWidth, 9000);
    EXPECT_EQ(row->Format.GeometryDirty, 0);
}

TEST_F(FitTableRowsTest, RowsAreScaledToThePreferredWidth)
{
    TTableRow* a = NewRow(2);
    TTableRow* b = NewRow(1);
    a->Format.WidthPct = 2500; // 50 %
    a->Format.Cells[0].Right = 3000;
    a->Format.Cells[1].Right = 6000;
    b->Format.Left = 1000;
    b->Format.Cells[0].Right = 6002;
    FitTableRowsToWidth(ptrs, 9000, false);
    // Target 4500 over a current width of 6002: edges move from the common left edge 0.
    EXPECT_EQ(a->Format.Cells[0].Right, 2249);
    EXPECT_EQ(a->Format.Cells[1].Right, 4499);
    EXPECT_EQ(b->Format.Left, 750);
    EXPECT_EQ(b->Format.Cells[0].Right, 4500);
    EXPECT_EQ(a->Format.ScaledWidth, 4500);
    EXPECT_EQ(b->Format.LayoutWidth, 9000);

    // A second fitting to the same target changes nothing.
    const TRowFormat before = a->Format;
    FitTableRowsToWidth(ptrs, 9000, false);
    EXPECT_TRUE(RowFormatsEqual(before, a->Format));
}

TEST_F(FitTableRowsTest, KeptRowsAndRowsWithoutExtentAreNotScaled)
{
    TTableRow* a = NewRow(1);
    a->Format.WidthPct = 2500;
    a->Format.Cells[0].Right = 6000;
    FitTableRowsToWidth(ptrs, 9000, true);
    EXPECT_EQ(a->Format.Cells[0].Right, 6000);

    a->Format.Cells[0].Right = 0; // all edges at the left: nothing to scale by
    FitTableRowsToWidth(ptrs, 9000, false);
    EXPECT_EQ(a->Format.Cells[0].Right, 0);
    EXPECT_EQ(a->Format.LayoutWidth, 9000);
}

} // namespace
} // namespace vel
