// The table structure queries of TDoc. Nothing stores where a cell lies in its row or a row in its
// table: every answer comes from scanning paragraphs, with caches for long cells, long rows and whole
// tables. Every scan stays inside the story of the paragraph it starts from and inside the run of
// in-table paragraphs around it, so a table that lacks its closing row-end paragraph (a damaged file)
// ends at its last paragraph instead of sending a scan through the rest of the document.
#include "document/tables/TableQueries.h"

#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "document/tables/TableCacheStamp.h"

#include <algorithm>
#include <atomic>

namespace vel {

namespace {

// The handle in the row-end code of a row-end paragraph; kNilHandle when it holds none.
TTableRowHandle RowHandleOfPar(const TPar& par)
{
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item)) {
        if (item.IsCode && item.Entry.Code == pcRowEnd)
            return item.Entry.Value;
    }
    return kNilHandle;
}

// Looks from the newest entry back, with both ends of a span inclusive. The pointer leads into the
// vector, so it must not be kept across a later push_back or a reset of the caches.
template <typename Entry> const Entry* FindSpan(const std::vector<Entry>& cache, int32_t par)
{
    for (auto it = cache.rbegin(); it != cache.rend(); ++it) {
        if (it->First <= par && par <= it->Last)
            return &*it;
    }
    return nullptr;
}

bool SameTolerantEdge(int32_t a, int32_t b)
{
    return SignificantDifference(a, b) == 0;
}

// The index of the cell of `format` whose right edge is the same edge as `right`, or -1.
int32_t CellWithRightEdge(const TRowFormat& format, int32_t right)
{
    const int32_t count = UsableCellCount(format);
    // Edges are compared with tolerance, so two very narrow cells could both match; the lowest
    // index is returned.
    for (int32_t i = 0; i < count; ++i) {
        if (SameTolerantEdge(format.Cells[i].Right, right))
            return i;
    }
    return -1;
}

} // namespace

// An empty cell is a single paragraph with nothing but its cell-end character, so its range ends
// at offset 1.
bool IsEmptyCellRange(const TTextRange& range)
{
    return range.Start.Par == range.End.Par && range.End.Offset == 1;
}

// Tells whether two runs of cells share the same edges, compared exactly rather than with
// tolerance. Cells 1 to 3 of one row can match cells 2 to 4 of another: the three right edges are
// compared pairwise, then the left edge of the first cells.
bool SameEdgeSpan(
    const TRowFormat& a, int32_t firstA, int32_t lastA, const TRowFormat& b, int32_t firstB, int32_t lastB)
{
    if (lastA - firstA != lastB - firstB || firstA < 0 || firstB < 0 || lastA >= kCellSlots
        || lastB >= kCellSlots)
        return false;
    for (int32_t ia = lastA, ib = lastB; ia >= firstA; --ia, --ib) {
        if (a.Cells[ia].Right != b.Cells[ib].Right)
            return false;
    }
    return CellLeftEdge(a, firstA) == CellLeftEdge(b, firstB);
}

// ---------------------------------------------------------------------------------------------------
// Paragraph tests

bool TDoc::IsParInTable(int32_t par) const
{
    const TPar* p = ParAt(par);
    if (!p)
        return false;
    // An unset property counts as "not in a table". A paragraph number outside the document has
    // already given false, so callers may probe the neighbours of the first and last paragraph.
    const int32_t flag = p->Format.Get(ppInTable);
    return flag != 0 && flag != kUnset32;
}

// The mark must be the paragraph's sole character; a longer paragraph that ends with it does not
// count.
bool TDoc::IsRowEndPar(int32_t par) const
{
    const TPar* p = ParAt(par);
    return p && IsParInTable(par) && p->CharCount == 1 && p->GetLastChar() == scRowEnd;
}

bool TDoc::IsCellEndPar(int32_t par) const
{
    const TPar* p = ParAt(par);
    return p && IsParInTable(par) && p->GetLastChar() == scCellEnd;
}

// Does not ask whether the paragraph is in a table; the scans below combine it with
// SameStoryInTable for that.
bool TDoc::EndsWithCellOrRowEnd(int32_t par) const
{
    const TPar* p = ParAt(par);
    if (!p)
        return false;
    const char16_t last = p->GetLastChar();
    return last == scCellEnd || last == scRowEnd;
}

// The step test shared by the scans. The bounds are checked first, so StoryOfPar is asked only
// about existing paragraphs.
bool TDoc::SameStoryInTable(int32_t par, int story) const
{
    return par >= 0 && par < ParCount() && StoryOfPar(par) == story && IsParInTable(par);
}

// The last paragraph of the run of in-table paragraphs holding `par` (par itself outside a table).
int32_t TDoc::TableLastPar(int32_t par) const
{
    const int story = StoryOfPar(par);
    int32_t last = par;
    while (SameStoryInTable(last + 1, story))
        ++last;
    return last;
}

// Goes back until the paragraph before closes a cell or a row. If paragraphs 11 and 13 end cells
// and 14 is the row end, then 13 leads to 12, while 14 leads to itself: a row-end paragraph is
// treated as a cell of its own.
int32_t TDoc::ScanCellFirst(int32_t par) const
{
    const int story = StoryOfPar(par);
    int32_t first = par;
    while (SameStoryInTable(first - 1, story) && !EndsWithCellOrRowEnd(first - 1))
        --first;
    return first;
}

