// Table borders and handles under the mouse in the program's window (offscreen): a column border
// dragged moves its edge (Shift: the following edges with it; Ctrl: the cells on both sides in
// proportion), a bottom border sets the row's height, the move handle shifts the table and the size
// handle widens it; each drag is one undo step, the caret stays where it was, the saved file keeps
// the new geometry, and the cursor tells what a press would do.
#include "app/DocWindowFixture.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/pageview/PageView.h"
#include "document/measurement/MeasureUnits.h"
#include "document/measurement/RulerGrid.h"
#include "document/paint/view/PaintState.h"
#include "document/tables/TableRow.h"
#include "editing/selection/Selection.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"

namespace vel {
namespace {

// A paragraph, a table of two rows of three 2-inch cells, a paragraph.
constexpr const char* kFixture = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Liberation Serif;}}
\pard\plain\f0\fs24 Before the table.\par
\trowd\trgaph108\trleft0
\clbrdrt\brdrs\brdrw10\clbrdrl\brdrs\brdrw10\clbrdrb\brdrs\brdrw10\clbrdrr\brdrs\brdrw10\cellx2880
\clbrdrt\brdrs\brdrw10\clbrdrl\brdrs\brdrw10\clbrdrb\brdrs\brdrw10\clbrdrr\brdrs\brdrw10\cellx5760
\clbrdrt\brdrs\brdrw10\clbrdrl\brdrs\brdrw10\clbrdrb\brdrs\brdrw10\clbrdrr\brdrs\brdrw10\cellx8640
\pard\plain\intbl\f0\fs24 A1\cell B1\cell C1\cell\row
\trowd\trgaph108\trleft0
\clbrdrt\brdrs\brdrw10\clbrdrl\brdrs\brdrw10\clbrdrb\brdrs\brdrw10\clbrdrr\brdrs\brdrw10\cellx2880
\clbrdrt\brdrs\brdrw10\clbrdrl\brdrs\brdrw10\clbrdrb\brdrs\brdrw10\clbrdrr\brdrs\brdrw10\cellx5760
\clbrdrt\brdrs\brdrw10\clbrdrl\brdrs\brdrw10\clbrdrb\brdrs\brdrw10\clbrdrr\brdrs\brdrw10\cellx8640
\pard\plain\intbl\f0\fs24 A2\cell B2\cell C2\cell\row
\pard\plain\f0\fs24 After the table.\par
})";

// The edges of a row: its left edge, then the right edge of each cell.
std::vector<int32_t> Edges(const TRowFormat& f)
{
    std::vector<int32_t> edges { f.Left };
    for (int32_t c = 0; c < UsableCellCount(f); ++c)
        edges.push_back(f.Cells[c].Right);
    return edges;
}

std::vector<TTableRow*> TableRows(TDoc& doc)
{
    std::vector<TTableRow*> rows;
    for (int32_t p = 0; p < doc.ParCount(); ++p)
        if (TTableRow* row = doc.GetRowOfPar(p); row && (rows.empty() || rows.back() != row))
            rows.push_back(row);
    return rows;
}

TCellBox* FindCell(TBox& box, const TTableRow* row, int32_t cell)
{
    for (TBox* child : box.Children) {
        if (child->Kind == bkCell && !child->Has(bfRowEnd | bfMergedPiece)) {
            auto* c = static_cast<TCellBox*>(child);
            if (c->Row == row && c->CellIndex == cell)
                return c;
        }
        if (TCellBox* found = FindCell(*child, row, cell))
            return found;
    }
    return nullptr;
}

class TableMouseTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        OpenText("table.rtf", kFixture);
        rows = TableRows(*doc);
        ASSERT_EQ(rows.size(), 2u);
        ASSERT_EQ(Edges(rows[0]->Format), (std::vector<int32_t> { 0, 2880, 5760, 8640 }));
    }
    // A cell's rectangle in view pixels, as laid out on the first page.
    QRect CellRect(int32_t row, int32_t cell) const
    {
        TPage* page = PageAt(*doc, 0);
        TCellBox* box = page ? FindCell(*page, rows[size_t(row)], cell) : nullptr;
        if (!box)
            return {};
        const TRect pageRect = GetPageViewRect(*doc, 0);
        const TPoint origin = PointToPagePixels(*box, { 0, 0 });
        return QRect(pageRect.left + origin.x - doc->ScrollPos[0],
            pageRect.top + origin.y - doc->ScrollPos[1], box->PixelRect.Width(), box->PixelRect.Height());
    }
    void Hover(QPoint at)
    {
        // A move to where the pointer already is reaches no window: it comes from a pixel away.
        QTest::mouseMove(&form->View(), at + QPoint(1, 1));
        QTest::mouseMove(&form->View(), at);
        Settle();
    }
    // Alt keeps the border exactly where the pointer lets go; without it (`onGrid`) the border goes to
    // the ruler's grid.
    void Drag(QPoint from, QPoint by, Qt::KeyboardModifiers modifiers = {}, bool onGrid = false)
    {
        if (!onGrid)
            modifiers |= Qt::AltModifier;
        Hover(from);
        QTest::mousePress(&form->View(), Qt::LeftButton, modifiers, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(&form->View(), from + by * step / 4);
        QTest::mouseRelease(&form->View(), Qt::LeftButton, modifiers, from + by);
        Settle();
    }
    int32_t Twips(int32_t pixels) const { return PixelsToTwips(*doc, pixels); }
    // Saves as the format and reads the file back through the load method.
    std::unique_ptr<TDoc> SavedAndRead(const char* name, int32_t format)
    {
        TDocSavingOptions saving;
        saving.Format = format;
        saving.Flags = sfCopy;
        saving.Range = MainTextRange(*doc);
        saving.FileName = temp / name;
        EXPECT_EQ(SaveDocument(*doc, saving), srOk);
        auto read = NewDocWithForm();
        TDocOpeningOptions opening;
        opening.Format = 7;
        opening.FileName = temp / name;
        EXPECT_TRUE(LoadDocument(*read, opening));
        return read;
    }

    std::vector<TTableRow*> rows;
};

struct TColumnCase {
    const char* name;
    int32_t cell; // the cell whose border is pressed
    bool left; // its left border (else its right one)
    int32_t by; // pixels to the right
    Qt::KeyboardModifiers modifiers;
    // The expected edges, from the pixel distance in twips (d) and the edges before.
    std::vector<int32_t> (*expected)(int32_t d);
};

class TableColumnDragTest : public TableMouseTest, public ::testing::WithParamInterface<TColumnCase> { };

// A border between two cells moves that edge only; with Shift the edges after it follow; with Ctrl
// the cells on each side share the change in proportion and the row keeps its width; the outer edges
// move the row's left edge or widen its last cell. Every row sharing the edge changes, in one undo
// step; the caret stays in its paragraph; RTF and DOCX keep the new edges.
TEST_P(TableColumnDragTest, ABorderDragMovesTheColumnEdgeOfEveryRowAsOneStep)
{
    const TColumnCase& c = GetParam();
    Click(0, 3);
    const TTextPos caret = doc->Caret;
    const QRect cell = CellRect(0, c.cell);
    ASSERT_FALSE(cell.isEmpty());
    const QPoint at(c.left ? cell.left() : cell.left() + cell.width(), cell.center().y());
    Hover(at);
    EXPECT_EQ(form->View().cursor().shape(), Qt::SplitHCursor);
    Drag(at, QPoint(c.by, 0), c.modifiers);
    const std::vector<int32_t> expected = c.expected(Twips(c.by));
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        const std::vector<int32_t> edges = Edges(rows[r]->Format);
        ASSERT_EQ(edges.size(), expected.size());
        for (size_t e = 0; e < edges.size(); ++e)
            EXPECT_NEAR(edges[e], expected[e], 2) << "edge " << e;
    }
    EXPECT_EQ(doc->Caret.Par, caret.Par);
    EXPECT_EQ(doc->Caret.Offset, caret.Offset);
    // The layout follows: the cell's border stands where the pointer let go.
    const QRect after = CellRect(0, c.cell);
    EXPECT_NEAR(c.left ? after.left() : after.left() + after.width(), at.x() + c.by, 2);

    for (const auto& [name, format] : { std::pair { "saved.rtf", 0 }, std::pair { "saved.docx", 2 } }) {
        SCOPED_TRACE(name);
        std::unique_ptr<TDoc> read = SavedAndRead(name, format);
        const std::vector<TTableRow*> readRows = TableRows(*read);
        ASSERT_EQ(readRows.size(), 2u);
        const std::vector<int32_t> edges = Edges(readRows[1]->Format);
        ASSERT_EQ(edges.size(), expected.size());
        for (size_t e = 1; e < edges.size(); ++e)
            EXPECT_NEAR(edges[e] - edges[0], expected[e] - expected[0], 2) << "edge " << e;
    }

    Undo(*doc);
    for (TTableRow* row : rows)
        EXPECT_EQ(Edges(row->Format), (std::vector<int32_t> { 0, 2880, 5760, 8640 }));
}

