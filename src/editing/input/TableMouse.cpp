/*
 * Finds which part of a table lies under the mouse and turns a drag of that part into new row
 * formats. HitTableParts names the cell border or handle; StartTableDrag takes that hit, gathers
 * the rows that take part and fixes the start value and its limits in twips. TableDragValue and
 * TableDragSize turn the distance dragged into clamped values, and ApplyTableDrag writes them into
 * copies of the row formats and passes the changed ones to the format-rows command. Distances
 * count from the start of the drag, not from the last mouse move. The drag holds plain pointers to
 * boxes and rows, which must stay valid until it is applied.
 */
#include "editing/input/TableMouse.h"

#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/ViewUnits.h"
#include "document/measurement/RulerGrid.h"
#include "document/tables/TableRow.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/input/KeyNavigation.h"
#include "editing/tables/FormatRowsStep.h"
#include "editing/tables/TableEditing.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace vel {

namespace {

// While a header or footer is being edited only boxes of that story answer; otherwise every box
// outside it does.
bool TableMouseInEditedStory(const TDoc& doc, const TBox& box)
{
    const bool headerBox = box.Story == stHeadersFooters;
    return doc.EditedHeaderFooter ? headerBox : !headerBox;
}

// A box's rectangle in document pixels.
TRect DocRectOf(const TBox& box, const TRect& pageRect)
{
    // The box's own origin gives its place on the page in pixels; adding the page's corner turns
    // that into document pixels, the space mouse points come in.
    const TPoint origin = PointToPagePixels(box, { 0, 0 });
    return TRect::FromBox(
        pageRect.left + origin.x, pageRect.top + origin.y, box.PixelRect.Width(), box.PixelRect.Height());
}

// The first paragraph of the table a box belongs to.
int32_t TableParOf(const TBox& box)
{
    // The walk starts at the box itself and stops at the first table going up, so a cell of an
    // inner table answers with the inner table; -1 when no table encloses the box.
    for (const TBox* b = &box; b; b = b->Parent)
        if (b->Kind == bkTable)
            return static_cast<const TTableBox*>(b)->FirstPar;
    return -1;
}

// The same walk as TableParOf, so the box and the paragraph stored in one hit belong to the same
// innermost table.
TTableBox* TableOf(TBox& box)
{
    for (TBox* b = &box; b; b = b->Parent)
        if (b->Kind == bkTable)
            return static_cast<TTableBox*>(b);
    return nullptr;
}

// Cell borders: the cells are tried last first, depth first (an inner table's cells before the
// cell holding it); the right, left and bottom band of each in turn.
bool HitCellBorders(const TDoc& doc, TBox& box, const TRect& pageRect, TPoint p, TTableHit& hit)
{
    // Because later children go first, a point on the border shared by two cells is normally
    // reported as the left border of the later one. StartTableDrag maps either side to the same
    // column edge.
    for (auto it = box.Children.end(); it != box.Children.begin();) {
        TBox* child = *--it;
        // The descent comes before the checks on the child itself, so cells are also found below
        // boxes that are not cells.
        if (HitCellBorders(doc, *child, pageRect, p, hit))
            return true;
        if (child->Kind != bkCell || child->Has(bfRowEnd | bfMergedPiece)
            || !TableMouseInEditedStory(doc, *child))
            continue;
        TCellBox& cell = static_cast<TCellBox&>(*child);
        if (!cell.Row)
            continue;
        const TRect r = DocRectOf(cell, pageRect);
        const bool withinHeight = p.y >= r.top && p.y < r.bottom;
        TTablePart part = tpNone;
        int32_t at = 0;
        // The bands reach kBorderBandPixels to both sides of the line. In a cell so narrow that
        // its two bands overlap, the right border wins, and near a corner a side border wins over
        // the bottom one within the cell's height.
        if (withinHeight && std::abs(p.x - r.right) <= kBorderBandPixels) {
            part = tpRightBorder;
            at = r.right;
        } else if (withinHeight && std::abs(p.x - r.left) <= kBorderBandPixels) {
            part = tpLeftBorder;
            at = r.left;
        } else if (p.x >= r.left && p.x < r.right && std::abs(p.y - r.bottom) <= kBorderBandPixels) {
            part = tpBottomBorder;
            at = r.bottom;
        }
        // There is no band for a top edge: the border above a cell is reached as the bottom border
        // of the cell over it.
        if (part == tpNone)
            continue;
        hit.Part = part;
        hit.Cell = &cell;
        hit.BorderPixel = at;
        hit.Table = TableOf(cell);
        hit.TablePar = TableParOf(cell);
        if (hit.Table)
            hit.TableRect = hit.Table->TablePixelRect.Offset(
                DocRectOf(*hit.Table, pageRect).left, DocRectOf(*hit.Table, pageRect).top);
        return true;
    }
    return false;
}

// The tables of the page, outermost first.
void CollectTables(TBox& box, std::vector<TTableBox*>& out)
{
    // A table is added before its children are visited. HitTableParts relies on this order when it
    // reads the list backwards to meet inner tables first.
    if (box.Kind == bkTable)
        out.push_back(static_cast<TTableBox*>(&box));
    for (TBox* child : box.Children)
        CollectTables(*child, out);
}

bool HasEdge(const TRowFormat& f, int32_t at)
{
    // Edges must match to the twip; rows whose edges differ by a single twip do not count as
    // sharing one.
    if (f.Left == at)
        return true;
    for (int32_t c = 0; c < UsableCellCount(f); ++c)
        if (f.Cells[c].Right == at)
            return true;
    return false;
}

// The index of the cell whose right edge is `at`; -1 for the row's left edge or none.
int32_t EdgeIndex(const TRowFormat& f, int32_t at)
{
    for (int32_t c = 0; c < UsableCellCount(f); ++c)
        if (f.Cells[c].Right == at)
            return c;
    return -1;
}

// The row's laid-out height on the page of the drag (twips): its tallest cell that is not merged
// with rows below.
std::map<const TTableRow*, int32_t> LaidRowHeights(TTableBox& table)
{
    // A row whose cells are all skipped gets no entry, so callers need a fallback for a row that
    // is not in the map.
    std::map<const TTableRow*, int32_t> heights;
    for (TBox* child : table.Children) {
        if (child->Kind != bkCell || child->Has(bfRowEnd | bfMergedPiece))
            continue;
        const TCellBox& cell = static_cast<const TCellBox&>(*child);
        if (!cell.Row || (cell.CellRecord && cell.CellRecord->MergeFirst))
            continue;
        int32_t& h = heights[cell.Row];
        h = std::max(h, cell.Height());
    }
    return heights;
}

// Moves the column edge `from` of a row to `to` as the keys say; the row keeps its cells at least
// kMinCellTwips wide where the limits allowed it.
void MoveColumnEdge(TRowFormat& f, int32_t from, int32_t to, bool outerLeft, uint8_t shift)
{
    const int32_t count = UsableCellCount(f);
    if (count <= 0)
        return;
    // The limits are not checked here: `to` must already be clamped by TableDragValue, with the
    // same keys StartTableDrag used for them.
    const int32_t d = to - from;
    if (outerLeft) {
        // Without Shift only the left edge moves, so the first cell alone changes width. With
        // Shift the right edges follow by the same distance and the row moves as a whole.
        f.Left += d;
        if (shift & ksShift)
            for (int32_t c = 0; c < count; ++c)
                f.Cells[c].Right += d;
        return;
    }
    const int32_t k = EdgeIndex(f, from);
    // A row can have the dragged position as its left edge only. It has no cell ending there and
    // is left unchanged.
    if (k < 0)
        return;
    if (shift & ksShift) {
        // Shift moves this edge and those to its right together: the cell before the edge changes
        // width, the later cells keep theirs and the row grows or shrinks.
        for (int32_t c = k; c < count; ++c)
            f.Cells[c].Right += d;
        return;
    }
    // Ctrl on the row's last edge has no cells to the right to share the change, so it falls
    // through to the plain move at the end.
    if ((shift & ksCtrl) && k + 1 < count) {
        // The cells on each side keep their proportions and the row its width.
        const int32_t left = f.Left, right = f.Cells[count - 1].Right;
        std::vector<int32_t> old(static_cast<size_t>(count));
        for (int32_t c = 0; c < count; ++c)
            old[size_t(c)] = f.Cells[c].Right;
        // With the left edge at 0, right edges 1000, 2000, 4000, 6000 and a drag of 2000 to 3000,
        // the first becomes 1000 * 3000 / 2000 = 1500 and the third 3000 + 2000 * 3000 / 4000 =
        // 4500, while 6000 stays.
        for (int32_t c = 0; c < k; ++c)
            f.Cells[c].Right
                = left + int32_t(std::lround(double(old[size_t(c)] - left) * (to - left) / (from - left)));
        f.Cells[k].Right = to;
        for (int32_t c = k + 1; c < count - 1; ++c)
            f.Cells[c].Right
                = to + int32_t(std::lround(double(old[size_t(c)] - from) * (right - to) / (right - from)));
        return;
    }
    // With no keys only this edge moves: the next cell gives or takes the width, and the other
    // cells keep theirs.
    f.Cells[k].Right = to;
}

// The rows of the table that hold selected cells when the selection is one of whole cells of the
// table (several cells, or one cell to its end); empty otherwise.
std::vector<const TTableRow*> RowsOfSelectedCells(TDoc& doc, int32_t tablePar)
{
    std::vector<const TTableRow*> rows;
    if (IsFragmentEmpty(doc.Selection.get()) || !doc.IsSelectionInOneTable()
        || doc.FirstParOfTable(doc.Selection->operator[](0).Start.Par) != doc.FirstParOfTable(tablePar))
        return rows;
    const std::vector<int32_t> starts = doc.SelectedCellStarts();
    bool wholeCells = starts.size() > 1;
    // A single cell counts as wholly selected only when the selection ends in the cell's last
    // paragraph, at or past its last character; a partial text selection must not limit a column
    // drag.
    if (!wholeCells && doc.Selection->Count() == 1) {
        const TTextPos end = (*doc.Selection)[0].End;
        const TPar* par = doc.ParAt(end.Par);
        wholeCells = par && doc.IsCellEndPar(end.Par) && end.Offset >= par->CharCount;
    }
    if (!wholeCells)
        return rows;
    // Several selected cells can lie in one row, so a row already in the list is not added again.
    for (const int32_t start : starts)
        if (const TTableRow* row = doc.GetRowOfPar(start);
            row && std::find(rows.begin(), rows.end(), row) == rows.end())
            rows.push_back(row);
    return rows;
}

} // namespace