// The paragraph itself is tested before a step is taken, so one that already closes a cell is its
// own answer and the scan does not run into the next cell.
int32_t TDoc::ScanCellLast(int32_t par) const
{
    const int story = StoryOfPar(par);
    int32_t last = par;
    while (!EndsWithCellOrRowEnd(last) && SameStoryInTable(last + 1, story))
        ++last;
    return last;
}

// Cell ends do not stop this scan, only the row end of the row above or the edge of the table run
// does.
int32_t TDoc::ScanRowFirst(int32_t par) const
{
    const int story = StoryOfPar(par);
    int32_t first = par;
    while (SameStoryInTable(first - 1, story) && !IsRowEndPar(first - 1))
        --first;
    return first;
}

// Like the cell scan, this tests the paragraph itself first: a row-end paragraph belongs to the
// row it closes, not to the next one.
int32_t TDoc::ScanRowLast(int32_t par) const
{
    const int story = StoryOfPar(par);
    int32_t last = par;
    while (!IsRowEndPar(last) && SameStoryInTable(last + 1, story))
        ++last;
    return last;
}

// ---------------------------------------------------------------------------------------------------
// Rows

void TDoc::GetRowRange(int32_t par, TTextRange& out)
{
    int32_t first;
    int32_t last;
    // A cached span holds paragraph numbers, so it is valid only until the paragraphs change;
    // ResetTableCaches must run by then.
    if (const TParSpanCacheEntry* hit = FindSpan(rowCache_, par)) {
        first = hit->First;
        last = hit->Last;
    } else {
        first = ScanRowFirst(par);
        last = ScanRowLast(par);
        // Only long rows are cached. Scanning a short one is cheap, and adding them all would
        // lengthen the linear search through the cache.
        if (last - first > kTableCacheThreshold)
            rowCache_.push_back({ first, last, 0 });
    }
    // A row without its row-end paragraph ends with its last paragraph.
    const int32_t endOffset = IsRowEndPar(last) ? 1 : (ParAt(last) ? ParAt(last)->CharCount : 0);
    MakeRange(first, 0, last, endOffset, out);
}

int32_t TDoc::FirstParOfRow(int32_t par)
{
    TTextRange range;
    GetRowRange(par, range);
    return range.Start.Par;
}

int32_t TDoc::LastParOfRow(int32_t par)
{
    TTextRange range;
    GetRowRange(par, range);
    return range.End.Par;
}

TTableRow* TDoc::GetRowOfPar(int32_t par)
{
    const int32_t last = LastParOfRow(par);
    // The row's handle sits in its row-end paragraph, so without that paragraph no row can be
    // found. Callers must expect null, also for paragraphs outside tables.
    if (!IsRowEndPar(last))
        return nullptr;
    return TableRowOfHandle(RowHandleOfPar(*Pars[size_t(last)]));
}

std::vector<TTableRow*> TDoc::GetRowsOfSelection()
{
    std::vector<TTableRow*> rows;
    auto collect = [&](int32_t from, int32_t to) {
        // The loop variable is moved to the end of each row found, so a row is looked up once per
        // range instead of once per paragraph.
        for (int32_t p = std::max(from, 0); p <= to && p < ParCount(); ++p) {
            if (!IsParInTable(p))
                continue;
            TTextRange rowRange;
            GetRowRange(p, rowRange);
            TTableRow* row = GetRowOfPar(p);
            // Two selection ranges can lie in the same row, for example in two of its cells; the
            // row is still listed once.
            if (row && std::find(rows.begin(), rows.end(), row) == rows.end()) {
                // A side effect callers can use: the range stored in the row is refreshed for the
                // rows returned.
                row->Range = rowRange;
                rows.push_back(row);
            }
            p = std::max(p, rowRange.End.Par);
        }
    };
    if (IsFragmentEmpty(Selection.get())) {
        collect(Caret.Par, Caret.Par);
    } else {
        for (int32_t i = 0; i < Selection->Count(); ++i)
            collect((*Selection)[i].Start.Par, (*Selection)[i].End.Par);
    }
    return rows;
}

// Without a selection this takes the whole table at the caret, whereas GetRowsOfSelection takes
// just the caret's row. Header rows are removed in both cases, so the result can be empty inside a
// table.
std::vector<TTableRow*> TDoc::GetSelectedRows()
{
    std::vector<TTableRow*> rows;
    if (IsFragmentEmpty(Selection.get())) {
        TTextRange table;
        if (IsParInTable(Caret.Par))
            GetTableRows(Caret.Par, rows, table);
    } else {
        rows = GetRowsOfSelection();
    }
    std::erase_if(rows, [](const TTableRow* row) { return row->Format.HeaderRow != 0; });
    return rows;
}

// ---------------------------------------------------------------------------------------------------
// Cells

