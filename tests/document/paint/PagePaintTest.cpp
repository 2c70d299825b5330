/*
 * Builds small documents, lays them out and checks the calls recorded while a page is painted,
 * with expected positions derived from the layout boxes. The table helpers make a table and then
 * find its starting and continuing boxes, so that a test can compare both before and after
 * painting. Content borrowed for one paint, such as a heading row or a header's lines, must leave
 * the page's boxes as they were. Hover, drag and header-editing settings are put on the document
 * by hand before the paint that reads them. The caret test checks the calls made on a headless
 * window instead.
 */
#include "PaintFixture.h"

#include "document/fields/Field.h"
#include "document/interfaces/DocWindow.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/ViewUnits.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/decorations/PaintOutput.h"
#include "document/paint/pages/PageMarks.h"
#include "document/paint/view/PaintState.h"
#include "document/pictures/Shape.h"
#include "document/tables/TableRow.h"
#include "platform/Memory.h"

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
        build->Par(u"intro");
        for (int r = 0; r < rows; ++r) {
            // The text tells the rows apart: Table(14, 1) gives "Head", then "rowb" for r = 1 up
            // to "rown" for r = 13. The modulo keeps the letter between a and z for longer tables.
            build->Cell(r < heading ? u"Head" : u"row" + std::u16string(1, char16_t(u'a' + r % 26)));
            build->RowEnd(1, 2400)->Format.HeaderRow = r < heading ? 1 : 0;
        }
        build->Par(u"after");
        Layout();
    }
    // The table box that starts the table (holding rows) and the first one that continues it, with
    // their pages.
    TTableBox* StartTable(int32_t* page = nullptr)
    {
        // Pages are searched in order, so the box on the lowest page wins. "intro" is paragraph 0,
        // which makes paragraph 1 the start of the table, the number passed to TableBoxesOf. When
        // nothing is found the caller's page number is left alone, hence the -1 the tests start
        // with.
        for (int32_t i = 0; i < PageCount(*doc); ++i)
            for (TTableBox* t : TableBoxesOf(*PageAt(*doc, i), 1))
                if ((t->Flags & bfTableStart) && !t->Children.empty()) {
                    if (page)
                        *page = i;
                    return t;
                }
        return nullptr;
    }
    TTableBox* ContinuedTable(int32_t* page = nullptr)
    {
        // A table box without the start flag continues a table from an earlier page. With the
        // pages taken in order, this finds the first continuation even if the table runs over more
        // pages.
        for (int32_t i = 0; i < PageCount(*doc); ++i)
            for (TTableBox* t : TableBoxesOf(*PageAt(*doc, i), 1))
                if (!(t->Flags & bfTableStart)) {
                    if (page)
                        *page = i;
                    return t;
                }
        return nullptr;
    }
    static std::string Rect(const TRect& r) { return TRecordingCanvas::RectText(r); }
};