// Tries handles, then cell borders, then the surroundings of a table, on the visible pages.
// `handlesOfPar` is the first paragraph of the table whose handles are showing; a negative value
// skips the handles.
TTableHit HitTableParts(TDoc& doc, TPoint p, int32_t handlesOfPar)
{
    TTableHit hit;
    const int32_t count = PageCount(doc);
    if (count == 0 || doc.PrintPreview)
        return hit;
    // Clamping keeps both page numbers within the document and `last` at or after `first`,
    // whatever the view reports.
    const int32_t first = std::clamp(GetFirstVisiblePage(doc), 0, count - 1);
    const int32_t last = std::clamp(GetLastVisiblePage(doc), first, count - 1);
    for (int32_t i = first; i <= last; ++i) {
        TPage* page = PageAt(doc, i);
        if (!page)
            continue;
        const TRect pageRect = GetPageViewRect(doc, i);
        // The page is widened because handles and the area around a table can lie outside the
        // page's edge.
        const TRect near = TRect { pageRect.left - kTableNearX, pageRect.top - kTableNearY,
            pageRect.right + kTableNearX, pageRect.bottom + kTableNearY };
        if (!near.Contains(p))
            continue;
        std::vector<TTableBox*> tables;
        CollectTables(*page, tables);
        // The handles of the table that shows them stick out of it: they are tried first.
        if (handlesOfPar >= 0 && doc.ViewMode == TViewMode::PrintLayout)
            for (TTableBox* table : tables) {
                if (table->FirstPar != handlesOfPar || !TableMouseInEditedStory(doc, *table))
                    continue;
                const TRect box = DocRectOf(*table, pageRect);
                auto take = [&](TTablePart part) {
                    hit.Part = part;
                    hit.Table = table;
                    hit.TablePar = table->FirstPar;
                    hit.Page = i;
                    hit.TableRect = table->TablePixelRect.Offset(box.left, box.top);
                };
                // A table can have several boxes: the move handle answers on the one flagged as
                // the table's start, the size handle on the one flagged as its end.
                if ((table->Flags & bfTableStart) && !table->MoveHandle.IsEmpty()
                    && table->MoveHandle.Offset(box.left, box.top).Contains(p)) {
                    take(tpMoveHandle);
                    return hit;
                }
                if ((table->Flags & bfTableEnd) && !table->SizeHandle.IsEmpty()
                    && table->SizeHandle.Offset(box.left, box.top).Contains(p)) {
                    take(tpSizeHandle);
                    return hit;
                }
            }
        if (HitCellBorders(doc, *page, pageRect, p, hit)) {
            // HitCellBorders fills in the rest of the hit but does not know the page number.
            hit.Page = i;
            return hit;
        }
        // The innermost table whose rectangle, widened, holds the point.
        for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
            TTableBox* table = *it;
            if (!TableMouseInEditedStory(doc, *table))
                continue;
            const TRect box = DocRectOf(*table, pageRect);
            const TRect r = table->TablePixelRect.Offset(box.left, box.top);
            const TRect widened { r.left - kTableNearX, r.top - kTableNearY, r.right + kTableNearX,
                r.bottom + kTableNearY };
            if (widened.Contains(p)) {
                // Part stays tpNone: the table is known but nothing draggable is under the point,
                // and StartTableDrag refuses such a hit.
                hit.Table = table;
                hit.TablePar = table->FirstPar;
                hit.Page = i;
                hit.TableRect = r;
                return hit;
            }
        }
        // The first page whose widened rectangle holds the point decides the answer, even when it
        // has no table there; later pages are not tried.
        return hit;
    }
    return hit;
}

