#include "document/layout/tables/TableLayout.h"

#include "document/borders/BorderSet.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/flow/BoxFlow.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/MeasureState.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/sections/SectionLookup.h"
#include "document/sections/Section.h"
#include "document/tables/TableRow.h"

#include <algorithm>
#include <cstdlib>

namespace vel {

namespace {

struct TEdge {
    int32_t X;
    int32_t Width;
};

void CollectEdgeWidth(std::vector<TEdge>& edges, int32_t x, const TBorderSide& side)
{
    const int32_t w = (side.Style != 0 && side.Style != kNoBorderStyle) ? side.DrawnWidth : 0;
    for (TEdge& e : edges)
        if (std::abs(e.X - x) <= 3) {
            e.Width = std::max(e.Width, w);
            return;
        }
    edges.push_back({ x, w });
}

int32_t EdgeAt(const std::vector<TEdge>& edges, int32_t x)
{
    for (const TEdge& e : edges)
        if (std::abs(e.X - x) <= 3)
            return e.Width;
    return 0;
}

bool IsContinuation(const TCellFormat& c)
{
    return c.Merged && !c.MergeFirst;
}

// The cell of the next row that continues a merged cell ending at `right`, or -1.
int32_t ContinuingCell(const TRowFormat& next, int32_t right)
{
    const int32_t n = UsableCellCount(next);
    for (int32_t k = 0; k < n; ++k)
        if (IsContinuation(next.Cells[k]) && LengthsNearlyEqual(next.Cells[k].Right, right))
            return k;
    return -1;
}

// The paragraphs of the table's rows: first paragraph and row-end paragraph of each.
struct TRowSpan {
    int32_t First;
    int32_t End;
};

std::vector<TRowSpan> RowSpans(TDoc& doc, const TTextRange& table)
{
    std::vector<TRowSpan> spans;
    int32_t first = table.Start.Par;
    for (int32_t p = table.Start.Par; p <= table.End.Par; ++p)
        if (doc.IsRowEndPar(p)) {
            spans.push_back({ first, p });
            first = p + 1;
        }
    return spans;
}

TTableBox* TableStartBox(TDoc& doc, int32_t firstPar, const TTableBox* except)
{
    for (int32_t i = PageCount(doc); i-- > 0;) {
        TPage* page = PageAt(doc, i);
        std::vector<TBox*> stack { page };
        while (!stack.empty()) {
            TBox* b = stack.back();
            stack.pop_back();
            if (b->Kind == bkTable && b != except && static_cast<TTableBox*>(b)->FirstPar == firstPar
                && (b->Flags & bfTableStart))
                return static_cast<TTableBox*>(b);
            if (b->Lines.empty())
                for (TBox* c : b->Children)
                    stack.push_back(c);
        }
    }
    return nullptr;
}

int32_t LastRealCellBottom(const std::vector<TCellBox*>& cells)
{
    int32_t bottom = 0;
    for (const TCellBox* c : cells)
        bottom = std::max(bottom, c->Rect.bottom);
    return bottom;
}

} // namespace

void ResolveTableBorders(int32_t width, const std::vector<TTableRow*>& rows)
{
    bool changed = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        TRowFormat& f = rows[i]->Format;
        const int32_t prev = i > 0 ? int32_t(rows[i - 1]->Handle()) : 0;
        const int32_t next = i + 1 < rows.size() ? int32_t(rows[i + 1]->Handle()) : 0;
        if (f.PrevRowLink != prev || f.NextRowLink != next || f.LayoutWidth != width || f.GeometryDirty)
            changed = true;
        f.PrevRowLink = prev;
        f.NextRowLink = next;
    }
    if (!changed)
        return;
    FitTableRowsToWidth(rows, width, true);
    for (TTableRow* row : rows)
        row->Format.LayoutWidth = width;
    // Horizontal sides first: the drawn widths feed the vertical edges too.
    for (size_t r = 0; r < rows.size(); ++r) {
        TRowFormat& f = rows[r]->Format;
        const int32_t n = UsableCellCount(f);
        for (int32_t k = 0; k < n; ++k) {
            TCellFormat& c = f.Cells[k];
            for (int side = 0; side < 4; ++side)
                c.Borders[side].DrawnWidth
                    = c.Borders[side].Style == kNoBorderStyle ? 0 : c.Borders[side].Width;
        }
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        const TRowFormat& f = rows[r]->Format;
        const int32_t n = UsableCellCount(f);
        for (int32_t k = 0; k < n; ++k) {
            const TCellFormat& top = f.Cells[k];
            if (!top.MergeFirst)
                continue;
            TCellFormat* lastPiece = nullptr;
            for (size_t q = r + 1; q < rows.size(); ++q) {
                const int32_t kk = ContinuingCell(rows[q]->Format, top.Right);
                if (kk < 0)
                    break;
                TCellFormat& piece = rows[q]->Format.Cells[kk];
                piece.Borders[bsTop].DrawnWidth = piece.Borders[bsBottom].DrawnWidth = 0;
                lastPiece = &piece;
            }
            if (lastPiece)
                lastPiece->Borders[bsBottom].DrawnWidth = top.Borders[bsBottom].DrawnWidth;
        }
    }
    // Vertical edges.
    std::vector<TEdge> edges;
    for (TTableRow* row : rows) {
        const TRowFormat& f = row->Format;
        const int32_t n = UsableCellCount(f);
        for (int32_t k = 0; k < n; ++k) {
            if (IsContinuation(f.Cells[k]))
                continue;
            CollectEdgeWidth(edges, CellLeftEdge(f, k), f.Cells[k].Borders[bsLeft]);
            CollectEdgeWidth(edges, f.Cells[k].Right, f.Cells[k].Borders[bsRight]);
        }
    }
    for (TTableRow* row : rows) {
        TRowFormat& f = row->Format;
        const int32_t n = UsableCellCount(f);
        for (int32_t k = 0; k < n; ++k) {
            f.Cells[k].Borders[bsLeft].EdgeWidth = EdgeAt(edges, CellLeftEdge(f, k));
            f.Cells[k].Borders[bsRight].EdgeWidth = EdgeAt(edges, f.Cells[k].Right);
        }
    }
    // Row lines.
    for (size_t line = 0; line <= rows.size(); ++line) {
        int32_t w = 0;
        if (line > 0) {
            const TRowFormat& above = rows[line - 1]->Format;
            for (int32_t k = 0; k < UsableCellCount(above); ++k)
                w = std::max(w, above.Cells[k].Borders[bsBottom].DrawnWidth);
        }
        if (line < rows.size()) {
            const TRowFormat& below = rows[line]->Format;
            for (int32_t k = 0; k < UsableCellCount(below); ++k)
                w = std::max(w, below.Cells[k].Borders[bsTop].DrawnWidth);
        }
        if (line > 0) {
            TRowFormat& above = rows[line - 1]->Format;
            for (int32_t k = 0; k < UsableCellCount(above); ++k)
                above.Cells[k].Borders[bsBottom].EdgeWidth = w;
        }
        if (line < rows.size()) {
            TRowFormat& below = rows[line]->Format;
            for (int32_t k = 0; k < UsableCellCount(below); ++k)
                below.Cells[k].Borders[bsTop].EdgeWidth = w;
        }
    }
}

