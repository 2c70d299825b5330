#include "document/layout/tables/TableLayout.h"

#include "document/borders/BorderSet.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/flow/BoxFlow.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/MeasureState.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/layout/pageview/PageView.h"
#include "document/pages/Section.h"
#include "document/tables/TableCacheStamp.h"
#include "document/tables/TableRow.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

namespace vel {

namespace {

struct TEdge {
    int32_t X;
    int32_t Width;
};

// The width a side is drawn at: its own (both lines of a double border), or none when it has no
// border.
int32_t DrawnWidthOf(const TBorderSide& side)
{
    return BorderSideExtent(side);
}

void CollectEdgeWidth(std::vector<TEdge>& edges, int32_t x, const TBorderSide& side)
{
    const int32_t w = side.Style != 0 ? DrawnWidthOf(side) : 0;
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

// What the boxes of one table share while the document's tables stay as they are: its rows and their
// paragraphs, and the width their borders were resolved at. A long table is laid out one page at a
// time; each page reading the whole table again made a table of many pages cost the square of its
// length.
struct TTableMemo {
    TTextRange Range {};
    std::vector<TTableRow*> Rows;
    std::vector<TRowSpan> Spans;
    int32_t ResolvedWidth = -1;
    // The rows' leftmost and rightmost cell edges, while their borders stay resolved.
    bool HasExtent = false;
    int32_t Leftmost = 0;
    int32_t Rightmost = 0;
};

// The memos of a document's tables (one of its extensions), while no table changed anywhere.
struct TTableMemos {
    uint64_t Stamp = 0;
    // By first paragraph; a table being laid out keeps its memo while a table in its cells is laid out.
    std::map<int32_t, std::shared_ptr<TTableMemo>> Tables;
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

int32_t MaxRowNumber(const std::vector<TCellBox*>& cells)
{
    int32_t n = -1;
    for (const TCellBox* c : cells)
        if (c->Row)
            n = std::max(n, c->Row->RowNo);
    return n;
}

} // namespace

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

namespace {

// Stores each row's links to its neighbours; true when a link, the width or a row's geometry changed
// since the borders were last resolved.
bool LinkRows(int32_t width, const std::vector<TTableRow*>& rows)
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
    return changed;
}

// The widths the top and bottom sides of a table's cells are drawn at, row by row: a side's own width
// (none without a border), except inside merged groups. Kept only while the borders are resolved.
class TDrawnWidths {
public:
    explicit TDrawnWidths(const std::vector<TTableRow*>& rows)
    {
        first_.reserve(rows.size() + 1);
        for (const TTableRow* row : rows) {
            first_.push_back(widths_.size());
            const TRowFormat& f = row->Format;
            for (int32_t k = 0; k < UsableCellCount(f); ++k) {
                widths_.push_back(DrawnWidthOf(f.Cells[k].Borders[bsTop]));
                widths_.push_back(DrawnWidthOf(f.Cells[k].Borders[bsBottom]));
            }
        }
        first_.push_back(widths_.size());
    }
    int32_t& Top(size_t row, int32_t cell) { return widths_[first_[row] + size_t(cell) * 2]; }
    int32_t& Bottom(size_t row, int32_t cell) { return widths_[first_[row] + size_t(cell) * 2 + 1]; }

private:
    std::vector<size_t> first_;
    std::vector<int32_t> widths_;
};

// A merged group draws no line between its parts: its continuation cells draw neither top nor bottom,
// except that the last one draws the top cell's bottom.
void HideMergedInnerSides(const std::vector<TTableRow*>& rows, TDrawnWidths& drawn)
{
    for (size_t r = 0; r < rows.size(); ++r) {
        const TRowFormat& f = rows[r]->Format;
        for (int32_t k = 0; k < UsableCellCount(f); ++k) {
            const TCellFormat& top = f.Cells[k];
            if (!top.MergeFirst)
                continue;
            int32_t* lastPieceBottom = nullptr;
            for (size_t q = r + 1; q < rows.size(); ++q) {
                const int32_t kk = ContinuingCell(rows[q]->Format, top.Right);
                if (kk < 0)
                    break;
                drawn.Top(q, kk) = drawn.Bottom(q, kk) = 0;
                lastPieceBottom = &drawn.Bottom(q, kk);
            }
            if (lastPieceBottom)
                *lastPieceBottom = drawn.Bottom(r, k);
        }
    }
}

// Each vertical cell edge is as wide as the widest side meeting there.
void ResolveVerticalEdges(const std::vector<TTableRow*>& rows)
{
    std::vector<TEdge> edges;
    for (TTableRow* row : rows) {
        const TRowFormat& f = row->Format;
        for (int32_t k = 0; k < UsableCellCount(f); ++k) {
            if (IsContinuation(f.Cells[k]))
                continue;
            CollectEdgeWidth(edges, CellLeftEdge(f, k), f.Cells[k].Borders[bsLeft]);
            CollectEdgeWidth(edges, f.Cells[k].Right, f.Cells[k].Borders[bsRight]);
        }
    }
    for (TTableRow* row : rows) {
        TRowFormat& f = row->Format;
        for (int32_t k = 0; k < UsableCellCount(f); ++k) {
            f.Cells[k].EdgeWidth[bsLeft] = EdgeAt(edges, CellLeftEdge(f, k));
            f.Cells[k].EdgeWidth[bsRight] = EdgeAt(edges, f.Cells[k].Right);
        }
    }
}

// Each line between two rows (and above the first and below the last) is as wide as the widest side
// drawn on it.
void ResolveRowLines(const std::vector<TTableRow*>& rows, TDrawnWidths& drawn)
{
    for (size_t line = 0; line <= rows.size(); ++line) {
        TRowFormat* above = line > 0 ? &rows[line - 1]->Format : nullptr;
        TRowFormat* below = line < rows.size() ? &rows[line]->Format : nullptr;
        int32_t w = 0;
        if (above)
            for (int32_t k = 0; k < UsableCellCount(*above); ++k)
                w = std::max(w, drawn.Bottom(line - 1, k));
        if (below)
            for (int32_t k = 0; k < UsableCellCount(*below); ++k)
                w = std::max(w, drawn.Top(line, k));
        if (above)
            for (int32_t k = 0; k < UsableCellCount(*above); ++k)
                above->Cells[k].EdgeWidth[bsBottom] = w;
        if (below)
            for (int32_t k = 0; k < UsableCellCount(*below); ++k)
                below->Cells[k].EdgeWidth[bsTop] = w;
    }
}

} // namespace

void ResolveTableBorders(int32_t width, const std::vector<TTableRow*>& rows)
{
    if (!LinkRows(width, rows))
        return;
    FitTableRowsToWidth(rows, width, true);
    for (TTableRow* row : rows)
        row->Format.LayoutWidth = width;
    TDrawnWidths drawn(rows);
    HideMergedInnerSides(rows, drawn);
    ResolveVerticalEdges(rows);
    ResolveRowLines(rows, drawn);
}

namespace {

// The most recent other table box of the same table (none in headers and footers, none before the
// table's lead paragraph, the first it lays out, is placed).
TTableBox* FindTableBoxOnEarlierPage(TDoc& doc, const TTableBox& filling, int32_t leadPar)
{
    if (filling.Story == stHeadersFooters)
        return nullptr;
    const TPar* first = doc.ParAt(leadPar);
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

// The width a table is aligned in: the table box's in Print Layout, the section's text width in Draft,
// the window's text width in Draft wrapped to the window.
int32_t AlignmentWidth(const TTableBox& table)
{
    TDoc& doc = *table.Doc;
    if (doc.ViewMode == TViewMode::Draft) {
        const TSection* s = SectionOfPar(doc, table.FirstPar);
        return s ? s->PageSetup.TextWidth : table.InnerWidth();
    }
    if (doc.ViewMode == TViewMode::DraftWrap) {
        int32_t content = 0, text = 0;
        GetDraftWidths(doc, content, text);
        return text;
    }
    return table.InnerWidth();
}

// How far the rows move right for the first row's alignment: centred or right in the alignment
// width; a left-aligned table keeps its place in Print Layout and is kept off the left edge in the
// draft views.
// The rows' leftmost left edge and rightmost cell edge; kept in the memo, when there is one, until the
// rows' borders are resolved again.
std::pair<int32_t, int32_t> RowExtent(const std::vector<TTableRow*>& rows, TTableMemo* memo)
{
    if (memo && memo->HasExtent)
        return { memo->Leftmost, memo->Rightmost };
    int32_t leftmost = 0x7FFFFFFF, rightmost = -0x7FFFFFFF;
    for (const TTableRow* row : rows) {
        const int32_t n = UsableCellCount(row->Format);
        leftmost = std::min(leftmost, row->Format.Left);
        if (n > 0)
            rightmost = std::max(rightmost, row->Format.Cells[n - 1].Right);
    }
    if (memo) {
        memo->HasExtent = true;
        memo->Leftmost = leftmost;
        memo->Rightmost = rightmost;
    }
    return { leftmost, rightmost };
}

int32_t AlignmentShift(const TTableBox& table, const std::vector<TTableRow*>& rows, TTableMemo* memo)
{
    const auto [leftmost, rightmost] = RowExtent(rows, memo);
    const int32_t available = AlignmentWidth(table);
    const int32_t align = rows.front()->Format.Align;
    if (align == 1)
        return (available + leftmost - rightmost) / 2 - leftmost;
    if (align == 2)
        return available - rightmost;
    return table.Doc->ViewMode != TViewMode::PrintLayout ? std::max(0, -leftmost) : 0;
}

// Where the table's rows stand: moved by the alignment shift and, in the draft views, no further left
// than the table box's left inset.
int32_t TableShift(const TTableBox& table, const std::vector<TTableRow*>& rows, TTableMemo* memo)
{
    if (rows.empty())
        return 0;
    int32_t shift = AlignmentShift(table, rows, memo);
    if (table.Doc->ViewMode != TViewMode::PrintLayout)
        shift = std::max(shift, -RowExtent(rows, memo).first);
    return shift;
}

// The extent of the table's cells (merged-cell pieces and row ends left out).
TRect CellExtent(const TTableBox& table)
{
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
    return any ? extent : TRect {};
}

// Records the extent of the table box's cells; a box that continues a table with heading rows marks
// its page as repeating them. The cells were placed aligned already (`placedShift`): only a change of
// the rows' geometry while they were laid out can still move them.
void AlignTableBox(
    TTableBox& table, const std::vector<TTableRow*>& rows, TTableMemo* memo, int32_t placedShift)
{
    if (rows.empty())
        return;
    if (const int32_t dx = TableShift(table, rows, memo) - placedShift; dx != 0)
        for (TBox* c : table.Children) {
            c->Rect.left += dx;
            c->Rect.right += dx;
        }
    table.TableRect = CellExtent(table);
    if (!(table.Flags & bfTableStart) && table.HeadingRows > 0)
        if (TPage* page = table.Page())
            page->Flags |= bfRepeatsHeading;
}

// Lays out a piece of a vertically merged cell that continues its group. The piece takes no room
// (its height limit is 0): its empty paragraph is placed so that the paragraph counts as laid out.
void LayoutMergedCellPart(TTableBox& tb, TTableRow* row, int32_t cellIndex, const TTextRange& cellRange,
    const TTextRange& rowRange, int32_t left, int32_t right, int32_t top)
{
    TDoc& doc = *tb.Doc;
    const TPar* par = doc.ParAt(cellRange.Start.Par);
    if (!par || IsPlaced(*par))
        return;
    TPooledBox<TCellBox> piece = MakeCellBox(&tb);
    piece->Flags = bfCell | bfArea | bfMergedPiece;
    piece->Story = tb.Story;
    piece->CellIndex = cellIndex;
    piece->CellRange = cellRange;
    piece->Row = row;
    piece->RowRange = rowRange;
    piece->CellRecord = &row->Format.Cells[cellIndex];
    piece->MaxHeight = 0;
    piece->Rect = { left, top, right, top };
    TCellBox& placed = AdoptChild(tb, std::move(piece));
    TTextRange r = cellRange;
    const TModeFlagHold growth(doc, TModeFlag::ForcedGrowth);
    RelayoutRange(placed, r);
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

// The memo of the table holding `par`, read from the paragraphs when there is none yet: the table's
// rows are numbered and each learns its paragraph range.
std::shared_ptr<TTableMemo> TableMemo(TDoc& doc, int32_t par)
{
    TTableMemos& memos = doc.Extension<TTableMemos>();
    const uint64_t stamp = TableCacheStamp();
    if (memos.Stamp != stamp) {
        memos.Stamp = stamp;
        memos.Tables.clear();
    }
    if (auto it = memos.Tables.upper_bound(par); it != memos.Tables.begin()) {
        --it;
        if (par <= it->second->Range.End.Par)
            return it->second;
    }
    auto memo = std::make_shared<TTableMemo>();
    TTableMemo& m = *memo;
    doc.GetTableRows(par, m.Rows, m.Range);
    m.Spans = RowSpans(doc, m.Range);
    const size_t count = std::min(m.Rows.size(), m.Spans.size());
    for (size_t i = 0; i < count; ++i) {
        m.Rows[i]->RowNo = int32_t(i);
        doc.GetRowRange(m.Spans[i].First, m.Rows[i]->Range);
    }
    memos.Tables[m.Range.Start.Par] = memo;
    return memo;
}

// The first paragraph the table lays out: that of its first row holding cells. A row without cells
// places nothing, not even its end mark.
int32_t LeadParOfTable(const TTableMemo& memo)
{
    const size_t count = std::min(memo.Rows.size(), memo.Spans.size());
    for (size_t r = 0; r < count; ++r)
        if (memo.Spans[r].First < memo.Spans[r].End && UsableCellCount(memo.Rows[r]->Format) > 0)
            return memo.Spans[r].First;
    return memo.Range.Start.Par;
}

// What one call of LayoutTable works with: the table's rows, the table box being filled and how far
// its rows have come.
struct TTableFill {
    TTableFill(TRelayoutContext& ctx, TDoc& doc, std::shared_ptr<TTableMemo> memo)
        : Ctx(ctx)
        , Doc(doc)
        , Memo(std::move(memo))
        , Rows(Memo->Rows)
        , Spans(Memo->Spans)
        , TableRange(Memo->Range)
        , RowCount(std::min(Rows.size(), Spans.size()))
    {
    }
    TRelayoutContext& Ctx;
    TDoc& Doc;
    std::shared_ptr<TTableMemo> Memo;
    const std::vector<TTableRow*>& Rows;
    const std::vector<TRowSpan>& Spans;
    const TTextRange TableRange;
    const size_t RowCount;
    TTableBox* Box = nullptr;
    // How far the rows stand right of their own left edges for the table's alignment. Cells are
    // placed there from the start, so that floating shapes anchored in them are placed where the cells
    // will be shown.
    int32_t Shift = 0;
    // The table box stands at the top of its page (or nothing precedes it in its box).
    bool BoxAtPageTop = false;
    // The last row's cells of an earlier table box of the table, while this box continues that row.
    std::vector<TCellBox*> PrevCells;
    bool Refused = false;
    bool AnyRow = false;
    // The common bottom of the row placed last, where the next row starts.
    int32_t RowTop = -1;
    std::vector<TCellBox*> LastRowCells;
    size_t LastRow = 0;
    size_t RowsPlaced = 0;
    // The box of the table on an earlier page that this box continues.
    TTableBox* Earlier = nullptr;
};

// The rows' borders are worked out again only when the rows or the width changed since the last time.
void ResolveBorders(TTableFill& fill, int32_t width)
{
    if (fill.Memo->ResolvedWidth == width && !fill.Rows.empty()
        && fill.Rows.front()->Format.LayoutWidth == width)
        return;
    ResolveTableBorders(width, fill.Rows);
    fill.Memo->ResolvedWidth = width;
    fill.Memo->HasExtent = false;
}

// Appends the table box below what `box` already holds, as wide as the box.
TTableBox& AppendTableBox(TBox& box, int32_t firstPar)
{
    TPooledBox<TTableBox> table = MakeTableBox(&box);
    table->Flags = bfTable;
    table->FirstPar = firstPar;
    table->Story = box.Story;
    table->Rect.right = box.Width();
    table->Inset.left = box.Inset.left;
    table->Inset.right = box.Inset.right;
    table->Rect.top = table->Rect.bottom
        = box.Children.empty() ? box.Inset.top : box.Children.back()->Rect.bottom;
    return AdoptChild(box, std::move(table));
}

bool IsRowEndPlaced(const TTableFill& fill, size_t row)
{
    const TPar* end = fill.Doc.ParAt(fill.Spans[row].End);
    return end && IsPlaced(*end);
}

// The box continues a table begun on an earlier page: after that box's last row when its cells were
// complete, else with that row again (its cells go on where they stopped).
size_t ContinueEarlierBox(TTableFill& fill, TTableBox& earlier, size_t row)
{
    fill.PrevCells = CollectLastRowCells(earlier);
    if (!fill.PrevCells.empty() && AreCellsComplete(fill.PrevCells, false)) {
        row = size_t(MaxRowNumber(fill.PrevCells) + 1);
        while (row < fill.RowCount && IsRowEndPlaced(fill, row))
            ++row;
        fill.PrevCells.clear();
    } else if (!fill.PrevCells.empty())
        row = size_t(std::max(MaxRowNumber(fill.PrevCells), 0));
    if (!fill.Rows.empty())
        ResolveBorders(fill, fill.Rows.front()->Format.LayoutWidth);
    return row;
}

// The box holds the table's first row: a keep chain may start here, the borders are resolved at the
// box's width (the section's text width in the draft views) and the heading rows are counted.
void StartTable(TTableFill& fill, TBox& box, const TTextRange& range)
{
    TTableBox& table = *fill.Box;
    table.Flags |= bfTableStart;
    fill.Ctx.StartKeepChain(box, range, &table);
    int32_t width = table.InnerWidth();
    if (fill.Doc.ViewMode != TViewMode::PrintLayout) {
        const TSection* s = SectionOfPar(fill.Doc, table.FirstPar);
        width = s ? s->PageSetup.TextWidth : width;
    }
    ResolveBorders(fill, width);
    if (fill.Doc.ViewMode != TViewMode::PrintLayout)
        return;
    int32_t heading = 0;
    while (size_t(heading) < fill.RowCount && fill.Rows[size_t(heading)]->Format.HeaderRow)
        ++heading;
    table.HeadingRows = heading;
    table.HeadingEnd = heading > 0 ? fill.Spans[size_t(heading - 1)].End : -1;
}

// A box that continues the table keeps room for the heading rows the painter repeats at its top.
void TakeHeadingFromStartBox(TTableFill& fill)
{
    TTableBox& table = *fill.Box;
    if (table.Flags & bfTableStart)
        return;
    // The box before took them from the start box already (or is that box): every page need not be
    // searched for it again.
    TTableBox* start = fill.Earlier && fill.Earlier->Story == table.Story ? fill.Earlier : nullptr;
    if (!start)
        start = TableStartBox(fill.Doc, table.FirstPar, &table);
    if (start && start->HeadingHeight > 0) {
        table.HeadingRows = start->HeadingRows;
        table.HeadingHeight = start->HeadingHeight;
        table.HeadingEnd = start->HeadingEnd;
    }
}

// The row the box starts with: the one holding the range start, or where an earlier box of the
// table left off.
size_t FirstRowOfBox(TTableFill& fill, TBox& box, const TTextRange& range)
{
    size_t row = 0;
    while (row < fill.RowCount && fill.Spans[row].End < range.Start.Par)
        ++row;
    if (TTableBox* earlier = FindTableBoxOnEarlierPage(fill.Doc, *fill.Box, LeadParOfTable(*fill.Memo))) {
        fill.Earlier = earlier;
        row = ContinueEarlierBox(fill, *earlier, row);
    } else
        StartTable(fill, box, range);
    TakeHeadingFromStartBox(fill);
    return row;
}

// The top of a row's cells: below the row before, below the repeated heading rows, or half the
// table's top line down.
int32_t RowTop(const TTableFill& fill, const TRowFormat& format, bool firstInBox)
{
    const TTableBox& table = *fill.Box;
    if (!firstInBox)
        return fill.RowTop;
    if (!(table.Flags & bfTableStart) && table.HeadingHeight > 0)
        return table.HeadingHeight;
    const bool topLine = fill.Doc.ViewMode == TViewMode::PrintLayout || (table.Flags & bfTableStart);
    return topLine && UsableCellCount(format) > 0 ? format.Cells[0].EdgeWidth[bsTop] / 2 : 0;
}

// A continuation cell whose merged group already has a cell box in this table box.
bool GroupHasCellHere(const TTableBox& table, const TCellFormat& cell, size_t row)
{
    for (const TBox* c : table.Children)
        if (c->Kind == bkCell && !(c->Flags & (bfMergedPiece | bfRowEnd))
            && static_cast<const TCellBox*>(c)->MergeRow >= int32_t(row)
            && LengthsNearlyEqual(static_cast<const TCellBox*>(c)->CellRecord->Right, cell.Right))
            return true;
    return false;
}

// The number of the last row of the merged group that the top cell at `right` in row `row` begins.
int32_t LastRowOfMerge(const TTableFill& fill, size_t row, int32_t right)
{
    int32_t last = int32_t(row);
    for (size_t q = row + 1; q < fill.RowCount && ContinuingCell(fill.Rows[q]->Format, right) >= 0; ++q)
        last = int32_t(q);
    return last;
}

// The cell's paddings (the row's margins where the cell sets none) and room for half its lines.
void SetCellInsets(TCellBox& cell, const TCellFormat& format, const TRowFormat& row)
{
    for (int side = 0; side < 4; ++side)
        (&cell.Inset.left)[side]
            = format.Padding[side] != kUnset32 ? format.Padding[side] : row.Margins[side];
    cell.Inset.top += format.EdgeWidth[bsTop] / 2;
    cell.Inset.bottom += format.EdgeWidth[bsBottom] / 2;
    cell.Inset.left = std::max(cell.Inset.left, format.EdgeWidth[bsLeft] / 2);
    cell.Inset.right = std::max(cell.Inset.right, format.EdgeWidth[bsRight] / 2);
}

TCellBox& AppendCellBox(TTableFill& fill, size_t row, int32_t cellIndex, const TTextRange& cellRange,
    const TTextRange& rowRange, const TRect& rect, bool firstInBox)
{
    TTableRow* tableRow = fill.Rows[row];
    TCellFormat& format = tableRow->Format.Cells[cellIndex];
    TPooledBox<TCellBox> cell = MakeCellBox(fill.Box);
    cell->Flags = uint32_t(bfCell | bfArea) | (firstInBox ? uint32_t(bfFirstRowCell) : 0u);
    cell->Story = fill.Box->Story;
    cell->CellIndex = cellIndex;
    cell->CellRange = cellRange;
    cell->CellRecord = &format;
    cell->Row = tableRow;
    cell->RowRange = rowRange;
    cell->MergeRow = format.MergeFirst ? LastRowOfMerge(fill, row, format.Right) : int32_t(row);
    cell->Rect = rect;
    SetCellInsets(*cell, format, tableRow->Format);
    cell->Rect.bottom = rect.top + cell->Inset.top + cell->Inset.bottom;
    return AdoptChild(*fill.Box, std::move(cell));
}

// Appends a cell box for each cell of the row, left to right; continuation cells of a merged group
// that has its box here are laid out as pieces instead. Returns the row's cell boxes.
std::vector<TCellBox*> AppendRowCells(
    TTableFill& fill, size_t row, const TTextRange& rowRange, int32_t top, bool firstInBox)
{
    TTableRow* tableRow = fill.Rows[row];
    TRowFormat& format = tableRow->Format;
    TTableBox& table = *fill.Box;
    std::vector<TCellBox*> cells;
    int32_t left = format.Left + table.Inset.left + fill.Shift;
    int32_t cellPar = fill.Spans[row].First;
    const int32_t n = UsableCellCount(format);
    for (int32_t k = 0; k < n && cellPar < fill.Spans[row].End; ++k) {
        TTextRange cellRange;
        fill.Doc.GetCellRange(cellPar, cellRange);
        cellPar = cellRange.End.Par + 1;
        const TCellFormat& cell = format.Cells[k];
        const int32_t right = table.Inset.left + fill.Shift + cell.Right;
        if (IsContinuation(cell) && GroupHasCellHere(table, cell, row))
            LayoutMergedCellPart(table, tableRow, k, cellRange, rowRange, left, right, top);
        else
            cells.push_back(
                &AppendCellBox(fill, row, k, cellRange, rowRange, { left, top, right, top }, firstInBox));
        left = right;
    }
    return cells;
}

// The box of the row-end mark, right of the row's last cell; none once the mark is placed.
TPooledBox<TCellBox> MakeRowEndBox(
    TTableFill& fill, size_t row, const TTextRange& rowRange, const std::vector<TCellBox*>& cells)
{
    if (cells.empty() || IsRowEndPlaced(fill, row) || !fill.Doc.ParAt(fill.Spans[row].End))
        return nullptr;
    TPooledBox<TCellBox> rowEnd = MakeCellBox(fill.Box);
    rowEnd->Flags = bfCell | bfArea | bfRowEnd;
    rowEnd->Story = fill.Box->Story;
    rowEnd->CellIndex = -1;
    MakeParRange(fill.Spans[row].End, 0, 1, rowEnd->CellRange);
    rowEnd->Row = fill.Rows[row];
    rowEnd->RowRange = rowRange;
    const TCellBox& lastCell = *cells.back();
    rowEnd->Rect = { lastCell.Rect.right, lastCell.Rect.top, lastCell.Rect.right, lastCell.Rect.top };
    rowEnd->Inset.left = (lastCell.CellRecord ? lastCell.CellRecord->EdgeWidth[bsRight] / 2 : 0) + 20;
    return rowEnd;
}

// Where a cell continued from the earlier box goes on: after that box's last line. False when nothing
// is left of the cell (or the earlier box placed none of it).
bool ResumeAfter(const TCellBox& counterpart, TTextRange& range)
{
    const TLine* last = counterpart.LastLine();
    if (!last)
        return false;
    range.Start = TTextPos { last->Par->GetIndex(), last->EndChar(), 0, 0 };
    if (last->EndChar() >= last->Par->CharCount)
        range.Start = TTextPos { range.Start.Par + 1, 0, 0, 0 };
    return ComparePositions(range.Start, range.End) < 0;
}

// Flows each cell's paragraphs into its box. A cell that places nothing refuses the row.
void FillCells(TTableFill& fill, const std::vector<TCellBox*>& cells)
{
    for (TCellBox* cell : cells) {
        TTextRange range = cell->CellRange;
        if (!fill.PrevCells.empty()) {
            const TCellBox* counterpart = nullptr;
            for (const TCellBox* prev : fill.PrevCells)
                if (prev->CellRange.Start.Par == range.Start.Par)
                    counterpart = prev;
            if (counterpart) {
                if (!ResumeAfter(*counterpart, range))
                    continue;
            } else
                cell->Flags |= bfCellNoCounterpart;
        }
        const uint8_t result = RelayoutRange(*cell, range);
        if (result & frRestart)
            fill.Ctx.ShapeRestart = true;
        if (result & frNothing)
            fill.Refused = true;
    }
}

// A row that does not complete and may not split is refused, unless it is the box's first row at the
// page top or it holds a merged cell; at the page top only a row that placed nothing at all stays
// refused.
bool IsRowRefused(
    TTableFill& fill, const TRowFormat& format, const std::vector<TCellBox*>& cells, bool firstInBox)
{
    // The completeness check also marks the cells complete, so it runs whatever the answer.
    const bool complete = AreCellsComplete(cells, false);
    const bool merged = std::any_of(
        cells.begin(), cells.end(), [](const TCellBox* c) { return c->CellRecord && c->CellRecord->Merged; });
    const bool firstAtPageTop = firstInBox && fill.BoxAtPageTop;
    bool refused = fill.Refused;
    if (!refused && !complete && (format.CantSplit || fill.Doc.ViewMode != TViewMode::PrintLayout)
        && !firstAtPageTop && !merged)
        refused = true;
    if (refused && firstAtPageTop && !merged)
        refused = cells.empty()
            || std::all_of(cells.begin(), cells.end(), [](const TCellBox* c) { return c->IsEmptyTree(); });
    return refused;
}

// The row-end mark is as tall as the row and a little wider than its line.
void LayoutRowEndMark(TDoc& doc, TCellBox& rowEnd, const std::vector<TCellBox*>& cells)
{
    int32_t rowHeight = 0;
    for (const TCellBox* c : cells)
        rowHeight = std::max(rowHeight, c->Height());
    rowEnd.MaxHeight = std::max(rowHeight, 1);
    TTextRange range = rowEnd.CellRange;
    {
        const TModeFlagHold growth(doc, TModeFlag::ForcedGrowth);
        RelayoutRange(rowEnd, range);
    }
    if (const TLine* mark = rowEnd.FirstLine()) {
        const int32_t w
            = LayoutUnitsToTwips(mark->EndX()) * 110 / 100 + rowEnd.Inset.left + rowEnd.Inset.right;
        rowEnd.Rect.right = rowEnd.Rect.left + w;
        if (!rowEnd.Children.empty())
            rowEnd.Children.front()->Rect.right = rowEnd.Children.front()->Rect.left + w;
    }
}

// When the box starts the table and holds exactly its heading rows so far, their height is kept for
// the boxes that continue the table.
void NoteHeadingHeight(TTableFill& fill, int32_t bottom)
{
    TTableBox& table = *fill.Box;
    if ((table.Flags & bfTableStart) && int32_t(fill.RowsPlaced) == table.HeadingRows)
        table.HeadingHeight = bottom;
}

// A further row follows: the cells ending with this row get one bottom (at least the row's height)
// and are aligned in it, the table box grows to hold them, and the next row starts there.
void CloseRow(
    TTableFill& fill, size_t row, int32_t top, const std::vector<TCellBox*>& cells, TCellBox* rowEnd)
{
    TTableBox& table = *fill.Box;
    int32_t bottom = cells.empty() ? top : LastRealCellBottom(cells);
    bottom = std::max(bottom, top + std::abs(fill.Rows[row]->Format.Height));
    bottom = CloseMergedCells(table, int32_t(row), bottom);
    for (TCellBox* c : cells)
        if (c->MergeRow <= int32_t(row)) {
            c->Rect.bottom = bottom;
            AlignCellContent(*c);
        }
    if (rowEnd)
        rowEnd->Rect.bottom = std::max(rowEnd->Rect.bottom, rowEnd->Rect.top);
    int32_t granted = 0;
    if (bottom > table.Height() - table.Inset.bottom && table.Parent)
        GrowChild(*table.Parent, table, bottom - (table.Height() - table.Inset.bottom), false, granted);
    NoteHeadingHeight(fill, bottom);
    fill.RowTop = bottom;
    fill.PrevCells.clear();
    ResolveBorders(fill, fill.Rows.front()->Format.LayoutWidth);
}

// Lays out one row; false when the rows stop with it (refused, split, or the table or range ends).
bool LayoutRow(TTableFill& fill, size_t row, const TTextRange& range)
{
    TRowFormat& format = fill.Rows[row]->Format;
    const TTextRange rowRange = fill.Rows[row]->Range;
    const bool firstInBox = !fill.AnyRow;
    fill.Ctx.PushRestorePoint(rpRow);
    const int32_t top = RowTop(fill, format, firstInBox);
    const std::vector<TCellBox*> cells = AppendRowCells(fill, row, rowRange, top, firstInBox);
    TPooledBox<TCellBox> pendingRowEnd = MakeRowEndBox(fill, row, rowRange, cells);
    FillCells(fill, cells);
    TCellBox* rowEnd = pendingRowEnd ? &AdoptChild(*fill.Box, std::move(pendingRowEnd)) : nullptr;
    fill.Refused = IsRowRefused(fill, format, cells, firstInBox);
    if (fill.Refused) {
        if (!fill.Ctx.ShapeRestart)
            fill.Ctx.RollBackTo(rpRow);
        else
            fill.Ctx.DropRestorePoint(rpRow);
        return false;
    }
    fill.AnyRow = true;
    ++fill.RowsPlaced;
    fill.LastRow = row;
    if (rowEnd)
        LayoutRowEndMark(fill.Doc, *rowEnd, cells);
    fill.Ctx.DropRestorePoint(rpRow);
    fill.LastRowCells = cells;
    if (!AreCellsComplete(cells, true) || row + 1 >= fill.RowCount || fill.Spans[row].End >= range.End.Par)
        return false;
    if (fill.Ctx.ChainOpen() && fill.Ctx.ChainLastPar() < fill.Spans[row].First)
        fill.Ctx.DropChain();
    CloseRow(fill, row, top, cells, rowEnd);
    return true;
}

// After the last row: its cells (and merged groups ending with it) share the largest bottom among
// them and are aligned in it.
void CloseLastRow(TTableFill& fill)
{
    if (fill.LastRowCells.empty())
        return;
    const int32_t bottom
        = CloseMergedCells(*fill.Box, int32_t(fill.LastRow), LastRealCellBottom(fill.LastRowCells));
    for (TCellBox* c : fill.LastRowCells) {
        c->Rect.bottom = bottom;
        AlignCellContent(*c);
    }
    NoteHeadingHeight(fill, bottom);
}

// The room made above the rows for floating shapes moves every child down.
void MoveBelowTopInset(TTableBox& table)
{
    if (!table.Inset.top)
        return;
    for (TBox* c : table.Children) {
        c->Rect.top += table.Inset.top;
        c->Rect.bottom += table.Inset.top;
    }
}

// Nothing of the table fitted: the box goes, and so does an open keep chain (taken back unless it
// began at the page top).
uint8_t GiveUpTableBox(TRelayoutContext& ctx)
{
    ctx.RollBackTo(rpTable);
    if (ctx.ChainOpen()) {
        if (ctx.ChainAtPageTop())
            ctx.DropChain();
        else
            ctx.RollBackChain();
    }
    return uint8_t(frNothing | (ctx.ShapeRestart ? frRestart : 0));
}

// The table ended in this box: the range goes on after it.
uint8_t FinishTable(TTableFill& fill, TTextRange& range)
{
    TRelayoutContext& ctx = fill.Ctx;
    uint8_t result = 0;
    fill.Box->Flags |= bfTableEnd;
    range.Start = fill.TableRange.End;
    if (ComparePositions(range.Start, range.End) >= 0)
        result |= frFinished;
    else {
        range.Start = TTextPos { fill.TableRange.End.Par + 1, 0, 0, 0 };
        result |= frPartial;
    }
    AlignTableBox(*fill.Box, fill.Rows, fill.Memo.get(), fill.Shift);
    if (ctx.ChainOpen() && range.Start.Par > ctx.ChainLastPar() + 1)
        ctx.DropChain();
    ctx.DropRestorePoint(rpTable);
    return result;
}

// The table goes on in the next box, after the last placed row or inside it. After a refusal an open
// keep chain is taken back, which may take this table box with it.
uint8_t BreakTable(TTableFill& fill, TTextRange& range)
{
    TRelayoutContext& ctx = fill.Ctx;
    range.Start = TTextPos { fill.Spans[fill.LastRow].First, 0, 0, 0 };
    AlignTableBox(*fill.Box, fill.Rows, fill.Memo.get(), fill.Shift);
    if (ctx.ChainOpen()) {
        if (fill.Refused) {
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
        } else if (fill.Spans[fill.LastRow].First > ctx.ChainLastPar() + 1)
            ctx.DropChain();
    }
    ctx.DropRestorePoint(rpTable);
    return frPartial;
}

} // namespace

int32_t TableLeadPar(TDoc& doc, int32_t par)
{
    return LeadParOfTable(*TableMemo(doc, par));
}

uint8_t LayoutTable(TRelayoutContext& ctx, TBox& box, TTextRange& range, bool& completed)
{
    completed = false;
    ctx.PushRestorePoint(rpTable);
    TTableFill fill(ctx, *box.Doc, TableMemo(*box.Doc, range.Start.Par));
    fill.BoxAtPageTop = IsAtPageTop(box) || box.IsEmptyTree();
    fill.Box = &AppendTableBox(box, fill.TableRange.Start.Par);
    size_t row = FirstRowOfBox(fill, box, range);
    fill.Shift = TableShift(*fill.Box, fill.Rows, fill.Memo.get());
    fill.LastRow = row;
    for (; row < fill.RowCount; ++row)
        if (!LayoutRow(fill, row, range))
            break;
    // A cell positioned a floating shape of its own: the page is laid out again with the shape in
    // place, from before the table, rather than the rest of the table moving to the next page.
    if (fill.Ctx.ShapeRestart)
        return GiveUpTableBox(ctx);
    CloseLastRow(fill);
    MoveBelowTopInset(*fill.Box);
    if (!fill.AnyRow)
        return GiveUpTableBox(ctx);
    const bool done
        = !fill.Refused && fill.LastRow + 1 >= fill.RowCount && AreCellsComplete(fill.LastRowCells, false);
    if (!done)
        return BreakTable(fill, range);
    completed = true;
    return FinishTable(fill, range);
}

} // namespace vel