void TDoc::GetCellRange(int32_t par, TTextRange& out)
{
    int32_t first;
    int32_t last;
    if (const TParSpanCacheEntry* hit = FindSpan(cellCache_, par)) {
        first = hit->First;
        last = hit->Last;
    } else {
        first = ScanCellFirst(par);
        last = ScanCellLast(par);
        if (last - first + 1 > kTableCacheThreshold) {
            cellCache_.push_back({ first, last, 0 });
            // All paragraphs of a cell share one index, so it is counted once from the first
            // paragraph and stored for the span. This spares later queries from deep inside a long
            // cell the walk back to the row's start.
            cellIndexCache_.push_back({ first, last, CellIndexOfPar(first) });
        }
    }
    const TPar* lastPar = ParAt(last);
    MakeRange(first, 0, last, lastPar ? lastPar->CharCount : 0, out);
}

int32_t TDoc::FirstParOfCell(int32_t par)
{
    TTextRange range;
    GetCellRange(par, range);
    return range.Start.Par;
}

int32_t TDoc::LastParOfCell(int32_t par)
{
    TTextRange range;
    GetCellRange(par, range);
    return range.End.Par;
}

// Two paragraphs are in one cell when their cells begin at the same paragraph.
bool TDoc::InSameCell(int32_t a, int32_t b)
{
    return FirstParOfCell(a) == FirstParOfCell(b);
}

int32_t TDoc::CellIndexOfPar(int32_t par)
{
    if (const TParSpanCacheEntry* hit = FindSpan(cellIndexCache_, par))
        return hit->CellIndex;
    // The index is the number of cell ends between the row's start and the paragraph, so the third
    // cell gets 2. A row-end paragraph gets the number of cells in the row, one past the last
    // valid index, which is why callers compare the result with UsableCellCount.
    const int story = StoryOfPar(par);
    int32_t index = 0;
    for (int32_t p = par - 1; SameStoryInTable(p, story); --p) {
        const char16_t last = Pars[size_t(p)]->GetLastChar();
        if (last == scRowEnd)
            break;
        if (last == scCellEnd)
            ++index;
    }
    return index;
}

// Steps count cells onwards from the cell holding par; 0 gives that cell itself. The walk does not
// stop at the row's end, so to reach a cell by index the caller passes the row's first paragraph
// and an index valid in that row. At the end of the document the last range found stays in out.
void TDoc::GetNthCellRange(int32_t par, int32_t count, TTextRange& out)
{
    GetCellRange(par, out);
    for (int32_t k = 0; k < count; ++k) {
        const int32_t next = out.End.Par + 1;
        if (next >= ParCount())
            break;
        GetCellRange(next, out);
    }
}

void TDoc::GetCellBounds(int32_t par, int32_t& left, int32_t& right)
{
    // Set first, so each early return leaves both edges marked as absent. A row-end paragraph also
    // ends up that way, since its index equals the cell count; CellsInColumnBand relies on this.
    left = right = kNoCellEdge;
    const TTableRow* row = GetRowOfPar(par);
    if (!row)
        return;
    const int32_t index = CellIndexOfPar(par);
    if (index >= UsableCellCount(row->Format))
        return;
    left = CellLeftEdge(row->Format, index);
    right = row->Format.Cells[index].Right;
}

// True only for a continuation cell of a vertical merge. The cell that starts the group also has
// Merged set, but its MergeFirst makes the answer false.
bool TDoc::IsInMergedCell(int32_t par)
{
    const TTableRow* row = GetRowOfPar(par);
    if (!row)
        return false;
    const int32_t index = CellIndexOfPar(par);
    if (index >= UsableCellCount(row->Format))
        return false;
    const TCellFormat& cell = row->Format.Cells[index];
    return cell.Merged != 0 && cell.MergeFirst == 0;
}

int32_t TDoc::MergedCellStartPar(int32_t par)
{
    if (!IsInMergedCell(par))
        return par;
    // The layout records the start of the group in laid-out paragraphs; between commands it is current.
    const TPar* p = ParAt(par);
    if (!Flag(TModeFlag::CommandRunning) && !Flag(TModeFlag::UndoRedoRunning) && p && !p->Lines.empty()
        && p->Extras().MergeStartPar >= 0)
        return p->Extras().MergeStartPar;

    // IsInMergedCell returned true, so the row exists and the index is within its cells; neither
    // needs another test.
    const TTableRow* row = GetRowOfPar(par);
    const int32_t right = row->Format.Cells[CellIndexOfPar(par)].Right;
    int32_t rowFirst = FirstParOfRow(par);
    const int story = StoryOfPar(par);
    // Climbs row by row. Rows may be divided differently, so the cell above is found by its right
    // edge and not by its index. If the cell sits in the fourth row and the first row starts the
    // group, the second and third rows must each have a merged cell with that edge.
    while (SameStoryInTable(rowFirst - 1, story)) {
        const int32_t aboveFirst = FirstParOfRow(rowFirst - 1);
        const TTableRow* above = GetRowOfPar(rowFirst - 1);
        if (!above)
            break;
        const int32_t index = CellWithRightEdge(above->Format, right);
        if (index < 0 || above->Format.Cells[index].Merged == 0)
            break;
        if (above->Format.Cells[index].MergeFirst != 0) {
            TTextRange cell;
            GetNthCellRange(aboveFirst, index, cell);
            return cell.Start.Par;
        }
        rowFirst = aboveFirst;
    }
    // The group's start was not reached, so the cell stands for itself.
    return par;
}