TTableBox* FindTableBoxOnEarlierPage(TDoc& doc, const TTableBox& filling)
{
    if (filling.Story == stHeadersFooters)
        return nullptr;
    const TPar* first = doc.ParAt(filling.FirstPar);
    if (!first || first->Lines.empty() || !first->Lines.front()->Box)
        return nullptr;
    for (int32_t i = PageCount(doc); i-- > 0;) {
        std::vector<TBox*> stack { PageAt(doc, i) };
        // Depth first from the last child.
        while (!stack.empty()) {
            TBox* b = stack.back();
            stack.pop_back();
            if (b->Kind == bkTable && b != &filling
                && static_cast<TTableBox*>(b)->FirstPar == filling.FirstPar)
                return static_cast<TTableBox*>(b);
            if (b->Lines.empty() && b->Kind != bkTable)
                for (TBox* c : b->Children)
                    stack.push_back(c);
        }
    }
    return nullptr;
}

std::vector<TCellBox*> CollectLastRowCells(TTableBox& table)
{
    std::vector<TCellBox*> cells;
    int32_t bottom = 0;
    bool have = false;
    for (auto it = table.Children.rbegin(); it != table.Children.rend(); ++it) {
        TBox* b = *it;
        if (b->Kind != bkCell || (b->Flags & (bfMergedPiece | bfRowEnd)))
            continue;
        if (!have) {
            bottom = b->Rect.bottom;
            have = true;
        }
        if (b->Rect.bottom == bottom)
            cells.insert(cells.begin(), static_cast<TCellBox*>(b));
    }
    return cells;
}

