#include "PaintFixture.h"

#include "document/fields/Field.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/decorations/PaintOutput.h"
#include "document/paint/pages/PageMarks.h"
#include "document/paint/view/PaintState.h"
#include "document/sections/Section.h"
#include "document/services/DocWindow.h"
#include "document/tables/TableRow.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::PaintTest;

// What the page painter adds around the boxes: repeated heading rows, table handles, headers laid
// out for each page, and the window's system caret kept in step with the caret.
class PagePaintTest : public PaintTest {
protected:
    // A one-column table of `rows` rows after a paragraph "intro"; the first `heading` rows repeat.
    void Table(int rows, int heading)
    {
        TPar& intro = Add(u"intro");
        End(intro);
        for (int r = 0; r < rows; ++r) {
            TPar& cell = Add(r < heading ? u"Head" : u"row" + std::u16string(1, char16_t(u'a' + r % 26)));
            cell.Format.Set(ppInTable, 1);
            cell.AppendCode(pcCellEnd, 0);
            auto record = std::make_unique<TTableRow>();
            InitNewRowFormat(record->Format, 1);
            record->Format.Cells[0].Right = 2400;
            record->Format.HeaderRow = r < heading ? 1 : 0;
            TTableRow* row = doc->AddRow(std::move(record));
            TPar& end = Add(u"");
            end.Format.Set(ppInTable, 1);
            end.AppendCode(pcRowEnd, row->Handle());
        }
        TPar& after = Add(u"after");
        End(after);
        Layout();
    }
    TTableBox* TableOn(int32_t page)
    {
        TPage* p = PageAt(*doc, page);
        if (!p)
            return nullptr;
        auto boxes = TableBoxesOf(*p, 1);
        return boxes.empty() ? nullptr : boxes.front();
    }
    static std::string Rect(const TRect& r) { return TRecordingCanvas::RectText(r); }
};

TEST_F(PagePaintTest, HeadingRowsAreRepeatedOnTheNextPageWhileTheirBoxesStayOnTheFirst)
{
    Table(14, 1);
    TTableBox* first = TableOn(0);
    TTableBox* second = TableOn(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr) << "the table must continue on page 2";
    ASSERT_EQ(second->HeadingRows, 1);
    const size_t childrenBefore = second->Children.size();
    std::vector<TBox*> firstChildren = first->Children;

    const auto lines = PaintPage(1);
    int heads = 0;
    int32_t headY = -1;
    for (const auto& t : With(lines, "TextOut")) {
        if (t.find("\"Head") == std::string::npos)
            continue;
        ++heads;
        std::sscanf(t.c_str(), "TextOut %*d,%d", &headY);
    }
    EXPECT_EQ(heads, 1) << testing::PrintToString(With(lines, "TextOut"));
    // The heading stands at the top of page 2's table box, above its first own row.
    const TPoint origin = PointToPagePixels(*second, { 0, 0 });
    int32_t firstOwnY = 0x7FFFFFFF;
    for (const auto& t : With(lines, "TextOut"))
        if (t.find("\"row") != std::string::npos) {
            int32_t y = 0;
            std::sscanf(t.c_str(), "TextOut %*d,%d", &y);
            firstOwnY = std::min(firstOwnY, y);
        }
    EXPECT_GE(headY, origin.y);
    EXPECT_LT(headY, firstOwnY);
    // Lent and given back: both boxes look as before.
    EXPECT_EQ(second->Children.size(), childrenBefore);
    EXPECT_EQ(first->Children, firstChildren);
    for (TBox* cell : first->Children)
        EXPECT_EQ(cell->Page(), PageAt(*doc, 0));
}