// Element k of the result is a cell index in the (k+1)th row below, so the indices may differ from
// row to row. The list is empty unless par lies in the cell that starts a merge group.
std::vector<int32_t> TDoc::ContinuationCellsBelow(int32_t par)
{
    std::vector<int32_t> cells;
    const TTableRow* row = GetRowOfPar(par);
    if (!row)
        return cells;
    const int32_t index = CellIndexOfPar(par);
    if (index >= UsableCellCount(row->Format) || row->Format.Cells[index].MergeFirst == 0)
        return cells;
    const int32_t right = row->Format.Cells[index].Right;
    const int story = StoryOfPar(par);
    int32_t rowEnd = LastParOfRow(par);
    while (IsRowEndPar(rowEnd) && SameStoryInTable(rowEnd + 1, story)) {
        const TTableRow* below = GetRowOfPar(rowEnd + 1);
        if (!below)
            break;
        const int32_t cell = CellWithRightEdge(below->Format, right);
        // A cell below with MergeFirst set begins a group of its own, so it ends this one even
        // when the edges match.
        if (cell < 0 || below->Format.Cells[cell].Merged == 0 || below->Format.Cells[cell].MergeFirst != 0)
            break;
        cells.push_back(cell);
        rowEnd = LastParOfRow(rowEnd + 1);
    }
    return cells;
}

// ---------------------------------------------------------------------------------------------------
// Tables

void TDoc::GetTableRange(int32_t par, TTextRange& out)
{
    // A cached table answers without copying its list of rows: asked for every paragraph of a long
    // table, the copies cost the square of its length.
    for (auto it = tableCache_.rbegin(); it != tableCache_.rend(); ++it) {
        if (it->Range.Start.Par <= par && par <= it->Range.End.Par) {
            out = it->Range;
            return;
        }
    }
    // Not cached yet: GetTableRows works out the range and stores it, so the next question about
    // this table is answered above.
    std::vector<TTableRow*> rows;
    GetTableRows(par, rows, out);
}

void TDoc::GetTableRows(int32_t par, std::vector<TTableRow*>& rows, TTextRange& out)
{
    for (auto it = tableCache_.rbegin(); it != tableCache_.rend(); ++it) {
        if (it->Range.Start.Par <= par && par <= it->Range.End.Par) {
            out = it->Range;
            rows = it->Rows;
            return;
        }
    }
    const int story = StoryOfPar(par);
    int32_t first = par;
    // A table is an unbroken run of in-table paragraphs of one story. Two tables with no ordinary
    // paragraph between them therefore count as one.
    while (SameStoryInTable(first - 1, story))
        --first;
    const int32_t last = TableLastPar(par);
    TTableCacheEntry entry;
    const TPar* lastPar = ParAt(last);
    MakeRange(first, 0, last, lastPar ? lastPar->CharCount : 0, entry.Range);
    for (int32_t p = first; p <= last; ++p) {
        if (IsRowEndPar(p)) {
            // A row whose handle leads to no row object is left out, so the list can be shorter
            // than the number of row-end paragraphs. The rows found are in document order.
            if (TTableRow* row = TableRowOfHandle(RowHandleOfPar(*Pars[size_t(p)])))
                entry.Rows.push_back(row);
        }
    }
    // The results are copied out before the entry is moved into the cache, because the move leaves
    // its list of rows unusable.
    out = entry.Range;
    rows = entry.Rows;
    tableCache_.push_back(std::move(entry));
}

void TDoc::GetSelTableRows(std::vector<TTableRow*>& rows, TTextRange& out)
{
    // With several selected ranges, the first one decides which table is meant.
    const int32_t par = IsFragmentEmpty(Selection.get()) ? Caret.Par : (*Selection)[0].Start.Par;
    GetTableRows(par, rows, out);
}

int32_t TDoc::FirstParOfTable(int32_t par)
{
    TTextRange range;
    GetTableRange(par, range);
    return range.Start.Par;
}

int32_t TDoc::LastParOfTable(int32_t par)
{
    TTextRange range;
    GetTableRange(par, range);
    return range.End.Par;
}

// The in-table tests come first, since GetTableRange also gives a range for a paragraph outside
// tables.
bool TDoc::InSameTable(int32_t a, int32_t b)
{
    return IsParInTable(a) && IsParInTable(b) && FirstParOfTable(a) == FirstParOfTable(b);
}

std::vector<int32_t> TDoc::GetTableColumnEdges(int32_t par, bool merge)
{
    std::vector<TTableRow*> rows;
    TTextRange range;
    GetTableRows(par, rows, range);
    return GetTableColumnEdges(rows, merge);
}