TEST_F(PagePaintTest, HeadingRowsAreRepeatedOnTheNextPageWhileTheirBoxesStayOnTheFirst)
{
    // The body is 3840 - 2 * 720 = 2400 twips high, which is 160 pixels or ten lines of 16.
    // "intro" and 14 rows cannot fit, so the table has to split.
    Table(14, 1);
    int32_t startPage = -1, nextPage = -1;
    TTableBox* first = StartTable(&startPage);
    TTableBox* second = ContinuedTable(&nextPage);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr) << "the table must continue on another page";
    ASSERT_GT(nextPage, startPage);
    ASSERT_EQ(second->HeadingRows, 1);
    // Both child lists are noted before the paint. Comparing them afterwards shows whether the
    // heading cells were moved into the continued box or taken from the first.
    const size_t childrenBefore = second->Children.size();
    const std::vector<TBox*> firstChildren = first->Children.Pointers();
    for (TBox* child : second->Children)
        ASSERT_GT(static_cast<TCellBox*>(child)->RowRange.End.Par, second->HeadingEnd)
            << "the continued box holds no heading row of its own";

    const auto lines = PaintPage(nextPage);
    int heads = 0;
    int32_t headY = -1;
    for (const auto& t : With(lines, "TextOut")) {
        if (t.find("\"Head") == std::string::npos)
            continue;
        ++heads;
        // The x position is read and dropped, and y is kept. The count checked below makes sure
        // that headY comes from a single heading run.
        std::sscanf(t.c_str(), "TextOut %*d,%d", &headY);
    }
    EXPECT_EQ(heads, 1) << testing::PrintToString(With(lines, "TextOut"));
    // The heading stands at the top of the continued table box, above its first own row.
    const TPoint origin = PointToPagePixels(*second, { 0, 0 });
    // Starts at the largest int32_t, so the first row found replaces it and the minimum ends up as
    // the topmost row of this page.
    int32_t firstOwnY = 0x7FFFFFFF;
    for (const auto& t : With(lines, "TextOut"))
        if (t.find("\"row") != std::string::npos) {
            int32_t y = 0;
            std::sscanf(t.c_str(), "TextOut %*d,%d", &y);
            firstOwnY = std::min(firstOwnY, y);
        }
    EXPECT_GE(headY, origin.y);
    EXPECT_LT(headY, firstOwnY);
    // Painted with the continued box, kept by the first: both boxes look as before.
    EXPECT_EQ(second->Children.size(), childrenBefore);
    EXPECT_EQ(first->Children.Pointers(), firstChildren);
    // The cells must also still name the starting page as their own, since painting them on the
    // next page must not leave them attached to it.
    for (TBox* cell : first->Children)
        EXPECT_EQ(cell->Page(), PageAt(*doc, startPage));
}

TEST_F(PagePaintTest, AShapeAnchoredInARepeatedHeadingRowIsDrawnWithItOnTheNextPage)
{
    Table(14, 1);
    // A floating picture anchored in the heading cell, in front of the text.
    TPar& head = *doc->ParAt(1);
    // The anchor has to stand before the text "Head". The cell's content is therefore copied
    // aside, the paragraph emptied, the pair of mark codes written, and the old content put back
    // behind them. Layout() recounts the characters, so CharCount need not be corrected here.
    TMemory content;
    content.Append(head.Content.Data(), head.Content.Size());
    head.Content.Clear();
    head.CharCount = 0;
    TField* anchor = doc->AddMark(NewMark(mkShapeAnchor));
    head.AppendCode(pcMarkStart, anchor->Handle());
    head.AppendCode(pcMarkEnd, anchor->Handle());
    head.Content.Append(content.Data(), content.Size());
    auto shape = std::make_unique<TShape>(doc.get());
    shape->Props.NaturalWidth = shape->Props.NaturalHeight = 300;
    shape->Props.WrapKind = 3;
    shape->Props.SetProp(spFillColor, 0x00C000);
    // The shape is tied to the heading paragraph, which is what makes it part of the repeated row.
    // Its rectangle is 300 twips square, 20 pixels at 15 twips per pixel, matching the natural
    // size above.
    shape->AnchorPar = &head;
    shape->PageRect = { 4200, 800, 4500, 1100 };
    // Ownership passes to the document here, so the test goes on with the plain pointer that
    // AddShape returns.
    TShape* picture = doc->AddShape(std::move(shape));
    ASSERT_TRUE(picture->SetSolidColorPicture());
    Layout();
    int32_t startPage = -1, nextPage = -1;
    TTableBox* first = StartTable(&startPage);
    TTableBox* second = ContinuedTable(&nextPage);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Placed on the table's first page as the flow places floating shapes (in page coordinates).
    if (!PageAt(*doc, startPage)->HasShape(picture)) {
        picture->Rect = picture->PageRect;
        PageAt(*doc, startPage)->Shapes.push_back({ picture, nullptr });
    }
    // The next page must not hold the shape beforehand, or the bitmap found there would not prove
    // that it came with the heading row.
    ASSERT_FALSE(PageAt(*doc, nextPage)->HasShape(picture));
    // The shape keeps its place relative to the table box. If it lies 30 pixels below the origin
    // of the first box, it is expected 30 pixels below the origin of the second, so the difference
    // of the two origins is added to its pixel rectangle.
    const TPoint from = PointToPagePixels(*first, { 0, 0 });
    const TPoint to = PointToPagePixels(*second, { 0, 0 });
    const TRect onFirst = TwipsRectToPixels(*doc, picture->Rect);
    const TRect expected = onFirst.Offset(to.x - from.x, to.y - from.y);
    const auto bitmaps = With(PaintPage(nextPage), "DrawBitmap");
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_NE(bitmaps[0].find("-> " + Rect(expected)), std::string::npos)
        << bitmaps[0] << " " << Rect(expected);
    // Borrowed for the paint only.
    EXPECT_FALSE(PageAt(*doc, nextPage)->HasShape(picture));
    // The rectangle must be back at its first-page place after the paint, otherwise the first page
    // would draw the shape at the shifted position.
    EXPECT_EQ(TwipsRectToPixels(*doc, picture->Rect), onFirst);
}