int32_t MaxRowNumber(const std::vector<TCellBox*>& cells)
{
    int32_t n = -1;
    for (const TCellBox* c : cells)
        if (c->Row)
            n = std::max(n, c->Row->RowNo);
    return n;
}

bool AreCellsComplete(const std::vector<TCellBox*>& cells, bool skipRunningMerges)
{
    const int32_t maxRow = MaxRowNumber(cells);
    std::vector<TCellBox*> looked;
    for (TCellBox* c : cells) {
        if (skipRunningMerges && c->MergeRow > maxRow)
            continue;
        looked.push_back(c);
        const TLine* last = c->LastLine();
        if (!last || !last->Par)
            continue;
        const TPar& par = *last->Par;
        if (par.GetIndex() != c->CellRange.End.Par || last->EndChar() < par.CharCount)
            return false;
    }
    for (TCellBox* c : looked)
        c->Flags |= bfCellComplete;
    return true;
}

void AlignTableBox(TTableBox& table)
{
    TDoc& doc = *table.Doc;
    std::vector<TTableRow*> rows;
    TTextRange range;
    doc.GetTableRows(table.FirstPar, rows, range);
    if (rows.empty())
        return;
    int32_t leftmost = 0x7FFFFFFF, rightmost = -0x7FFFFFFF;
    for (const TTableRow* row : rows) {
        const int32_t n = UsableCellCount(row->Format);
        leftmost = std::min(leftmost, row->Format.Left);
        if (n > 0)
            rightmost = std::max(rightmost, row->Format.Cells[n - 1].Right);
    }
    int32_t available = table.InnerWidth();
    if (doc.ViewMode == 1) {
        const TSection* s = SectionOfPar(doc, table.FirstPar);
        available = s ? s->PageSetup.TextWidth : available;
    } else if (doc.ViewMode == 2) {
        int32_t content = 0, text = 0;
        GetDraftWidths(doc, content, text);
        available = text;
    }
    const int32_t align = rows.front()->Format.Align;
    int32_t d = 0;
    if (align == 1)
        d = (available + leftmost - rightmost) / 2 - leftmost;
    else if (align == 2)
        d = available - rightmost;
    else if (doc.ViewMode != 0)
        d = std::max(0, -leftmost);
    auto shift = [&](int32_t dx) {
        for (TBox* c : table.Children)
            if (!(c->Flags & bfMergedPiece)) {
                c->Rect.left += dx;
                c->Rect.right += dx;
            }
    };
    if (d != 0)
        shift(d);
    if (doc.ViewMode != 0 && !table.Children.empty()) {
        int32_t minLeft = 0x7FFFFFFF;
        for (const TBox* c : table.Children)
            minLeft = std::min(minLeft, c->Rect.left);
        if (minLeft < table.Inset.left)
            shift(table.Inset.left - minLeft);
    }
    TRect extent { 0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF };
    bool any = false;
    for (const TBox* c : table.Children) {
        if (c->Flags & (bfMergedPiece | bfRowEnd))
            continue;
        extent.left = std::min(extent.left, c->Rect.left);
        extent.top = std::min(extent.top, c->Rect.top);
        extent.right = std::max(extent.right, c->Rect.right);
        extent.bottom = std::max(extent.bottom, c->Rect.bottom);
        any = true;
    }
    table.TableRect = any ? extent : TRect {};
    if (!(table.Flags & bfTableStart) && table.HeadingRows > 0)
        if (TPage* page = table.Page())
            page->Flags |= bfRepeatsHeading;
}

