/*
 * Works out where the editing marks of a laid-out page go and draws them: selection frames with
 * handles, the anchor icon and the handles of a table. Places are found in page pixels, and the
 * page's device position x, y is added just before drawing. ShapesOfPage builds the kind of list
 * PaintSelectedShapeFrames takes, so a shape borrowed from a table's first page can be framed
 * where it is repeated. The table functions walk the box tree and recognise the pieces of one
 * table by FirstPar, with bfTableStart and bfTableEnd telling its first and last piece.
 */
#include "document/paint/pages/PageMarks.h"

#include "document/layout/boxes/AnchorIcon.h"
#include "document/layout/flow/ShapePlacement.h"
#include "document/layout/pageview/PageView.h"

#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/LineBreaker.h"
#include "document/layout/view/ViewUnits.h"
#include "document/model/Par.h"
#include "document/paint/decorations/PaintOutput.h"
#include "document/paint/lines/LinePainter.h"
#include "document/paint/view/PaintState.h"
#include "document/pictures/Shape.h"
#include "document/tables/TableRow.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <array>

namespace vel {

namespace {

bool IsSelected(const TDoc& doc, const TShape* shape)
{
    // The selection holds handles, not pointers, so the shape is looked up by its handle. A null
    // shape counts as not selected.
    return shape
        && std::find(doc.SelectedShapes.begin(), doc.SelectedShapes.end(), shape->Handle())
        != doc.SelectedShapes.end();
}

// Marks of the selection are drawn on the page being edited only while a header or footer is edited.
bool OnEditedPage(const TDoc& doc, const TPage& page)
{
    return !doc.EditedHeaderFooter || doc.EditedHeaderFooterPage == page.PageIndex;
}

// The walk goes on below a matching table and lists a parent before its children, which gives tree
// order. FindTableStart, in contrast, stops at the first table on each branch.
void CollectTables(TBox& box, int32_t firstPar, std::vector<TTableBox*>& out)
{
    if (box.Kind == bkTable && static_cast<TTableBox&>(box).FirstPar == firstPar)
        out.push_back(static_cast<TTableBox*>(&box));
    for (TBox* child : box.Children)
        CollectTables(*child, firstPar, out);
}

} // namespace

TRect ShapePagePixelRect(const TPage& page, size_t i)
{
    const TDoc& doc = *page.Doc;
    // ShapeRects runs parallel to Shapes and is in twips; its entry wins over the shape's own
    // rectangle.
    if (i < page.ShapeRects.size())
        return TwipsRectToPixels(doc, page.ShapeRects[i]);
    // An index past the list or an entry without a shape gives an empty rectangle, not an error.
    if (i >= page.Shapes.size() || !page.Shapes[i].Shape)
        return {};
    const TPlacedShape& placed = page.Shapes[i];
    TRect twips = placed.Shape->Rect;
    // The rectangle of a shape placed in a box is relative to that box. Its corner is carried up
    // to the page and the whole rectangle moved by the difference: if the box lies 1440 twips from
    // the page's left edge, a left of 100 becomes 1540 and the right edge moves by 1440 too.
    if (placed.Box) {
        const TPoint at = OffsetToAncestorTwips(*placed.Box, { twips.left, twips.top }, &page);
        twips = twips.Offset(at.x - twips.left, at.y - twips.top);
    }
    return TwipsRectToPixels(doc, twips);
}

namespace {

// Finds the first box, in tree order, that starts the given table. A table box ends the descent
// whether it matches or not, so tables nested inside other tables are not found.
TTableBox* FindTableStart(TBox& box, int32_t firstPar)
{
    if (box.Kind == bkTable) {
        auto& table = static_cast<TTableBox&>(box);
        return table.FirstPar == firstPar && (table.Flags & bfTableStart) ? &table : nullptr;
    }
    for (TBox* child : box.Children)
        if (TTableBox* found = FindTableStart(*child, firstPar))
            return found;
    return nullptr;
}

void CollectContinuedTables(TBox& box, std::vector<TTableBox*>& out)
{
    if (box.Kind == bkTable) {
        auto& table = static_cast<TTableBox&>(box);
        // Only a piece that continues a table and has heading rows can show repeated shapes.
        // Tables nested inside a table are not looked at.
        if (!(table.Flags & bfTableStart) && table.HeadingRows > 0 && table.HeadingEnd >= 0)
            out.push_back(&table);
        return;
    }
    for (TBox* child : box.Children)
        CollectContinuedTables(*child, out);
}

} // namespace

TTableBox* FirstTableBoxOf(const TTableBox& table)
{
    const TPage* page = table.Page();
    if (!page)
        return nullptr;
    // The search starts on the box's own page, so a table that begins there is found at once, and
    // then goes back page by page to page 0. The nearest starting box wins, which may be the given
    // box itself.
    for (int32_t i = page->PageIndex; i >= 0; --i)
        if (TPage* p = PageAt(*table.Doc, i))
            if (TTableBox* start = FindTableStart(*p, table.FirstPar))
                return start;
    return nullptr;
}

std::vector<TPageShape> ShapesOfPage(TPage& page)
{
    std::vector<TPageShape> out;
    for (size_t i = 0; i < page.Shapes.size(); ++i)
        if (page.Shapes[i].Shape)
            out.push_back({ page.Shapes[i].Shape, ShapePagePixelRect(page, i) });
    // Pages do not all carry the repeated-heading flag, so the page's tables are asked.
    std::vector<TTableBox*> continued;
    // The second source of shapes: each continued table leads back to its starting box, whose page
    // holds the shapes anchored in the heading rows.
    CollectContinuedTables(page, continued);
    for (TTableBox* table : continued) {
        TTableBox* start = FirstTableBoxOf(*table);
        TPage* startPage = start ? start->Page() : nullptr;
        // When the table starts on this same page its shapes are already in the list from the loop
        // above; borrowing them would list them twice.
        if (!startPage || startPage == &page)
            continue;
        // The top-left corners of the two table boxes, each in the pixels of its own page. Their
        // difference carries a shape from the first page to this one.
        const TPoint from = PointToPagePixels(*start, { 0, 0 });
        const TPoint to = PointToPagePixels(*table, { 0, 0 });
        for (size_t i = 0; i < startPage->Shapes.size(); ++i) {
            TShape* shape = startPage->Shapes[i].Shape;
            // A missing shape or anchor gives -1, which lies below any real paragraph index, so
            // the range test drops the entry before the shape is used. HeadingEnd itself still
            // belongs to the headings.
            const int32_t anchor = shape && shape->AnchorPar ? shape->AnchorPar->GetIndex() : -1;
            if (anchor < start->FirstPar || anchor > start->HeadingEnd)
                continue;
            TRect r = ShapePagePixelRect(*startPage, i);
            // Placed relative to its paragraph or line (the default), the shape goes with the row.
            const int32_t relative = shape->Props.HasProp(spPosRelV) ? shape->Props.GetProp(spPosRelV) : 2;
            // With the first box at y 600 and this one at y 100, the shape moves up by 500 pixels.
            // Any other setting leaves it at the same place on the page as on the first page.
            if (relative == 2 || relative == 3)
                r = r.Offset(to.x - from.x, to.y - from.y);
            out.push_back({ shape, r });
        }
    }
    return out;
}

void PaintSelectedShapeFrames(
    TPage& page, const std::vector<TPageShape>& shapes, TCanvas& canvas, int32_t x, int32_t y)
{
    TDoc& doc = *page.Doc;
    if (doc.SelectedShapes.empty() || !OnEditedPage(doc, page))
        return;
    const TColor selection = PaletteColor(1);
    const TColor paper = PaletteColor(3);
    for (const TPageShape& s : shapes) {
        if (!IsSelected(doc, s.Shape))
            continue;
        // Everything below, the wrap outline and the handles included, is derived from this device
        // rectangle, so x and y are added only once.
        const TRect r = s.PixelRect.Offset(x, y);
        canvas.FrameRect(r, TBrush::Solid(selection));
        // A picture that text wraps tightly around shows the outline the text keeps clear of.
        const std::vector<TPoint> outline = GetWrapPolygonPixels(*s.Shape, r);
        // Fewer than three points enclose no area, so no outline is drawn. The canvas belongs to
        // the caller, so its pen is put back afterwards.
        if (outline.size() > 2) {
            const TPen saved = canvas.Pen();
            canvas.SelectPen(TPen::Solid(selection));
            canvas.Polyline(outline);
            canvas.SelectPen(saved);
        }
        std::array<TRect, 8> handles;
        // Bit h of the mask tells whether handle h is offered: a mask of 5 draws handles 0 and 2
        // and skips the rest.
        const uint32_t shown = s.Shape->GetHandleRects(r, handles);
        for (int h = 0; h < 8; ++h) {
            if (!(shown & (1u << h)))
                continue;
            // The fill must come before the frame, or it would cover the frame's lines.
            canvas.FillRect(handles[size_t(h)], paper);
            canvas.FrameRect(handles[size_t(h)], TBrush::Solid(selection));
        }
    }
}

bool AnchorIconOfPage(TPage& page, TRect& icon)
{
    // This call has to come first, because it decides whether an icon shows and the rectangle read
    // below is the one layout keeps for it. On false, icon is left as the caller passed it.
    if (!PlaceShapeAnchorIcon(page))
        return false;
    // Layout keeps the icon in view pixels; painting wants it relative to the page.
    icon = DocLayout(*page.Doc).AnchorIconRect.Offset(-page.PixelRect.left, -page.PixelRect.top);
    return true;
}

std::vector<TRect> AnchorMarkRects(const TRect& icon)
{
    // Strokes of one seventh of the width: a ring on top, the shank, the stock across under the
    // ring, and the arms curving up at both ends of the crown.
    const int32_t u = std::max(1, icon.Width() / 7);
    // For an icon 14 pixels wide u is 2, cx is 7 from the left and l is 6, so the shank covers
    // pixels 6 and 7 and the ring's top pixels 5 to 8.
    const int32_t cx = icon.left + icon.Width() / 2;
    const int32_t l = cx - u / 2;
    std::vector<TRect> r;
    r.push_back({ cx - u, icon.top, cx + u, icon.top + u }); // ring top
    // u / 2 + (u + 1) / 2 equals u for odd and even u alike, so each side of the ring is exactly
    // one stroke wide.
    r.push_back({ cx - u - u / 2 - (u + 1) / 2, icon.top + u, cx - u, icon.top + 2 * u }); // ring left
    r.push_back({ cx + u, icon.top + u, cx + u + u / 2 + (u + 1) / 2, icon.top + 2 * u }); // ring right
    r.push_back({ l, icon.top + 2 * u, l + u, icon.bottom - u }); // shank
    r.push_back({ icon.left + u, icon.top + 3 * u, icon.right - u, icon.top + 4 * u }); // stock
    // The crown begins where the shank and the arms end. Strokes are inverted one at a time, and a
    // pixel covered twice would turn back to what it was.
    r.push_back({ icon.left + u, icon.bottom - u, icon.right - u, icon.bottom }); // crown
    r.push_back({ icon.left, icon.bottom - 3 * u, icon.left + u, icon.bottom - u }); // left arm
    r.push_back({ icon.right - u, icon.bottom - 3 * u, icon.right, icon.bottom - u }); // right arm
    // The stroke is never thinner than one pixel, so in a very small icon parts can fall outside
    // it. Cutting them to the icon and dropping the empty ones keeps the mark within its
    // rectangle.
    for (TRect& rect : r)
        rect = rect.Intersect(icon);
    r.erase(std::remove_if(r.begin(), r.end(), [](const TRect& rect) { return rect.IsEmpty(); }), r.end());
    return r;
}

void PaintAnchorMark(TPage& page, TCanvas& canvas, int32_t x, int32_t y)
{
    TRect icon;
    if (!AnchorIconOfPage(page, icon))
        return;
    for (const TRect& r : AnchorMarkRects(icon.Offset(x, y)))
        canvas.InvertRect(r);
}

std::vector<TTableBox*> TableBoxesOf(TPage& page, int32_t firstPar)
{
    std::vector<TTableBox*> out;
    CollectTables(page, firstPar, out);
    return out;
}

void PaintTableHandles(TPage& page, TCanvas& canvas, int32_t x, int32_t y)
{
    TDoc& doc = *page.Doc;
    const TDocPaintState& state = DocPaintState(doc);
    // A negative paragraph means that no table is under the mouse.
    if (state.HoveredTablePar < 0 || doc.ViewMode != TViewMode::PrintLayout)
        return;
    const TColor red = ContrastPaletteColor(0x0000FF);
    const TBrush redBrush = TBrush::Solid(red);
    for (TTableBox* table : TableBoxesOf(page, state.HoveredTablePar)) {
        // The handles, the table rectangle and the cell rectangles are relative to the table box,
        // so the box's place on the page is added to each of them.
        const TPoint origin = PointToPagePixels(*table, { 0, 0 });
        const int32_t ox = x + origin.x, oy = y + origin.y;
        if ((table->Flags & bfTableStart) && !table->MoveHandle.IsEmpty()) {
            const TRect h = table->MoveHandle.Offset(ox, oy);
            canvas.FrameRect(h, redBrush);
            // A bar through the middle with a tick at each end.
            const int32_t mid = (h.top + h.bottom) / 2;
            // With the handle's top at 0 and bottom at 15, mid is 7: the bar is one pixel high at
            // row 7 and the ticks cover rows 5 to 9, two pixels above and below it.
            canvas.FillRect({ h.left + 3, mid, h.right - 3, mid + 1 }, red);
            canvas.FillRect({ h.left + 3, mid - 2, h.left + 4, mid + 3 }, red);
            canvas.FillRect({ h.right - 4, mid - 2, h.right - 3, mid + 3 }, red);
            // Drawn after the plain handle because its fill has to cover the frame and bar already
            // there.
            if (state.TableDragActive) {
                // The drag square: the page colour, framed, with a cross.
                canvas.FillRect(h, PaletteColor(3));
                canvas.FrameRect(h, TBrush::Solid(PaletteColor(0)));
                const int32_t cx = (h.left + h.right) / 2;
                canvas.FillRect({ h.left + 3, mid, h.right - 3, mid + 1 }, PaletteColor(0));
                canvas.FillRect({ cx, h.top + 3, cx + 1, h.bottom - 3 }, PaletteColor(0));
            }
        }
        // Tested apart from the start flag, since a table that fits in one box can carry both
        // flags and then shows both handles.
        if ((table->Flags & bfTableEnd) && !table->SizeHandle.IsEmpty())
            canvas.FrameRect(table->SizeHandle.Offset(ox, oy), redBrush);
        if (!state.TableDragActive)
            continue;
        const TRect t = table->TablePixelRect.Offset(ox, oy);
        if (state.TableDragColumns) {
            // A double tick above every cell boundary of the first row of the box, merged cells
            // passing theirs over.
            bool firstRow = true;
            int32_t rowEnd = -1;
            for (TBox* child : table->Children) {
                if (child->Kind != bkCell || (child->Flags & bfMergedPiece))
                    continue;
                const TCellBox& cell = static_cast<const TCellBox&>(*child);
                // rowEnd is the last paragraph of the row of the cell before, or -1 ahead of the
                // first cell. If the first row covers paragraphs 4 to 6, its cells start at 4; a
                // cell starting at 7 clears firstRow, which is not set again for this box.
                if (rowEnd >= 0 && cell.RowRange.Start.Par > rowEnd)
                    firstRow = false;
                rowEnd = cell.RowRange.End.Par;
                if (!firstRow || (cell.Flags & bfRowEnd))
                    continue;
                if (cell.CellRecord && cell.CellRecord->MergeFirst == 0 && cell.CellRecord->Merged)
                    continue;
                // For an edge at 100 the ticks fill columns 98 and 101 and leave 99 and 100 free
                // between them, just above the table.
                const int32_t edge = ox + cell.PixelRect.right;
                canvas.FillRect({ edge - 2, t.top - 4, edge - 1, t.top }, PaletteColor(0));
                canvas.FillRect({ edge + 1, t.top - 4, edge + 2, t.top }, PaletteColor(0));
            }
        } else {
            // A tick left of the top of every row.
            int32_t lastTop = -1;
            for (TBox* child : table->Children) {
                if (child->Kind != bkCell || (child->Flags & (bfMergedPiece | bfRowEnd)))
                    continue;
                const int32_t top = oy + child->PixelRect.top;
                // Cells of one row share their top, so only the first of them draws a tick. This
                // relies on the cells of a row following one another among the children.
                if (top == lastTop)
                    continue;
                lastTop = top;
                canvas.FillRect({ t.left - 4, top, t.left, top + 1 }, PaletteColor(0));
            }
        }
    }
}

} // namespace vel