// Works out everything about the drag that stays fixed while the mouse moves. The keys are taken
// once, since the limits depend on them. The drag is reset first, so a caller that wants snapping
// must set Snap after this call. Use the drag only when the answer is true, because a refused one
// may be partly filled.
bool StartTableDrag(TDoc& doc, const TTableHit& hit, uint8_t shift, TTableDrag& drag)
{
    drag = TTableDrag {};
    if (hit.Part == tpNone || !hit.Table || !doc.IsParInTable(hit.TablePar))
        return false;
    drag.Hit = hit;
    drag.Shift = shift;
    const std::vector<TRowPlace> places = RowPlacesOfTable(doc, hit.TablePar);
    if (places.empty())
        return false;
    // How far right the table's area reaches (twips from the left edge the rows count from).
    const int32_t areaRight
        = std::max(hit.Table->Width() - hit.Table->Inset.left - hit.Table->Inset.right, 0);
    switch (hit.Part) {
    case tpLeftBorder:
    case tpRightBorder: {
        TCellBox& cell = *hit.Cell;
        const TRowFormat& own = cell.Row->Format;
        const int32_t k = cell.CellIndex;
        if (k < 0 || k >= UsableCellCount(own))
            return false;
        // Only the left border of the first cell is the row's own left edge. Any other left border
        // is treated as the right edge of the cell before it.
        drag.OuterLeft = hit.Part == tpLeftBorder && k == 0;
        drag.Start = hit.Part == tpRightBorder ? own.Cells[k].Right : CellLeftEdge(own, k);
        // The rows above and below that share the edge move with it.
        size_t at = 0;
        while (at < places.size() && places[at].Row != cell.Row)
            ++at;
        if (at == places.size())
            return false;
        // The edge spreads up and down from the grabbed row and stops at the first row without it.
        // If rows 0, 1, 3 and 4 have the edge and row 3 is grabbed, only rows 3 and 4 move.
        size_t top = at, bottom = at;
        while (top > 0 && HasEdge(places[top - 1].Row->Format, drag.Start))
            --top;
        while (bottom + 1 < places.size() && HasEdge(places[bottom + 1].Row->Format, drag.Start))
            ++bottom;
        // The widest range comes first, and each row that takes part narrows it, so the final
        // value suits all of them at once.
        drag.Min = -kRowLengthLimit;
        drag.Max = kRowLengthLimit;
        // With whole cells selected only their rows move the edge (when the grabbed row is one).
        const std::vector<const TTableRow*> selected = RowsOfSelectedCells(doc, hit.TablePar);
        const bool limited = std::find(selected.begin(), selected.end(), cell.Row) != selected.end();
        for (size_t r = top; r <= bottom; ++r) {
            if (limited && std::find(selected.begin(), selected.end(), places[r].Row) == selected.end())
                continue;
            const TRowFormat& f = places[r].Row->Format;
            const int32_t n = UsableCellCount(f);
            if (n <= 0)
                continue;
            drag.Rows.push_back(places[r].Row);
            const int32_t e = drag.OuterLeft ? -1 : EdgeIndex(f, drag.Start);
            const int32_t right = f.Cells[n - 1].Right;
            if (drag.OuterLeft) {
                // The first cell keeps its least width, unless its right edge moves along.
                if (!(shift & ksShift))
                    drag.Max = std::min(drag.Max, f.Cells[0].Right - kMinCellTwips);
                drag.Min = std::max(drag.Min, -areaRight);
                continue;
            }
            if (e < 0)
                continue;
            // For edge 1 of a row of four cells both counts are 2. Under Ctrl each side must then
            // keep room for two least widths, as the cells there shrink together.
            const int32_t cellsLeft = e + 1, cellsRight = n - 1 - e;
            if (shift & ksCtrl) {
                drag.Min = std::max(drag.Min, f.Left + kMinCellTwips * cellsLeft);
                drag.Max
                    = std::min(drag.Max, cellsRight > 0 ? right - kMinCellTwips * cellsRight : areaRight);
            } else {
                // The cell that ends at the edge keeps its least width. To the right, a plain drag
                // is held by the next cell, but a Shift drag or a drag of the last edge by how far
                // the row's end may go. With the area at 9000, the row's end at 8000 and the edge
                // at 3000, the most is 9000 - 5000 = 4000.
                drag.Min = std::max(drag.Min, CellLeftEdge(f, e) + kMinCellTwips);
                if (shift & ksShift || cellsRight == 0)
                    drag.Max = std::min(drag.Max, std::max(areaRight, right) - (right - drag.Start));
                else
                    drag.Max = std::min(drag.Max, f.Cells[e + 1].Right - kMinCellTwips);
            }
        }
        break;
    }
    case tpBottomBorder: {
        TCellBox& cell = *hit.Cell;
        drag.Rows.push_back(cell.Row);
        // Looking up a row that is not in the map gives 0, and the grabbed cell's own height is
        // used instead.
        drag.Start = LaidRowHeights(*hit.Table)[cell.Row];
        if (drag.Start <= 0)
            drag.Start = cell.Height();
        drag.Min = kMinRowTwips;
        drag.Max = std::max(drag.Start, kRowLengthLimit);
        break;
    }
    case tpMoveHandle:
    case tpSizeHandle: {
        for (const TRowPlace& place : places)
            drag.Rows.push_back(place.Row);
        // The first row stands for the table: its left edge is the start of a move and its width
        // the start of a resize.
        const TRowFormat& f = places.front().Row->Format;
        const int32_t n = UsableCellCount(f);
        if (n <= 0)
            return false;
        drag.StartHeight = hit.Table->TableRect.Height();
        if (hit.Part == tpMoveHandle) {
            drag.Start = f.Left;
            int32_t widest = 0;
            for (const TRowPlace& place : places) {
                const TRowFormat& g = place.Row->Format;
                const int32_t m = UsableCellCount(g);
                if (m > 0)
                    widest = std::max(widest, g.Cells[m - 1].Right - g.Left);
            }
            // A table already left of 0 or past the area keeps its present place as the limit, so
            // it is not pushed inward. The widest row decides how far right the table may go.
            drag.Min = std::min(f.Left, 0);
            drag.Max = std::max(f.Left, areaRight - widest);
        } else {
            drag.Start = f.Cells[n - 1].Right - f.Left;
            int32_t fullest = 1;
            for (const TRowPlace& place : places)
                fullest = std::max(fullest, UsableCellCount(place.Row->Format));
            // The least table width leaves kMinCellTwips for each cell of the row with the most
            // cells.
            drag.Min = kMinCellTwips * fullest;
            drag.Max = std::max(drag.Start, areaRight - f.Left);
        }
        break;
    }
    default:
        return false;
    }
    if (drag.Rows.empty())
        return false;
    // A column border snaps to the edges of the table's other columns.
    if (hit.Part == tpLeftBorder || hit.Part == tpRightBorder)
        for (const TRowPlace& place : places) {
            const TRowFormat& f = place.Row->Format;
            drag.ColumnEdges.push_back(f.Left);
            for (int32_t c = 0; c < UsableCellCount(f); ++c)
                drag.ColumnEdges.push_back(f.Cells[c].Right);
        }
    // A table may already lie outside the limits, say with a cell narrower than the least width.
    // Taking in the start value keeps an unmoved border where it is and keeps Min at or below Max,
    // which std::clamp requires.
    drag.Min = std::min(drag.Min, drag.Start);
    drag.Max = std::max(drag.Max, drag.Start);
    return true;
}