namespace {

// Lays out a piece of a vertically merged cell that continues its group.
void LayoutMergedCellPart(TTableBox& tb, TTableRow* row, int32_t cellIndex, const TTextRange& cellRange,
    const TTextRange& rowRange, int32_t left, int32_t right, int32_t top)
{
    TDoc& doc = *tb.Doc;
    const TPar* par = doc.ParAt(cellRange.Start.Par);
    if (!par || IsPlaced(*par))
        return;
    TCellBox* piece = AllocCellBox(&tb);
    piece->Flags = bfCell | bfArea | bfMergedPiece;
    piece->Story = tb.Story;
    piece->CellIndex = cellIndex;
    piece->CellRange = cellRange;
    piece->Row = row;
    piece->RowRange = rowRange;
    piece->CellRecord = &row->Format.Cells[cellIndex];
    piece->MaxHeight = 0;
    piece->Rect = { left, top, right, top };
    tb.AddChild(piece);
    TTextRange r = cellRange;
    doc.PushFlagSet(TModeFlag::ForcedGrowth);
    RelayoutRange(*piece, r);
    doc.PopFlag();
}

// Merged cells begun in an earlier row that end with row `r` reach down to the row's bottom (and
// the row down to theirs), and their content takes its place in the grown cell.
int32_t CloseMergedCells(TTableBox& tb, int32_t r, int32_t bottom)
{
    std::vector<TCellBox*> ending;
    for (TBox* c : tb.Children) {
        if (c->Kind != bkCell || (c->Flags & (bfMergedPiece | bfRowEnd)))
            continue;
        auto* cell = static_cast<TCellBox*>(c);
        if (cell->MergeRow == r && cell->Row && cell->Row->Format.Cells[cell->CellIndex].MergeFirst) {
            ending.push_back(cell);
            bottom = std::max(bottom, cell->Rect.bottom);
        }
    }
    for (TCellBox* cell : ending) {
        cell->Rect.bottom = bottom;
        AlignCellContent(*cell);
    }
    return bottom;
}

} // namespace