TEST_F(PagePaintTest, TheTableUnderTheMouseShowsItsMoveAndSizeHandles)
{
    Table(3, 0);
    int32_t page = -1;
    TTableBox* table = StartTable(&page);
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->Flags & bfTableEnd) << "three rows fit on one page";
    // Colours are held with red in the low byte, so 0x0000FF is red. The contrast lookup is
    // applied here too, to expect the colour as it is drawn.
    const std::string red = Colour(ContrastPaletteColor(0x0000FF));
    const TPoint o = PointToPagePixels(*table, { 0, 0 });
    // Handle rectangles are kept relative to the table box, so they are moved by its page origin
    // before they are compared with the recorded frames.
    const std::string move = "FrameRect " + Rect(table->MoveHandle.Offset(o.x, o.y)) + " " + red;
    const std::string size = "FrameRect " + Rect(table->SizeHandle.Offset(o.x, o.y)) + " " + red;
    // Nothing is hovered yet, so this paint must lack the handle. It shows that the frames found
    // below come from the hover state.
    EXPECT_TRUE(With(PaintPage(page), move).empty());

    DocPaintState(*doc).HoveredTablePar = 1;
    const auto lines = PaintPage(page);
    EXPECT_EQ(With(lines, move).size(), 1u) << testing::PrintToString(With(lines, "FrameRect"));
    EXPECT_EQ(With(lines, size).size(), 1u);
    // The move handle is a square of the handle size just outside the table's top-left corner.
    EXPECT_EQ(table->MoveHandle.Width(), kTableHandleSize);
    EXPECT_EQ(table->MoveHandle.right, table->TablePixelRect.left);

    // Dragging a column border ticks every cell boundary above the table.
    DocPaintState(*doc).TableDragActive = true;
    DocPaintState(*doc).TableDragColumns = true;
    const auto drag = PaintPage(page);
    // The right edge of the table is a cell boundary, and its tick is made of two fills around it.
    // With the edge at 200 they start at 198 and 201. The comma in the prefix keeps 198 from
    // matching a longer number such as 1980.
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
    // Thirty lines at ten to a page give at least the two pages that are painted below.
    for (int i = 0; i < 30; ++i) {
        TPar& p = build->Open(u"line");
        build->End(p);
    }
    TPar& header = build->Open(u"Top", stHeadersFooters);
    build->End(header);
    const int32_t h = doc->FirstParOfStory(stHeadersFooters);
    // This first layout recounts the header paragraph, whose CharCount then ends the mark's range.
    // The section gets its header only afterwards, so pagination is run again below.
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
        // The closing quote is part of the search, so only a run that ends in exactly "Top"
        // counts.
        for (const auto& t : With(PaintPage(page), "TextOut"))
            tops += t.find("\"Top\"") != std::string::npos;
        EXPECT_EQ(tops, 1) << "page " << page;
        EXPECT_TRUE(p->HeaderArea->Children.empty());
    }
}

// One case: the two section settings, and the label expected on the first and the second page.
struct LabelCase {
    const char* name;
    bool titlePage;
    bool facingPages;
    const char* page0;
    const char* page1;
};

// Joins the painter fixture with a case parameter, so each case gets a document of its own from
// SetUp().
class HeaderLabels : public PagePaintTest, public ::testing::WithParamInterface<LabelCase> { };