std::vector<int32_t> TDoc::GetTableColumnEdges(const std::vector<TTableRow*>& rows, bool merge)
{
    std::vector<std::pair<int32_t, int32_t>> edges; // (edge, use count)
    // Equal edges are counted here by exact value; the counts later decide which of two nearly
    // equal edges is kept.
    auto add = [&](int32_t edge) {
        for (auto& [value, count] : edges) {
            if (value == edge) {
                ++count;
                return;
            }
        }
        edges.emplace_back(edge, 1);
    };
    for (const TTableRow* row : rows) {
        add(row->Format.Left);
        const int32_t count = UsableCellCount(row->Format);
        for (int32_t i = 0; i < count; ++i)
            add(row->Format.Cells[i].Right);
    }
    // Merging compares neighbours only, so the edges have to be in ascending order first.
    std::sort(edges.begin(), edges.end());
    if (merge && edges.size() > 1) {
        // From the top down, pairwise: of two edges that are one edge, the less used one goes (the
        // higher one when both are used alike), and the scan skips past the pair.
        for (size_t i = edges.size() - 1; i >= 1;) {
            if (LengthsNearlyEqual(edges[i].first, edges[i - 1].first)) {
                // If 1000 is used three times and 1005 once, and the two count as nearly equal,
                // 1005 is dropped. With equal counts the higher edge goes as well.
                const size_t drop = edges[i].second < edges[i - 1].second ? i
                    : edges[i - 1].second < edges[i].second               ? i - 1
                                                                          : i;
                edges.erase(edges.begin() + std::ptrdiff_t(drop));
                // The index is unsigned: taking 2 from 1 would wrap around to a huge value instead
                // of ending the loop.
                if (i < 2)
                    break;
                i -= 2;
            } else {
                --i;
            }
        }
    }
    std::vector<int32_t> result;
    result.reserve(edges.size());
    for (const auto& [value, count] : edges)
        result.push_back(value);
    return result;
}

namespace {
// One counter serves all documents, so a reset in one of them also outdates results kept for the
// others. That costs a recalculation but cannot leave an old result in use.
std::atomic<uint64_t> gTableCacheStamp { 1 };
} // namespace

uint64_t TableCacheStamp()
{
    // Relaxed order is enough for comparing the number itself; it does not make other data written
    // by another thread visible.
    return gTableCacheStamp.load(std::memory_order_relaxed);
}

// Has to run whenever paragraphs, their table marks or the rows change, because the caches hold
// paragraph numbers and row pointers. The four caches are dropped together, since they describe
// the same paragraphs.
void TDoc::ResetTableCaches()
{
    gTableCacheStamp.fetch_add(1, std::memory_order_relaxed);
    tableCache_.clear();
    rowCache_.clear();
    cellCache_.clear();
    cellIndexCache_.clear();
}

// ---------------------------------------------------------------------------------------------------
// Selections and tables

void TDoc::NormalizeFragment(TCompoundFragment& ranges)
{
    auto parLength = [this](int32_t par) { return ParAt(par) ? ParAt(par)->CharCount : 0; };
    for (int32_t i = 0; i < ranges.Count(); ++i) {
        TTextRange& range = ranges[i];
        const int32_t par = range.End.Par;
        // A range within the last paragraph of a cell that takes in the cell-end mark stands for
        // the whole cell, so its start moves back to the cell's first paragraph.
        if (range.Start.Par == par && range.End.Offset == parLength(par) && IsCellEndPar(par))
            MakePos(FirstParOfCell(par), 0, range.Start);
    }
    ranges.Normalize();

    const bool hasTables = !Rows.empty();
    auto atCellStart
        = [&](const TTextPos& pos) { return pos.Offset == 0 && FirstParOfCell(pos.Par) == pos.Par; };
    auto atCellEnd = [&](const TTextPos& pos) {
        return pos.Offset == parLength(pos.Par) && LastParOfCell(pos.Par) == pos.Par;
    };
    // Decides whether two touching ranges may become one when a table is involved. The first pass
    // joins pieces within one row, the second joins whole rows with each other or with text around
    // the table. The order matters: cells joined to a full row in the first pass can pass the row
    // test in the second.
    auto tableRuleAllows = [&](int pass, const TTextRange& p, const TTextRange& r) {
        if (pass == 0) {
            if (!IsParInTable(p.End.Par) || !IsParInTable(r.Start.Par))
                return false;
            // Two pieces that begin in one cell and end in one cell may be joined even if they do
            // not cover it completely.
            if (InSameCell(p.Start.Par, r.Start.Par) && InSameCell(p.End.Par, r.End.Par))
                return true;
            // Across cells of one row, the joined range must begin at the start of a cell and
            // finish at the end of one, so no partly selected cell is drawn into a larger range.
            return IsParInTable(p.Start.Par) && IsParInTable(r.End.Par)
                && FirstParOfRow(p.Start.Par) == FirstParOfRow(r.End.Par) && atCellStart(p.Start)
                && atCellEnd(r.End);
        }
        // The earlier range must reach the end of its last row and begin no later than that row's
        // start; a partly covered row stays apart from what follows.
        if (IsParInTable(p.End.Par)) {
            TTextRange row;
            GetRowRange(p.End.Par, row);
            if (!PositionsEqual(p.End, row.End) || ComparePositions(p.Start, row.Start) > 0)
                return false;
        }
        if (!IsParInTable(r.Start.Par))
            return true;
        TTextRange row;
        GetRowRange(r.Start.Par, row);
        // The same demand on the later range: it begins exactly at a row's start and covers at
        // least that row.
        return PositionsEqual(r.Start, row.Start) && ComparePositions(r.End, row.End) >= 0;
    };
    const int passes = hasTables ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        // Runs from the end, so removing range i does not shift the pairs still to be looked at.
        for (int32_t i = ranges.Count() - 1; i >= 1; --i) {
            TTextRange& p = ranges[i - 1];
            const TTextRange& r = ranges[i];
            // Only ranges that touch are candidates: one ends at the end of a paragraph and the
            // other begins at the start of the next, in the same story.
            if (p.End.Offset != parLength(p.End.Par) || r.Start.Offset != 0 || r.Start.Par != p.End.Par + 1
                || StoryOfPar(p.End.Par) != StoryOfPar(r.Start.Par))
                continue;
            const bool allowed = !hasTables || (!IsParInTable(p.End.Par) && !IsParInTable(r.Start.Par))
                || tableRuleAllows(pass, p, r);
            if (!allowed)
                continue;
            p.End = r.End;
            ranges.DeleteRange(i);
        }
    }
}