uint8_t LayoutTable(TRelayoutContext& ctx, TBox& box, TTextRange& range, bool& completed)
{
    TDoc& doc = *box.Doc;
    completed = false;
    ctx.PushRestorePoint(rpTable);
    std::vector<TTableRow*> rows;
    TTextRange tableRange;
    doc.GetTableRows(range.Start.Par, rows, tableRange);
    const std::vector<TRowSpan> spans = RowSpans(doc, tableRange);
    const size_t rowCount = std::min(rows.size(), spans.size());
    for (size_t i = 0; i < rowCount; ++i) {
        rows[i]->RowNo = int32_t(i);
        doc.GetRowRange(spans[i].First, rows[i]->Range);
    }

    TTableBox* tb = AllocTableBox(&box);
    tb->Flags = bfTable;
    tb->FirstPar = tableRange.Start.Par;
    tb->Story = box.Story;
    tb->Rect.right = box.Width();
    tb->Inset.left = box.Inset.left;
    tb->Inset.right = box.Inset.right;
    tb->Rect.top = tb->Rect.bottom = box.Children.empty() ? box.Inset.top : box.Children.back()->Rect.bottom;
    const bool tbAtTop = IsAtPageTop(box) || box.IsEmptyTree();
    box.AddChild(tb);

    size_t r = 0;
    while (r < rowCount && spans[r].End < range.Start.Par)
        ++r;
    std::vector<TCellBox*> prevCells;
    TTableBox* earlier = FindTableBoxOnEarlierPage(doc, *tb);
    if (earlier) {
        prevCells = CollectLastRowCells(*earlier);
        if (!prevCells.empty() && AreCellsComplete(prevCells, false)) {
            r = size_t(MaxRowNumber(prevCells) + 1);
            while (r < rowCount && doc.ParAt(spans[r].End) && IsPlaced(*doc.ParAt(spans[r].End)))
                ++r;
            prevCells.clear();
        } else if (!prevCells.empty())
            r = size_t(std::max(MaxRowNumber(prevCells), 0));
        if (!rows.empty())
            ResolveTableBorders(rows.front()->Format.LayoutWidth, rows);
    } else {
        tb->Flags |= bfTableStart;
        ctx.StartKeepChain(box, range, tb);
        int32_t width = tb->InnerWidth();
        if (doc.ViewMode != 0) {
            const TSection* s = SectionOfPar(doc, tb->FirstPar);
            width = s ? s->PageSetup.TextWidth : width;
        }
        ResolveTableBorders(width, rows);
        if (doc.ViewMode == 0) {
            int32_t heading = 0;
            while (size_t(heading) < rowCount && rows[size_t(heading)]->Format.HeaderRow)
                ++heading;
            tb->HeadingRows = heading;
            tb->HeadingEnd = heading > 0 ? spans[size_t(heading - 1)].End : -1;
        }
    }
    if (!(tb->Flags & bfTableStart)) {
        if (TTableBox* start = TableStartBox(doc, tb->FirstPar, tb); start && start->HeadingHeight > 0) {
            tb->HeadingRows = start->HeadingRows;
            tb->HeadingHeight = start->HeadingHeight;
            tb->HeadingEnd = start->HeadingEnd;
        }
    }

    bool refused = false, anyRow = false;
    int32_t rowTop = -1;
    std::vector<TCellBox*> lastRowCells;
    size_t lastRow = r;
    size_t rowsPlaced = 0;
    for (; r < rowCount; ++r) {
        TTableRow* row = rows[r];
        TRowFormat& f = row->Format;
        const bool firstInBox = !anyRow;
        ctx.PushRestorePoint(rpRow);
        std::vector<TCellBox*> rowCells;
        std::vector<TCellBox*> newCells;
        TTextRange rowRange = row->Range;
        int32_t cellPar = spans[r].First;
        const int32_t n = UsableCellCount(f);
        int32_t prevRight = f.Left + tb->Inset.left;
        int32_t top;
        if (!firstInBox)
            top = rowTop;
        else if (!(tb->Flags & bfTableStart) && tb->HeadingHeight > 0)
            top = tb->HeadingHeight;
        else
            top = (doc.ViewMode == 0 || (tb->Flags & bfTableStart)) && n > 0
                ? f.Cells[0].Borders[bsTop].EdgeWidth / 2
                : 0;
        for (int32_t k = 0; k < n && cellPar < spans[r].End; ++k) {
            TTextRange cellRange;
            doc.GetCellRange(cellPar, cellRange);
            cellPar = cellRange.End.Par + 1;
            TCellFormat& cf = f.Cells[k];
            const int32_t right = tb->Inset.left + cf.Right;
            if (IsContinuation(cf)) {
                bool groupHere = false;
                for (TBox* c : tb->Children)
                    if (c->Kind == bkCell && !(c->Flags & (bfMergedPiece | bfRowEnd))
                        && static_cast<TCellBox*>(c)->MergeRow >= int32_t(r)
                        && LengthsNearlyEqual(static_cast<TCellBox*>(c)->CellRecord->Right, cf.Right))
                        groupHere = true;
                if (groupHere) {
                    LayoutMergedCellPart(*tb, row, k, cellRange, rowRange, prevRight, right, top);
                    prevRight = right;
                    continue;
                }
            }
            TCellBox* cb = AllocCellBox(tb);
            cb->Flags = uint32_t(bfCell | bfArea) | (firstInBox ? uint32_t(bfFirstRowCell) : 0u);
            cb->Story = tb->Story;
            cb->CellIndex = k;
            cb->CellRange = cellRange;
            cb->CellRecord = &cf;
            cb->Row = row;
            cb->RowRange = rowRange;
            if (cf.MergeFirst) {
                int32_t last = int32_t(r);
                for (size_t q = r + 1; q < rowCount && ContinuingCell(rows[q]->Format, cf.Right) >= 0; ++q)
                    last = int32_t(q);
                cb->MergeRow = last;
            } else
                cb->MergeRow = int32_t(r);
            cb->Rect = { prevRight, top, right, top };
            prevRight = right;
            // Insets.
            for (int side = 0; side < 4; ++side) {
                int32_t v = cf.Padding[side] != kUnset32 ? cf.Padding[side] : f.Margins[side];
                (&cb->Inset.left)[side] = v;
            }
            cb->Inset.top += cf.Borders[bsTop].EdgeWidth / 2;
            cb->Inset.bottom += cf.Borders[bsBottom].EdgeWidth / 2;
            cb->Inset.left = std::max(cb->Inset.left, cf.Borders[bsLeft].EdgeWidth / 2);
            cb->Inset.right = std::max(cb->Inset.right, cf.Borders[bsRight].EdgeWidth / 2);
            cb->Rect.bottom = top + cb->Inset.top + cb->Inset.bottom;
            tb->AddChild(cb);
            rowCells.push_back(cb);
            newCells.push_back(cb);
        }
        // Row-end box.
        TCellBox* rowEnd = nullptr;
        const TPar* endPar = doc.ParAt(spans[r].End);
        if (endPar && !IsPlaced(*endPar) && !rowCells.empty()) {
            rowEnd = AllocCellBox(tb);
            rowEnd->Flags = bfCell | bfArea | bfRowEnd;
            rowEnd->Story = tb->Story;
            rowEnd->CellIndex = -1;
            MakeParRange(spans[r].End, 0, 1, rowEnd->CellRange);
            rowEnd->Row = row;
            rowEnd->RowRange = rowRange;
            const TCellBox* lastCell = rowCells.back();
            rowEnd->Rect
                = { lastCell->Rect.right, lastCell->Rect.top, lastCell->Rect.right, lastCell->Rect.top };
            rowEnd->Inset.left
                = (lastCell->CellRecord ? lastCell->CellRecord->Borders[bsRight].EdgeWidth / 2 : 0) + 20;
        }
        // Filling.
        for (TCellBox* cb : newCells) {
            TTextRange cr = cb->CellRange;
            if (!prevCells.empty()) {
                TCellBox* counterpart = nullptr;
                for (TCellBox* pc : prevCells)
                    if (pc->CellRange.Start.Par == cr.Start.Par)
                        counterpart = pc;
                if (counterpart) {
                    const TLine* last = counterpart->LastLine();
                    if (!last)
                        continue;
                    cr.Start = TTextPos { last->Par->GetIndex(), last->EndChar(), 0, 0 };
                    if (last->EndChar() >= last->Par->CharCount)
                        cr.Start = TTextPos { cr.Start.Par + 1, 0, 0, 0 };
                    if (ComparePositions(cr.Start, cr.End) >= 0)
                        continue;
                } else
                    cb->Flags |= bfCellNoCounterpart;
            }
            const uint8_t res = RelayoutRange(*cb, cr);
            if (res & frRestart)
                ctx.ShapeRestart = true;
            if (res & frNothing)
                refused = true;
        }
        if (rowEnd)
            tb->AddChild(rowEnd);
        const bool rowComplete = AreCellsComplete(rowCells, false);
        bool hasMerged = false;
        for (const TCellBox* c : rowCells)
            hasMerged = hasMerged || (c->CellRecord && c->CellRecord->Merged);
        if (!refused && !rowComplete && (f.CantSplit || doc.ViewMode != 0) && !(firstInBox && tbAtTop)
            && !hasMerged)
            refused = true;
        if (refused && firstInBox && tbAtTop && !hasMerged)
            refused = rowCells.empty() || std::all_of(rowCells.begin(), rowCells.end(), [](TCellBox* c) {
                return c->IsEmptyTree();
            });
        if (refused) {
            if (!ctx.ShapeRestart)
                ctx.RollBackTo(rpRow);
            else
                ctx.DropRestorePoint(rpRow);
            break;
        }
        anyRow = true;
        ++rowsPlaced;
        lastRow = r;
        // The row-end mark.
        if (rowEnd) {
            int32_t rowHeight = 0;
            for (const TCellBox* c : rowCells)
                rowHeight = std::max(rowHeight, c->Height());
            rowEnd->MaxHeight = std::max(rowHeight, 1);
            TTextRange er = rowEnd->CellRange;
            doc.PushFlagSet(TModeFlag::ForcedGrowth);
            RelayoutRange(*rowEnd, er);
            doc.PopFlag();
            if (const TLine* mark = rowEnd->FirstLine()) {
                const int32_t w
                    = LayoutUnitsToTwips(mark->EndX()) * 110 / 100 + rowEnd->Inset.left + rowEnd->Inset.right;
                rowEnd->Rect.right = rowEnd->Rect.left + w;
                if (!rowEnd->Children.empty())
                    rowEnd->Children.front()->Rect.right = rowEnd->Children.front()->Rect.left + w;
            }
        }
        ctx.DropRestorePoint(rpRow);
        lastRowCells = rowCells;
        const bool allComplete = AreCellsComplete(rowCells, true);
        if (!allComplete || r + 1 >= rowCount || spans[r].End >= range.End.Par)
            break;
        if (ctx.ChainOpen() && ctx.ChainLastPar() < spans[r].First)
            ctx.DropChain();
        // Common bottom of the cells that end with this row.
        int32_t bottom = rowCells.empty() ? top : LastRealCellBottom(rowCells);
        bottom = std::max(bottom, top + std::abs(f.Height));
        bottom = CloseMergedCells(*tb, int32_t(r), bottom);
        for (TCellBox* c : rowCells)
            if (c->MergeRow <= int32_t(r)) {
                c->Rect.bottom = bottom;
                AlignCellContent(*c);
            }
        if (rowEnd)
            rowEnd->Rect.bottom = std::max(rowEnd->Rect.bottom, rowEnd->Rect.top);
        int32_t granted = 0;
        if (bottom > tb->Height() - tb->Inset.bottom && tb->Parent)
            GrowChild(*tb->Parent, *tb, bottom - (tb->Height() - tb->Inset.bottom), false, granted);
        if ((tb->Flags & bfTableStart) && int32_t(rowsPlaced) == tb->HeadingRows)
            tb->HeadingHeight = bottom;
        rowTop = bottom;
        prevCells.clear();
        ResolveTableBorders(rows.front()->Format.LayoutWidth, rows);
    }
    if (!lastRowCells.empty()) {
        const int32_t bottom = CloseMergedCells(*tb, int32_t(lastRow), LastRealCellBottom(lastRowCells));
        for (TCellBox* c : lastRowCells) {
            c->Rect.bottom = bottom;
            AlignCellContent(*c);
        }
        if ((tb->Flags & bfTableStart) && int32_t(rowsPlaced) == tb->HeadingRows)
            tb->HeadingHeight = bottom;
    }
    if (tb->Inset.top)
        for (TBox* c : tb->Children) {
            c->Rect.top += tb->Inset.top;
            c->Rect.bottom += tb->Inset.top;
        }

    uint8_t result = 0;
    if (!anyRow) {
        ctx.RollBackTo(rpTable);
        if (ctx.ChainOpen()) {
            if (ctx.ChainAtPageTop())
                ctx.DropChain();
            else
                ctx.RollBackChain();
        }
        return uint8_t(frNothing | (ctx.ShapeRestart ? frRestart : 0));
    }
    const bool done = !refused && lastRow + 1 >= rowCount && AreCellsComplete(lastRowCells, false);
    if (done) {
        tb->Flags |= bfTableEnd;
        completed = true;
        range.Start = tableRange.End;
        if (ComparePositions(range.Start, range.End) >= 0)
            result |= frFinished;
        else {
            range.Start = TTextPos { tableRange.End.Par + 1, 0, 0, 0 };
            result |= frPartial;
        }
        AlignTableBox(*tb);
        if (ctx.ChainOpen() && range.Start.Par > ctx.ChainLastPar() + 1)
            ctx.DropChain();
    } else {
        result |= frPartial;
        // The next box continues after the last placed row or inside it.
        range.Start = TTextPos { spans[lastRow].First, 0, 0, 0 };
        AlignTableBox(*tb);
        if (ctx.ChainOpen()) {
            if (refused) {
                if (ctx.ChainAtPageTop() || ctx.ShapeRestart)
                    ctx.DropChain();
                else {
                    const int32_t chainStart = ctx.ChainFirstPar();
                    ctx.RollBackChain();
                    if (!ctx.HasRestorePoint(rpTable)) {
                        range.Start = TTextPos { chainStart, 0, 0, 0 };
                        return frNothing;
                    }
                }
            } else if (spans[lastRow].First > ctx.ChainLastPar() + 1)
                ctx.DropChain();
        }
    }
    ctx.DropRestorePoint(rpTable);
    return result;
}

} // namespace vel