int32_t TableDragValue(TDoc& doc, const TTableDrag& drag, TPoint d)
{
    // Bottom borders follow the vertical distance; other parts, the size handle's width included,
    // follow the horizontal one.
    const int32_t moved = PixelsToTwips(doc, drag.Hit.Part == tpBottomBorder ? d.y : d.x);
    int32_t value = drag.Start + moved;
    if (drag.Snap) {
        switch (drag.Hit.Part) {
        case tpLeftBorder:
        case tpRightBorder:
            value = SnapToRulerGrid(value, drag.Start, drag.ColumnEdges, false);
            break;
        case tpMoveHandle:
            // The distance moved goes to the grid, counted from the table's left edge.
            value = drag.Start + SnapToRulerGrid(moved, 0, {}, false);
            break;
        default:
            value = SnapToRulerGrid(value, drag.Start, {}, false);
            break;
        }
    }
    // Clamping comes after snapping, so a limit wins over a grid position or a neighbouring edge.
    return std::clamp(value, drag.Min, drag.Max);
}

// The width is the value TableDragValue gives for the size handle; the height is handled here,
// with a least value but no upper limit. ApplyTableDrag uses the same function, so a size shown
// from it matches the result.
TPoint TableDragSize(TDoc& doc, const TTableDrag& drag, TPoint d)
{
    int32_t height = drag.StartHeight + PixelsToTwips(doc, d.y);
    if (drag.Snap)
        height = SnapToRulerGrid(height, drag.StartHeight, {}, false);
    return { TableDragValue(doc, drag, d), std::max(kMinRowTwips, height) };
}