TFragmentPtr TDoc::SplitFragmentAtRows(const TCompoundFragment& ranges)
{
    TFragmentPtr result = CloneFragment(ranges);
    NormalizeFragment(*result);
    // Goes from the last range to the first, because pieces are inserted behind i and would
    // otherwise shift ranges not yet handled.
    for (int32_t i = result->Count() - 1; i >= 0; --i) {
        TTextRange range = (*result)[i];
        if (IsRangeEmpty(range))
            continue;
        std::vector<TTextRange> pieces; // in reverse document order
        // Peels rows off the end of the range until its start lies in the row that is left. Take
        // rows 10 to 12 and 13 to 15, whose last paragraphs are row ends, and a range from 11 to
        // 15: the piece 13 to 14 is cut off, 11 to 12 remains, and the step after the loop
        // shortens it to 11.
        while (true) {
            int32_t endPar = range.End.Par;
            if (!IsParInTable(endPar)) {
                // The range ends after a table: the part from the last table paragraph on stays one range.
                int32_t p = endPar - 1;
                while (p >= range.Start.Par && !IsParInTable(p))
                    --p;
                // No table paragraph is left in the range, so the rest is plain text and stays in
                // one piece.
                if (p < range.Start.Par || (p == range.Start.Par && !IsParInTable(p)))
                    break;
                TTextRange tail;
                MakeRange(p + 1, 0, range.End.Par, range.End.Offset, tail);
                pieces.push_back(tail);
                MakeRange(range.Start.Par, range.Start.Offset, p, Pars[size_t(p)]->CharCount, range);
                endPar = p;
            }
            TTextRange row;
            GetRowRange(endPar, row);
            if (ComparePositions(range.Start, row.Start) >= 0)
                break;
            TTextRange piece;
            piece.Start = row.Start;
            piece.End = range.End;
            if (IsRowEndPar(endPar) && endPar == row.End.Par) {
                // A damaged row may consist of its row-end paragraph alone: nothing of it is kept.
                if (endPar > row.Start.Par)
                    MakePos(endPar - 1, Pars[size_t(endPar - 1)]->CharCount, piece.End);
                else
                    piece.End = piece.Start;
            }
            pieces.push_back(piece);
            // The range starts before this row, and a row starts at offset 0, so a paragraph
            // before it exists.
            const int32_t before = row.Start.Par - 1;
            MakePos(before, Pars[size_t(before)]->CharCount, range.End);
        }
        // The range now lies within one row (or outside tables); its row-end paragraph is cut off.
        const int32_t endPar = range.End.Par;
        if (IsRowEndPar(endPar)) {
            if (range.Start.Par == endPar)
                MakeRange(endPar, 0, endPar, 0, range);
            else
                MakePos(endPar - 1, Pars[size_t(endPar - 1)]->CharCount, range.End);
        }
        (*result)[i] = range;
        // The pieces were gathered from the end backwards. Inserting each one at the same place
        // pushes the earlier inserted ones back, which restores document order.
        for (const TTextRange& piece : pieces)
            result->InsertRange(i + 1, piece);
    }
    // Pieces of neighbouring rows have a row-end paragraph between them, so they do not touch and
    // this call does not join them again.
    NormalizeFragment(*result);
    return result;
}

void TDoc::ExpandFragmentToCells(TCompoundFragment& ranges)
{
    std::vector<TTextRange> cells;
    // First paragraph of the cell in which the last widened range ended. A range that starts in
    // that cell adds nothing, which keeps several selections inside one cell from listing it
    // repeatedly.
    int32_t previousCell = -1;
    for (int32_t i = 0; i < ranges.Count(); ++i) {
        const TTextRange& range = ranges[i];
        if (!IsParInTable(range.Start.Par)) {
            cells.push_back(range); // text outside tables has no cells to widen to
            previousCell = -1;
            continue;
        }
        const int32_t startCell = FirstParOfCell(range.Start.Par);
        if (startCell == previousCell)
            continue;
        TTextRange cell;
        GetCellRange(range.Start.Par, cell);
        while (true) {
            // GetCellRange treats a row-end paragraph as a cell of its own; it is stepped over
            // here, so the walk continues into the next row.
            if (!IsRowEndPar(cell.Start.Par))
                cells.push_back(cell);
            // Also stops at the end of the table when the range runs on into text behind it.
            if (cell.End.Par >= range.End.Par || !IsParInTable(cell.End.Par + 1))
                break;
            GetCellRange(cell.End.Par + 1, cell);
        }
        previousCell = FirstParOfCell(range.End.Par);
    }
    if (cells.empty())
        return;
    // The cells were collected apart because the ranges being read are replaced only now. With
    // nothing collected, the fragment has been left as it was.
    ranges.SetRange(cells.front());
    for (size_t i = 1; i < cells.size(); ++i)
        ranges.AppendRange(cells[i]);
}