TEST_P(HeaderLabels, NameTheHeaderEachPageShowsWhileHeadersAreEdited)
{
    const LabelCase& c = GetParam();
    for (int i = 0; i < 30; ++i) {
        TPar& p = build->Open(u"line");
        build->End(p);
    }
    TPar& header = build->Open(u"Top", stHeadersFooters);
    build->End(header);
    Layout();
    const int32_t h = doc->FirstParOfStory(stHeadersFooters);
    auto mark = std::make_unique<TField>(uint8_t(mkHeaderFooter));
    mark->Range = { { h, 0, 0, 0 }, { h, doc->ParAt(h)->CharCount, 0, 0 } };
    TSection& section = *doc->Sections.front();
    TField* m = doc->AddMark(std::move(mark));
    // The same mark serves as all three headers, so the label can differ only through the page and
    // the section's settings, not through the header's content.
    section.Header = section.EvenHeader = section.FirstHeader = m;
    section.PageSetup.PageFlag2 = c.titlePage;
    section.PageSetup.FacingPages = c.facingPages;
    // Layout() has already paginated with the old settings. The complete flag is cleared and the
    // pages are dropped from page 0 on, so that Paginate builds them again with the new ones.
    doc->SetFlag(TModeFlag::PaginationComplete, false);
    TruncatePages(*doc, 0);
    Paginate(*doc, 0, 0x7FFFFFFF);
    ASSERT_GE(PageCount(*doc), 2);
    doc->EditedHeaderFooter = m;
    // Page 0 is named as the edited page, yet the label is expected on page 1 as well.
    doc->EditedHeaderFooterPage = 0;
    // Returns everything from the first quote to the end of the recorded line, so the comparison
    // also requires that nothing follows the label. A page without a label gives an empty string,
    // which matches no case.
    auto labelOf = [&](int32_t page) {
        for (const auto& t : With(PaintPage(page), "TextOut"))
            if (t.find("Header\"") != std::string::npos)
                return t.substr(t.find('"'));
        return std::string();
    };
    EXPECT_EQ(labelOf(0), std::string("\"") + c.page0 + "\"");
    EXPECT_EQ(labelOf(1), std::string("\"") + c.page1 + "\"");
    doc->EditedHeaderFooter = nullptr;
}

// Page index 0 is the first page and so an odd one; index 1 is even. The case name becomes the
// last part of the test name.
INSTANTIATE_TEST_SUITE_P(Cases, HeaderLabels,
    ::testing::Values(LabelCase { "Plain", false, false, "Header", "Header" },
        LabelCase { "DifferentFirstPage", true, false, "First Page Header", "Header" },
        LabelCase { "OddAndEven", false, true, "Odd Page Header", "Even Page Header" },
        // The first page of a section with a title page shows its first-page header, odd or not.
        LabelCase { "Both", true, true, "First Page Header", "Even Page Header" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PagePaintTest, MovingTheCaretRemakesAndPlacesTheWindowsSystemCaret)
{
    TPar& par = build->Open(u"abcdef");
    build->End(par);
    Layout();
    auto* window = dynamic_cast<THeadlessDocWindow*>(doc->Form.get());
    ASSERT_NE(window, nullptr);
    // Drops the calls made while the document was being set up, so that the list holds those of
    // the next SetCaret alone.
    window->caretCalls.clear();
    SetCaret(*doc, 0, 3, 0, 0);
    const TCaretState& s = DocCaretState(*doc);
    // The order matters: the old caret is hidden and destroyed before one of the new size is
    // created, and the new one is placed before it is shown, so it does not appear at a stale
    // position.
    ASSERT_EQ(window->caretCalls.size(), 5u) << testing::PrintToString(window->caretCalls);
    EXPECT_EQ(window->caretCalls[0], "hide");
    EXPECT_EQ(window->caretCalls[1], "destroy");
    EXPECT_EQ(window->caretCalls[2],
        "create " + std::to_string(s.Shape.CaretWidth) + "x" + std::to_string(s.Shape.CaretHeight));
    // The caret state is in document pixels, while the window wants its own, so the scroll offsets
    // are subtracted: X = 500 scrolled by 120 gives 380.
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