// Works on copies of the row formats and leaves the change to the command. False means the
// document was read-only or no row would change, and then no command runs.
bool ApplyTableDrag(TDoc& doc, const TTableDrag& drag, TPoint d)
{
    if (drag.Rows.empty() || doc.CheckReadOnly())
        return false;
    const int32_t value = TableDragValue(doc, drag, d);
    TFormatRows_Request request;
    request.ParAlign = 255;
    request.TablePar = drag.Hit.TablePar;
    request.UndoScrollPoint = request.RedoScrollPoint = { kUnset32, kUnset32 };
    const std::map<const TTableRow*, int32_t> laid
        = drag.Hit.Table ? LaidRowHeights(*drag.Hit.Table) : std::map<const TTableRow*, int32_t> {};
    for (TTableRow* row : drag.Rows) {
        // A copy, so that it can be compared with the row's present format below and the row
        // itself stays untouched until the command runs.
        TRowFormat f = row->Format;
        const int32_t n = UsableCellCount(f);
        switch (drag.Hit.Part) {
        case tpLeftBorder:
        case tpRightBorder:
            MoveColumnEdge(f, drag.Start, value, drag.OuterLeft, drag.Shift);
            break;
        case tpBottomBorder:
            // An exact height stays exact; an automatic one becomes a least height only when the
            // border went down (a row cannot be lower than its text).
            if (f.Height < 0)
                f.Height = -value;
            else if (f.Height > 0 || value > drag.Start)
                f.Height = value;
            break;
        case tpMoveHandle: {
            const int32_t dx = value - drag.Start;
            // The left edge and the right edges shift by the same distance, so the cell widths
            // stay and rows with different left edges keep their offsets from each other.
            f.Left += dx;
            for (int32_t c = 0; c < n; ++c)
                f.Cells[c].Right += dx;
            break;
        }
        case tpSizeHandle: {
            const TPoint size = TableDragSize(doc, drag, d);
            const int32_t oldWidth = drag.Start;
            // Each row is scaled from its own left edge by the ratio of the first row's width.
            // When the first row goes from 6000 to 9000, a row 4000 wide becomes 6000. An old
            // width of 0 skips the scaling, which would divide by it.
            for (int32_t c = 0; c < n && oldWidth > 0; ++c)
                f.Cells[c].Right
                    = f.Left + int32_t(std::lround(double(f.Cells[c].Right - f.Left) * size.x / oldWidth));
            // A drag that changes only the width leaves the heights alone, so automatic rows stay
            // automatic.
            if (size.y != drag.StartHeight && drag.StartHeight > 0) {
                const double ratio = double(size.y) / drag.StartHeight;
                int32_t h = std::abs(f.Height);
                // An automatic height has no number to scale, so the laid-out height stands in for
                // it and the row ends up with a least height.
                if (h == 0) {
                    const auto it = laid.find(row);
                    h = it != laid.end() ? it->second : 0;
                }
                h = std::clamp(int32_t(std::lround(h * ratio)), kMinRowTwips, kRowLengthLimit);
                // The sign marks an exact height and is kept: at a ratio of 1.5 a height of -400
                // becomes -600, and 400 becomes 600.
                f.Height = f.Height < 0 ? -h : h;
            }
            break;
        }
        default:
            break;
        }
        // Unchanged rows stay out of the request. Rows and Formats are filled in pairs, so an
        // entry in one belongs to the entry at the same index in the other.
        if (RowFormatsEqual(f, row->Format))
            continue;
        request.Rows.push_back(row);
        request.Formats.push_back(f);
    }
    if (request.Rows.empty())
        return false;
    ExecuteCommand<dcFormatRows>(doc, { .Request = &request });
    return true;
}

} // namespace vel