INSTANTIATE_TEST_SUITE_P(Columns, TableColumnDragTest,
    ::testing::Values(TColumnCase { "InnerBorder", 0, false, 40, {},
                          [](int32_t d) {
                              return std::vector<int32_t> { 0, 2880 + d, 5760, 8640 };
                          } },
        TColumnCase { "LeftBorderOfTheNextCell", 1, true, -30, {},
            [](int32_t d) {
                return std::vector<int32_t> { 0, 2880 + d, 5760, 8640 };
            } },
        TColumnCase { "InnerBorderWithShift", 0, false, 40, Qt::ShiftModifier,
            [](int32_t d) {
                return std::vector<int32_t> { 0, 2880 + d, 5760 + d, 8640 + d };
            } },
        TColumnCase { "InnerBorderWithCtrl", 0, false, 40, Qt::ControlModifier,
            [](int32_t d) {
                const int32_t edge = 2880 + d;
                return std::vector<int32_t> { 0, edge, edge + (8640 - edge) / 2, 8640 };
            } },
        TColumnCase { "OuterRightBorder", 2, false, -45, {},
            [](int32_t d) {
                return std::vector<int32_t> { 0, 2880, 5760, 8640 + d };
            } },
        TColumnCase { "OuterLeftBorder", 0, true, 30, {},
            [](int32_t d) {
                return std::vector<int32_t> { d, 2880, 5760, 8640 };
            } }),
    [](const auto& info) { return std::string(info.param.name); });

// A bottom border dragged down makes the row at least that high; the other row keeps its height; one
// undo step; the saved file keeps the height.
TEST_F(TableMouseTest, ABottomBorderDragSetsTheRowsHeight)
{
    const QRect cell = CellRect(0, 1);
    const QPoint at(cell.center().x(), cell.top() + cell.height());
    Hover(at);
    EXPECT_EQ(form->View().cursor().shape(), Qt::SplitVCursor);
    Drag(at, QPoint(0, 30));
    EXPECT_NEAR(rows[0]->Format.Height, PixelsToTwips(*doc, cell.height() + 30), 20);
    EXPECT_EQ(rows[1]->Format.Height, 0);
    EXPECT_NEAR(CellRect(0, 1).height(), cell.height() + 30, 2);
    // The row below moved down with it.
    EXPECT_NEAR(CellRect(1, 1).top(), cell.top() + cell.height() + 30, 2);
    std::unique_ptr<TDoc> read = SavedAndRead("saved.rtf", 0);
    const std::vector<TTableRow*> readRows = TableRows(*read);
    ASSERT_EQ(readRows.size(), 2u);
    EXPECT_EQ(readRows[0]->Format.Height, rows[0]->Format.Height);
    Undo(*doc);
    EXPECT_EQ(rows[0]->Format.Height, 0);
    EXPECT_EQ(CellRect(0, 1), cell);
}

// The handles show once the pointer is over the table: the move handle above its top-left corner
// shifts the whole table sideways, the size handle below its bottom-right corner widens every column
// in proportion; each one step.
TEST_F(TableMouseTest, TheHandlesMoveAndWidenTheTable)
{
    const QRect first = CellRect(0, 0), last = CellRect(1, 2);
    Hover(first.center());
    const TTableBox* table = GetTableBox(FindCell(*PageAt(*doc, 0), rows[0], 0));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(DocPaintState(*doc).HoveredTablePar, table->FirstPar);

    // The move handle: a square just outside the table's top-left corner.
    const QPoint move = first.topLeft() - QPoint(7, 7);
    Hover(move);
    EXPECT_EQ(form->View().cursor().shape(), Qt::SizeAllCursor);
    Drag(move, QPoint(30, 0));
    for (TTableRow* row : rows)
        EXPECT_EQ(Edges(row->Format),
            (std::vector<int32_t> { Twips(30), 2880 + Twips(30), 5760 + Twips(30), 8640 + Twips(30) }));
    EXPECT_NEAR(CellRect(0, 0).left(), first.left() + 30, 2);
    Undo(*doc);
    EXPECT_EQ(CellRect(0, 0), first);

    // The size handle: just outside the bottom-right corner.
    Hover(last.center());
    const QPoint size = last.bottomRight() + QPoint(4, 4);
    Hover(size);
    EXPECT_EQ(form->View().cursor().shape(), Qt::SizeFDiagCursor);
    Drag(size, QPoint(-60, 0));
    const int32_t width = 8640 - Twips(60);
    for (TTableRow* row : rows) {
        const std::vector<int32_t> edges = Edges(row->Format);
        EXPECT_NEAR(edges[1], width / 3, 3);
        EXPECT_NEAR(edges[2], width * 2 / 3, 3);
        EXPECT_NEAR(edges[3], width, 3);
    }
    Undo(*doc);
    for (TTableRow* row : rows)
        EXPECT_EQ(Edges(row->Format), (std::vector<int32_t> { 0, 2880, 5760, 8640 }));
}