TFragmentPtr TDoc::CellsInColumnBand(
    const TTextRange& range, int32_t firstRow, int32_t lastRow, int32_t bandLeft, int32_t bandRight)
{
    TFragmentPtr result = AcquireFragment();
    bool any = false;
    // An unset first row switches the row filter off, and lastRow is then ignored.
    const bool filter = firstRow != kUnset32;
    const int32_t tableFirst = FirstParOfTable(range.Start.Par);
    // Row numbers count from the table's first row.
    int32_t rowNo = 0;
    // Steps from row to row and counts those that end before the range starts. If the range starts
    // in the table's third row, rowNo is 2 when the main loop begins.
    for (int32_t p = tableFirst; p < range.Start.Par && p < ParCount(); p = LastParOfRow(p) + 1) {
        if (LastParOfRow(p) >= range.Start.Par)
            break;
        ++rowNo;
    }
    for (int32_t p = FirstParOfRow(range.Start.Par); p <= range.End.Par && IsParInTable(p); ++rowNo) {
        const int32_t rowLast = LastParOfRow(p);
        if (!filter || (rowNo >= firstRow && rowNo <= lastRow)) {
            for (int32_t c = p; c <= rowLast;) {
                TTextRange cell;
                GetCellRange(c, cell);
                int32_t left;
                int32_t right;
                GetCellBounds(c, left, right);
                // The three tests find a cell that overlaps the band, ignoring insignificant
                // differences. For a band from 1000 to 2000, a cell from 500 to 1500 counts by its
                // right edge and one from 500 to 2500 because it covers the band. A cell from 2000
                // to 3000 merely touches it and is left out.
                const bool leftIn = SignificantDifference(left, bandLeft) >= 0
                    && SignificantDifference(left, bandRight) < 0;
                const bool rightIn = SignificantDifference(right, bandLeft) > 0
                    && SignificantDifference(right, bandRight) <= 0;
                const bool covers = SignificantDifference(left, bandLeft) < 0
                    && SignificantDifference(right, bandRight) > 0;
                // A row-end paragraph has no edges and is taken only when the band itself was
                // built from one.
                const bool rowEnds = bandLeft == kNoCellEdge && left == kNoCellEdge;
                if (leftIn || rightIn || covers || rowEnds) {
                    // The first cell replaces the content of the acquired fragment, and later ones
                    // are added behind it.
                    if (any)
                        result->AppendRange(cell);
                    else
                        result->SetRange(cell);
                    any = true;
                }
                c = cell.End.Par + 1;
            }
        }
        p = rowLast + 1;
    }
    return result;
}

std::vector<int32_t> TDoc::SelectedCellStarts()
{
    std::vector<int32_t> starts;
    auto add = [&](int32_t par) {
        if (std::find(starts.begin(), starts.end(), par) == starts.end())
            starts.push_back(par);
    };
    if (IsFragmentEmpty(Selection.get())) {
        if (IsParInTable(Caret.Par))
            add(FirstParOfCell(Caret.Par));
        return starts;
    }
    // Splitting first limits each range to one row without its row-end paragraph, or to text
    // outside tables.
    TFragmentPtr split = SplitFragmentAtRows(*Selection);
    for (int32_t i = 0; i < split->Count(); ++i) {
        const TTextRange& range = (*split)[i];
        for (int32_t p = range.Start.Par; p <= range.End.Par && p < ParCount(); ++p) {
            if (!IsParInTable(p) || IsRowEndPar(p))
                continue;
            const int32_t first = FirstParOfCell(p);
            add(first);
            // Jumps to the end of the cell, so the loop goes on with the next cell instead of the
            // next paragraph.
            p = LastParOfCell(p);
        }
    }
    return starts;
}

bool TDoc::IsSelectionInOneTable()
{
    if (IsFragmentEmpty(Selection.get()))
        return IsParInTable(Caret.Par);
    // Both ends of each range must lie in the table of this paragraph. If it is outside a table,
    // InSameTable fails on the first range.
    const int32_t anchor = (*Selection)[0].Start.Par;
    for (int32_t i = 0; i < Selection->Count(); ++i) {
        const TTextRange& range = (*Selection)[i];
        if (!InSameTable(anchor, range.Start.Par) || !InSameTable(anchor, range.End.Par))
            return false;
    }
    return true;
}

// Widens a range sideways over neighbouring continuation cells of the same row, a whole cell at a
// time. The row limits are taken before the range moves, and the strict comparison with the last
// paragraph keeps the row end out.
void TDoc::ExtendOverContinuationCells(TTextRange& range)
{
    const int32_t rowFirst = FirstParOfRow(range.Start.Par);
    while (range.Start.Par - 1 >= rowFirst && IsInMergedCell(range.Start.Par - 1))
        MakePos(FirstParOfCell(range.Start.Par - 1), 0, range.Start);
    const int32_t rowLast = LastParOfRow(range.End.Par);
    while (range.End.Par + 1 < rowLast && IsInMergedCell(range.End.Par + 1)) {
        const int32_t last = LastParOfCell(range.End.Par + 1);
        MakePos(last, Pars[size_t(last)]->CharCount, range.End);
    }
}