TEST_F(PagePaintTest, TheTableUnderTheMouseShowsItsMoveAndSizeHandles)
{
    Table(3, 0);
    TTableBox* table = TableOn(0);
    ASSERT_NE(table, nullptr);
    const std::string red = Colour(ContrastPaletteColor(0x0000FF));
    const TPoint o = PointToPagePixels(*table, { 0, 0 });
    const std::string move = "FrameRect " + Rect(table->MoveHandle.Offset(o.x, o.y)) + " " + red;
    const std::string size = "FrameRect " + Rect(table->SizeHandle.Offset(o.x, o.y)) + " " + red;
    EXPECT_TRUE(With(PaintPage(), move).empty());

    DocPaintState(*doc).HoveredTablePar = 1;
    const auto lines = PaintPage();
    EXPECT_EQ(With(lines, move).size(), 1u) << testing::PrintToString(With(lines, "FrameRect"));
    EXPECT_EQ(With(lines, size).size(), 1u);
    // The move handle is a square of the handle size just outside the table's top-left corner.
    EXPECT_EQ(table->MoveHandle.Width(), kTableHandleSize);
    EXPECT_EQ(table->MoveHandle.right, table->TablePixelRect.left);

    // Dragging a column border ticks every cell boundary above the table.
    DocPaintState(*doc).TableDragActive = true;
    DocPaintState(*doc).TableDragColumns = true;
    const auto drag = PaintPage();
    const int32_t edge = o.x + table->TablePixelRect.right;
    int ticks = 0;
    for (const auto& f : With(drag, "FillRect"))
        ticks += f.rfind("FillRect " + std::to_string(edge - 2) + ",", 0) == 0
            || f.rfind("FillRect " + std::to_string(edge + 1) + ",", 0) == 0;
    EXPECT_EQ(ticks, 2);
    DocPaintState(*doc).TableDragActive = false;
    DocPaintState(*doc).HoveredTablePar = -1;
}

TEST_F(PagePaintTest, AHeaderIsLaidOutForEachPageItIsPaintedOnAndReleasedAfter)
{
    for (int i = 0; i < 30; ++i) {
        TPar& p = Add(u"line");
        End(p);
    }
    TPar& header = Add(u"Top", stHeadersFooters);
    End(header);
    const int32_t h = doc->FirstParOfStory(stHeadersFooters);
    Layout();
    auto mark = std::make_unique<TField>(uint8_t(mkHeaderFooter));
    mark->Range = { { h, 0, 0, 0 }, { h, doc->ParAt(h)->CharCount, 0, 0 } };
    doc->Sections.front()->Header = doc->AddMark(std::move(mark));
    Paginate(*doc, 0, 0x7FFFFFFF);
    ASSERT_GE(PageCount(*doc), 2);
    for (int32_t page = 0; page < 2; ++page) {
        TPage* p = PageAt(*doc, page);
        ASSERT_NE(p->HeaderArea, nullptr);
        EXPECT_TRUE(p->HeaderArea->Children.empty()); // only the rectangle is kept
        int tops = 0;
        for (const auto& t : With(PaintPage(page), "TextOut"))
            tops += t.find("\"Top\"") != std::string::npos;
        EXPECT_EQ(tops, 1) << "page " << page;
        EXPECT_TRUE(p->HeaderArea->Children.empty());
    }
}

TEST_F(PagePaintTest, MovingTheCaretRemakesAndPlacesTheWindowsSystemCaret)
{
    TPar& par = Add(u"abcdef");
    End(par);
    Layout();
    auto* window = dynamic_cast<THeadlessDocWindow*>(doc->Form.get());
    ASSERT_NE(window, nullptr);
    window->caretCalls.clear();
    SetCaret(*doc, 0, 3, 0, 0);
    const TCaretState& s = DocCaretState(*doc);
    ASSERT_EQ(window->caretCalls.size(), 5u) << testing::PrintToString(window->caretCalls);
    EXPECT_EQ(window->caretCalls[0], "hide");
    EXPECT_EQ(window->caretCalls[1], "destroy");
    EXPECT_EQ(window->caretCalls[2],
        "create " + std::to_string(s.Shape.CaretWidth) + "x" + std::to_string(s.Shape.CaretHeight));
    EXPECT_EQ(window->caretCalls[3],
        "pos " + std::to_string(s.X - doc->ScrollPos[0]) + "," + std::to_string(s.Y - doc->ScrollPos[1]));
    EXPECT_EQ(window->caretCalls[4], "show");
    EXPECT_GT(s.Shape.CaretHeight, 0);

    // A window without the focus owns no system caret.
    window->focused = false;
    window->caretCalls.clear();
    SetCaret(*doc, 0, 1, 0, 0);
    EXPECT_TRUE(window->caretCalls.empty()) << testing::PrintToString(window->caretCalls);
}

} // namespace
} // namespace vel