// Without Alt a dragged border goes to the ruler's grid (sixteenths of an inch here) or to another
// column's edge near it; with whole cells of one row selected only that row's edge moves.
TEST_F(TableMouseTest, BordersGoToTheGridAndASelectionOfCellsKeepsTheDragToItsRows)
{
    const TMeasureUnit unit = CurrentMeasureUnit();
    SetCurrentMeasureUnit(TMeasureUnit::Inch);
    ASSERT_DOUBLE_EQ(RulerGridStep(1), 90.0);
    const QRect cell = CellRect(0, 0);
    const QPoint border(cell.left() + cell.width(), cell.center().y());
    Drag(border, QPoint(40, 0), {}, true);
    const int32_t exact = 2880 + Twips(40);
    for (TTableRow* row : rows) {
        const int32_t edge = Edges(row->Format)[1];
        EXPECT_EQ(edge % 90, 0) << edge;
        EXPECT_LE(std::abs(edge - exact), 45) << edge;
    }
    Undo(*doc);

    // A border let go near the start goes back to it: nothing changes, nothing to undo.
    const int32_t undoable = UndoHistoryCount(*doc);
    Drag(border, QPoint(2, 0), {}, true);
    EXPECT_EQ(Edges(rows[0]->Format), (std::vector<int32_t> { 0, 2880, 5760, 8640 }));
    EXPECT_EQ(UndoHistoryCount(*doc), undoable);

    // The bottom border: the row's height on the grid.
    const QRect b1 = CellRect(0, 1);
    Drag(QPoint(b1.center().x(), b1.top() + b1.height()), QPoint(0, 31), {}, true);
    EXPECT_GT(rows[0]->Format.Height, 0);
    EXPECT_EQ(rows[0]->Format.Height % 90, 0) << rows[0]->Format.Height;
    Undo(*doc);

    // A1 and B1 selected: the first row's border moves, the second row keeps its edges.
    SetSelection(*doc, 1, 0, 2, doc->ParAt(2)->CharCount, ssReplace);
    Settle();
    Drag(border, QPoint(40, 0));
    EXPECT_NEAR(Edges(rows[0]->Format)[1], exact, 2);
    EXPECT_EQ(Edges(rows[1]->Format), (std::vector<int32_t> { 0, 2880, 5760, 8640 }));
    Undo(*doc);
    // Text inside one cell is no selection of cells: both rows move.
    SetSelection(*doc, 1, 0, 1, 1, ssReplace);
    Settle();
    Drag(border, QPoint(40, 0));
    EXPECT_NEAR(Edges(rows[1]->Format)[1], exact, 2);
    Undo(*doc);
    SetCurrentMeasureUnit(unit);
}

// What the pointer shows over a table's parts: the cell strip and the column strip select cells and
// columns (their own arrows), text the I-beam, and away from any border the text cursor again.
TEST_F(TableMouseTest, ThePointerShowsWhatAPressOnATablePartWouldDo)
{
    const QRect cell = CellRect(0, 1);
    Hover(cell.center());
    EXPECT_EQ(form->View().cursor().shape(), Qt::IBeamCursor);
    Hover(QPoint(cell.left() + 4, cell.center().y()));
    const QCursor cellStrip = form->View().cursor();
    EXPECT_EQ(cellStrip.shape(), Qt::BitmapCursor);
    Hover(QPoint(cell.center().x(), cell.top() + 4));
    const QCursor columnStrip = form->View().cursor();
    EXPECT_EQ(columnStrip.shape(), Qt::BitmapCursor);
    EXPECT_NE(cellStrip.hotSpot(), columnStrip.hotSpot());
    Hover(QPoint(cell.right() - 1, cell.center().y()));
    EXPECT_EQ(form->View().cursor().shape(), Qt::SplitHCursor);
    // Far from the table its handles go.
    Hover(QPoint(form->DocAreaWidth() / 2, form->DocAreaHeight() - 5));
    EXPECT_EQ(DocPaintState(*doc).HoveredTablePar, -1);
}

} // namespace
} // namespace vel