// Returns 3 for the whole table, 2 for whole rows, 1 for whole columns and 0 for anything else.
// The tests run in that order of size: a selection that covers all rows also covers all columns
// and must be reported as the table, so the row test comes before the column test.
int TDoc::TableSelectionType()
{
    if (!IsSelectionInOneTable())
        return 0;
    std::vector<TTableRow*> tableRows;
    TTextRange table;
    if (IsFragmentEmpty(Selection.get())) {
        const TTableRow* row = GetRowOfPar(Caret.Par);
        // A caret without a selection counts as a row only if the row has a single cell. It then
        // stands for the table when that is the only row.
        if (!row || UsableCellCount(row->Format) != 1)
            return 0;
        GetTableRows(Caret.Par, tableRows, table);
        return tableRows.size() > 1 ? 2 : 3;
    }
    GetTableRows((*Selection)[0].Start.Par, tableRows, table);
    TFragmentPtr split = SplitFragmentAtRows(*Selection);
    if (IsFragmentEmpty(split.get()))
        return size_t(Selection->Count()) == tableRows.size() ? 3 : 2;

    // Whole cells next to continuation cells count as covering those too.
    TFragmentPtr widened = CloneFragment(*split);
    bool moved = false;
    for (int32_t i = 0; i < widened->Count(); ++i) {
        TTextRange& range = (*widened)[i];
        const TPar* endPar = ParAt(range.End.Par);
        // Only ranges that include the cell-end mark are widened; a selection of part of a cell's
        // text stays as it is.
        if (!endPar || !IsCellEndPar(range.End.Par) || range.End.Offset != endPar->CharCount)
            continue;
        const TTextRange before = range;
        ExtendOverContinuationCells(range);
        moved = moved || !RangesEqual(before, range);
    }
    // Widening changed at least one range, so the split is made again from the widened copy and
    // the tests below see the same form as before.
    if (moved)
        split = SplitFragmentAtRows(*widened);

    // Whole rows.
    bool wholeRows = true;
    std::vector<int32_t> rowsSeen;
    for (int32_t i = 0; i < split->Count() && wholeRows; ++i) {
        const TTextRange& range = (*split)[i];
        TTextRange row;
        GetRowRange(range.Start.Par, row);
        TTextRange withoutEnd;
        // The split cut off the row-end paragraphs, so a fully selected row is compared without
        // its own. The value is -1 if the row end is the document's first paragraph.
        const int32_t beforeEnd = row.End.Par - 1;
        MakeRange(
            row.Start.Par, 0, beforeEnd, beforeEnd >= 0 ? Pars[size_t(beforeEnd)]->CharCount : 0, withoutEnd);
        wholeRows = RangesEqual(range, withoutEnd);
        if (std::find(rowsSeen.begin(), rowsSeen.end(), row.Start.Par) == rowsSeen.end())
            rowsSeen.push_back(row.Start.Par);
    }
    // Each range was a full row, so the number of distinct rows decides between some rows and the
    // whole table.
    if (wholeRows)
        return rowsSeen.size() == tableRows.size() ? 3 : 2;

    // Whole columns: the cells of the bands of the first selected row, over all rows, must be exactly
    // the selection.
    const int32_t firstRowStart = FirstParOfRow((*split)[0].Start.Par);
    TFragmentPtr columns = AcquireFragment();
    bool anyColumn = false;
    // The right edge reached by the bands so far. The lowest possible value lets the first band
    // through; a later range that does not reach further right is already covered.
    int32_t handledRight = INT32_MIN;
    for (int32_t i = 0; i < split->Count(); ++i) {
        const TTextRange& range = (*split)[i];
        if (FirstParOfRow(range.Start.Par) != firstRowStart)
            break;
        int32_t left;
        int32_t right;
        int32_t lastLeft;
        int32_t lastRight;
        GetCellBounds(range.Start.Par, left, right);
        GetCellBounds(range.End.Par, lastLeft, lastRight);
        if (left == kNoCellEdge || lastRight == kNoCellEdge)
            break;
        if (SignificantDifference(lastRight, handledRight) <= 0)
            continue;
        handledRight = lastRight;
        // Unset row numbers ask for the band across all rows of the table.
        TFragmentPtr band = CellsInColumnBand(table, kUnset32, kUnset32, left, lastRight);
        if (IsFragmentEmpty(band.get()))
            continue;
        if (anyColumn)
            AppendFragment(*columns, *band);
        else
            columns->Assign(*band);
        anyColumn = true;
    }
    if (anyColumn) {
        // The split fragment was normalised at its end, so the columns need the same treatment
        // before the two can be compared range by range.
        NormalizeFragment(*columns);
        if (columns->Equals(*split))
            return 1;
    }

    // One whole cell of a row that has only that cell.
    if (split->Count() == 1) {
        const TTextRange& range = (*split)[0];
        TTextRange cell;
        GetCellRange(range.Start.Par, cell);
        const TTableRow* row = GetRowOfPar(range.Start.Par);
        // In a row with a single cell, selecting that whole cell means selecting the row.
        if (row && UsableCellCount(row->Format) == 1 && RangesEqual(cell, range))
            return 2;
    }
    return 0;
}

} // namespace vel
