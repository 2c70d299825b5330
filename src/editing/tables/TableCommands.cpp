/*
 * Carries out the structural table commands: deleting, merging and splitting cells, splitting a
 * table, evening out rows and columns, inserting rows and columns, and moving from cell to cell. A
 * table lives in two places that must agree, the paragraphs with their cell end marks and the row
 * formats with their cell edges, so most commands change both and then call RepairTable. Cells are
 * addressed by row and cell index, and the paragraph numbers behind them go stale with each
 * insertion or deletion. For that reason the code either reads the row places again after a change
 * or works from the end of the table to its start. Mode flags pushed at the start of a command
 * must be popped on each way out.
 */
#include "editing/tables/TableCommands.h"

#include "document/borders/BorderSet.h"
#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"
#include "document/tables/TableQueries.h"
#include "editing/EditState.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/tables/FormatRowsStep.h"
#include "editing/tables/TableEditing.h"
#include "editing/undo/PostEdit.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

namespace vel {

namespace {

// A cell by its place: the row's index in the table and the cell's index in the row.
struct TCellPlace {
    int32_t Row = 0;
    int32_t Cell = 0;
    bool operator<(const TCellPlace& other) const
    {
        // Ordering by row and then by cell lets a sorted list be walked backwards from the bottom
        // row up and from right to left, which keeps the places not yet visited valid.
        return Row != other.Row ? Row < other.Row : Cell < other.Cell;
    }
};

TTextPos TableCommandsPos(int32_t par, int32_t offset)
{
    return TTextPos { par, offset, 0, 0 };
}

// The first and last paragraph of cell `cell` of the row starting at `rowFirst`.
TTextRange NthCell(TDoc& doc, int32_t rowFirst, int32_t cell)
{
    TTextRange range;
    doc.GetNthCellRange(rowFirst, cell, range);
    return range;
}

// Finds the row whose paragraph range holds `par`, the row-end paragraph included, and gives -1
// for a paragraph outside the rows listed.
int32_t RowIndexOfPar(const std::vector<TRowPlace>& places, int32_t par)
{
    for (size_t r = 0; r < places.size(); ++r)
        if (par >= places[r].First && par <= places[r].Last)
            return int32_t(r);
    return -1;
}

// The cells the selection covers (split at rows), or the caret's cell; row-end paragraphs are left out.
std::vector<TCellPlace> TableCommandsSelectedCells(TDoc& doc, const std::vector<TRowPlace>& places)
{
    // The set drops cells reported twice and leaves the result sorted by row and cell, an order
    // that SplitCells depends on.
    std::set<TCellPlace> cells;
    for (const int32_t start : doc.SelectedCellStarts()) {
        if (doc.IsRowEndPar(start))
            continue;
        const int32_t r = RowIndexOfPar(places, start);
        if (r >= 0)
            cells.insert({ r, doc.CellIndexOfPar(start) });
    }
    return { cells.begin(), cells.end() };
}

// A selection counts from its first range's start; the caret is used when nothing is selected.
int32_t SelectionTablePar(TDoc& doc)
{
    return HasSelection(doc) ? (*doc.Selection)[0].Start.Par : doc.Caret.Par;
}

void RepairAndPlaceCaret(TDoc& doc, int32_t par)
{
    par = std::clamp(par, 0, doc.ParCount() - 1);
    RepairTable(doc, par);
    // The repair can change the number of paragraphs, so the position is limited again before the
    // caret goes there.
    par = std::clamp(par, 0, doc.ParCount() - 1);
    SetPostCaret(doc, TableCommandsPos(par, 0));
}

// Takes cell `cell` out of a row format: the cells after it move down a slot and left by its width.
void RemoveCellFromFormat(TRowFormat& f, int32_t cell, bool shiftEdges)
{
    const int32_t cells = UsableCellCount(f);
    // The width has to be read before the loop overwrites the slot. With edges 1000, 2000, 3000,
    // removing cell 1 leaves 1000, 2000 when edges shift and 1000, 3000 when they don't.
    const int32_t width = CellWidth(f, cell);
    for (int32_t c = cell; c + 1 < cells; ++c) {
        f.Cells[c] = f.Cells[c + 1];
        if (shiftEdges)
            f.Cells[c].Right -= width;
    }
    // The slot that falls free is reset, so no stale cell format stays behind the new cell count.
    f.Cells[cells - 1] = TCellFormat {};
    f.CellCount = cells - 1;
}

// Inserts `count` copies of `model` at slot `at`, each `width` wide, the cells after them moving right.
void InsertCellsInFormat(TRowFormat& f, int32_t at, int32_t count, const TCellFormat& model, int32_t width)
{
    const int32_t cells = UsableCellCount(f);
    // The left edge of the insertion point is taken before slots move. With Left 0 and edges 1000,
    // 2000, one cell 500 wide inserted at slot 1 gives 1000, 1500, 2500. The caller has to make
    // sure that the row has room for the added cells.
    const int32_t left = at == 0 ? f.Left : f.Cells[at - 1].Right;
    // Copying starts at the last cell so that no slot is overwritten before it has been moved.
    for (int32_t c = cells - 1; c >= at; --c) {
        f.Cells[c + count] = f.Cells[c];
        f.Cells[c + count].Right += count * width;
    }
    for (int32_t k = 0; k < count; ++k) {
        f.Cells[at + k] = model;
        // New cells belong to no merged group even when the cell they copy does.
        f.Cells[at + k].MergeFirst = 0;
        f.Cells[at + k].Merged = 0;
        f.Cells[at + k].Right = left + (k + 1) * width;
    }
    f.CellCount = cells + count;
}

// Cells of the rows below `row` at the same edges: the column a cell shifts up in.
std::vector<TCellPlace> CellsBelow(TDoc& doc, const std::vector<TRowPlace>& places, const TCellPlace& top)
{
    (void)doc;
    std::vector<TCellPlace> below;
    const TRowFormat& f = places[size_t(top.Row)].Row->Format;
    const int32_t left = CellLeftEdge(f, top.Cell);
    const int32_t right = f.Cells[top.Cell].Right;
    // The column must be unbroken: the search ends at the first row without a matching cell, even
    // when a row further down has one again. Continuation cells of a merged group don't count as a
    // match.
    for (size_t r = size_t(top.Row) + 1; r < places.size(); ++r) {
        const TRowFormat& g = places[r].Row->Format;
        bool found = false;
        for (int32_t c = 0; c < UsableCellCount(g); ++c)
            if (CellLeftEdge(g, c) == left && !ContinuesMergedGroup(g.Cells[c])
                && std::abs(g.Cells[c].Right - right) <= kEdgeTolerance) {
                below.push_back({ int32_t(r), c });
                found = true;
                break;
            }
        if (!found)
            break;
    }
    return below;
}

// Deleting a cell and moving the contents of the cells below it up by one.
void ShiftCellsUp(TDoc& doc, int32_t tablePar, const TCellPlace& top)
{
    std::vector<TRowPlace> places = RowPlacesOfTable(doc, tablePar);
    // The chain lists the deleted cell and the cells under it from top to bottom; the content of
    // each link moves into the place of the link before it.
    std::vector<TCellPlace> chain { top };
    for (const TCellPlace& c : CellsBelow(doc, places, top))
        chain.push_back(c);
    const TTextRange first = NthCell(doc, places[size_t(top.Row)].First, top.Cell);
    // With nothing below to move up, the cell stays in place and just loses its content.
    if (chain.size() == 1) {
        EmptyCell(doc, first.Start.Par);
        return;
    }
    // The look of the lowest cell is read now, because that cell's paragraphs will have moved away
    // when its empty replacement is made.
    const TCellLook look
        = CellLookAt(doc, NthCell(doc, places[size_t(chain.back().Row)].First, chain.back().Cell).Start.Par);
    // The cell end mark goes too, so the row is one cell short until the next cell's paragraphs,
    // mark included, arrive. This gap travels down the chain with each move.
    DeleteParagraphs(doc, first.Start.Par, first.End.Par);
    for (size_t i = 1; i < chain.size(); ++i) {
        places = RowPlacesOfTable(doc, tablePar);
        // The cell above lost its paragraphs: what now stands at its index is where the lower one goes.
        const TTextRange target = NthCell(doc, places[size_t(chain[i - 1].Row)].First, chain[i - 1].Cell);
        const TTextRange source = NthCell(doc, places[size_t(chain[i].Row)].First, chain[i].Cell);
        MoveParagraphs(doc, source.Start.Par, source.End.Par - source.Start.Par + 1, target.Start.Par);
    }
    places = RowPlacesOfTable(doc, tablePar);
    const TTextRange last = NthCell(doc, places[size_t(chain.back().Row)].First, chain.back().Cell);
    // The gap has reached the lowest row of the chain; an empty cell there brings the row's marks
    // back to the cell count of its format, which was never changed.
    InsertEmptyCells(doc, last.Start.Par, 1, look);
}

} // namespace

// The state is created on first use and stays with the document's edit state afterwards. The cast
// relies on that slot holding a TTableState, which is what is put there here.
TTableState& TableState(TDoc& doc)
{
    TEditState& edit = EditState(doc);
    if (!edit.TableState)
        edit.TableState = std::make_unique<TTableState>();
    return static_cast<TTableState&>(*edit.TableState);
}

// ---------------------------------------------------------------------------------------------------
// Deleting

void DeleteCells(TDoc& doc, uint8_t mode)
{
    const int32_t tablePar = SelectionTablePar(doc);
    if (!doc.IsParInTable(tablePar))
        return;
    // Two flags are pushed, and both exits below this point pop two.
    doc.PushFlagSet(TModeFlag::BulkDeletion);
    doc.PushFlagSet(TModeFlag::KeepCellEndMarks);
    int32_t caretPar = doc.FirstParOfTable(tablePar);
    if (mode == dcmTable) {
        TTextRange table;
        doc.GetTableRange(tablePar, table);
        DeleteParagraphs(doc, table.Start.Par, table.End.Par);
        doc.PopFlags(2);
        SetPostCaret(doc, TableCommandsPos(std::min(table.Start.Par, doc.ParCount() - 1), 0));
        return;
    }
    std::vector<TRowPlace> places = RowPlacesOfTable(doc, tablePar);
    std::set<int32_t> wholeRows;
    std::map<int32_t, std::vector<int32_t>> cellsByRow;
    if (mode == dcmRows) {
        for (TTableRow* row : doc.GetRowsOfSelection())
            for (size_t r = 0; r < places.size(); ++r)
                if (places[r].Row == row)
                    wholeRows.insert(int32_t(r));
    } else {
        std::vector<TCellPlace> cells = TableCommandsSelectedCells(doc, places);
        if (mode == dcmShiftLeft) {
            // Whole merged groups go: the continuation cells under a selected top cell join.
            std::vector<TCellPlace> more;
            // ContinuationCellsBelow lists cell indexes row by row, so entry k belongs to the row
            // k + 1 below the selected cell. For a top cell in row 2 with two continuation cells
            // the rows are 3 and 4.
            for (const TCellPlace& c : cells) {
                const int32_t start = NthCell(doc, places[size_t(c.Row)].First, c.Cell).Start.Par;
                std::vector<int32_t> below = doc.ContinuationCellsBelow(start);
                for (size_t k = 0; k < below.size(); ++k)
                    more.push_back({ c.Row + int32_t(k) + 1, below[k] });
            }
            cells.insert(cells.end(), more.begin(), more.end());
            std::sort(cells.begin(), cells.end());
            // A continuation cell can arrive both from the selection and from its top cell.
            // Removing it twice would take its right neighbour as well, so repeats are dropped.
            cells.erase(std::unique(cells.begin(), cells.end(),
                            [](const TCellPlace& a, const TCellPlace& b) { return !(a < b) && !(b < a); }),
                cells.end());
        }
        for (const TCellPlace& c : cells)
            cellsByRow[c.Row].push_back(c.Cell);
        // A row losing all its cells is deleted as a row, whatever the mode, since a row without
        // cells could not stand.
        for (const auto& [r, list] : cellsByRow)
            if (int32_t(list.size()) >= UsableCellCount(places[size_t(r)].Row->Format))
                wholeRows.insert(r);
    }
    caretPar = places.empty() ? caretPar : places.front().First;
    // From the last row to the first, so that the places above stay valid.
    for (int32_t r = int32_t(places.size()); r-- > 0;) {
        const TRowPlace& place = places[size_t(r)];
        if (wholeRows.count(r)) {
            DeleteParagraphs(doc, place.First, place.Last);
            caretPar = std::min(place.First, doc.ParCount() - 1);
            continue;
        }
        auto it = cellsByRow.find(r);
        if (it == cellsByRow.end())
            continue;
        std::vector<int32_t> list = it->second;
        // Cells go from right to left: with 1 and 3 selected, removing 3 first leaves 1 at its
        // index.
        std::sort(list.rbegin(), list.rend());
        for (const int32_t cell : list) {
            if (mode == dcmShiftLeft) {
                // The format is read afresh for each cell because the previous pass has already
                // taken a cell out of it.
                TRowFormat f = place.Row->Format;
                if (cell >= UsableCellCount(f))
                    continue;
                RemoveCellFromFormat(f, cell, true);
                SetRowFormat(doc, place.Row, place.First, f);
                // Only the format has changed so far, so the index still finds the paragraphs of
                // the cell that is being removed.
                const TTextRange range = NthCell(doc, place.First, cell);
                DeleteParagraphs(doc, range.Start.Par, range.End.Par);
            } else {
                ShiftCellsUp(doc, tablePar, { r, cell });
            }
        }
        caretPar = place.First;
    }
    doc.PopFlags(2);
    // After the last rows were deleted, caretPar is the paragraph behind the table; the paragraph
    // before it then leads back into the table that has to be repaired. If neither is in a table,
    // the whole table is gone and only the caret is placed.
    if (doc.IsParInTable(caretPar) || (caretPar > 0 && doc.IsParInTable(caretPar - 1)))
        RepairAndPlaceCaret(doc, doc.IsParInTable(caretPar) ? caretPar : caretPar - 1);
    else
        SetPostCaret(doc, TableCommandsPos(std::clamp(caretPar, 0, doc.ParCount() - 1), 0));
}

// ---------------------------------------------------------------------------------------------------
// Merging

namespace {

// The laid-out height of a cell's box (its first box when the row breaks across pages); 0 when the
// cell is not laid out.
int32_t FindCellBoxHeight(const TBox& box, const TTableRow* row, int32_t cellIndex)
{
    // A cell box ends the descent, so tables nested inside a cell are not searched. A height of 0
    // means no match here and lets the caller's loop go on to the next box.
    if (box.Kind == bkCell) {
        const auto& cell = static_cast<const TCellBox&>(box);
        return cell.Row == row && cell.CellIndex == cellIndex ? cell.Height() : 0;
    }
    for (const TBox* child : box.Children)
        if (child)
            if (const int32_t height = FindCellBoxHeight(*child, row, cellIndex))
                return height;
    return 0;
}

int32_t LaidOutCellHeight(TDoc& doc, const TTableRow* row, int32_t cellIndex)
{
    for (const auto& page : doc.Pages)
        if (const auto* box = dynamic_cast<const TBox*>(page.get()))
            if (const int32_t height = FindCellBoxHeight(*box, row, cellIndex))
                return height;
    return 0;
}

} // namespace

// Decides whether the selection forms a rectangle of cells and gives its rows and edges. The first
// pass checks that more than one cell is touched, the second collects for each row the horizontal
// intervals covered, and the third compares these intervals. MergeCells builds on the row indexes
// and edges returned here.
TMergeBlock GetMergeBlock(TDoc& doc)
{
    TMergeBlock block;
    if (!HasSelection(doc) || !doc.IsSelectionInOneTable())
        return block;
    const TFragmentPtr split = doc.SplitFragmentAtRows(*doc.Selection);
    if (IsFragmentEmpty(split.get())) {
        block.Reason = 8;
        return block;
    }
    const int32_t firstCell = doc.FirstParOfCell((*split)[0].Start.Par);
    bool several = false;
    for (int32_t i = 0; i < split->Count(); ++i) {
        // A range ending at offset 0 of a later paragraph covers nothing of that paragraph, so the
        // one before it is taken as the end. Otherwise a selection of exactly one cell would
        // appear to reach into the next.
        const TTextRange& range = (*split)[i];
        const int32_t endPar
            = range.End.Offset == 0 && range.End.Par > range.Start.Par ? range.End.Par - 1 : range.End.Par;
        if (doc.FirstParOfCell(range.Start.Par) != firstCell || doc.FirstParOfCell(endPar) != firstCell)
            several = true;
    }
    if (!several)
        return block;
    // Reason is set ahead of the tests so that the early returns below carry it. It stays set
    // after a success too, so CanMerge is the field that tells the outcome.
    block.CanMerge = 1;
    block.Reason = 46;
    const std::vector<TRowPlace> places = RowPlacesOfTable(doc, firstCell);
    std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> intervals;
    std::set<int32_t> seen;
    auto add = [&](int32_t row, int32_t left, int32_t right) {
        auto& list = intervals[row];
        // Intervals are kept sorted by left edge, whatever order the ranges come in, because the
        // adjacency test compares list neighbours.
        auto at = std::find_if(list.begin(), list.end(), [&](const auto& iv) { return iv.first > left; });
        list.insert(at, { left, right });
    };
    for (int32_t i = 0; i < split->Count(); ++i) {
        const TTextRange& range = (*split)[i];
        int32_t p = range.Start.Par;
        const int32_t endPar
            = range.End.Offset == 0 && range.End.Par > range.Start.Par ? range.End.Par - 1 : range.End.Par;
        while (p <= endPar) {
            const int32_t start = doc.FirstParOfCell(p);
            const int32_t last = doc.LastParOfCell(p);
            // A cell with several paragraphs or touched by several ranges is counted once; a
            // repeated interval would fail the adjacency test.
            if (!doc.IsRowEndPar(start) && seen.insert(start).second) {
                const int32_t r = RowIndexOfPar(places, start);
                const int32_t c = doc.CellIndexOfPar(start);
                const TRowFormat& f = places[size_t(r)].Row->Format;
                if (r >= 0 && c < UsableCellCount(f) && !ContinuesMergedGroup(f.Cells[c])) {
                    const int32_t left = CellLeftEdge(f, c);
                    add(r, left, f.Cells[c].Right);
                    // The top cell stands for its whole group, so its interval is entered for the
                    // rows below as well. A top cell in row 1 with two continuation cells fills
                    // rows 1, 2 and 3, even if the selection reaches row 1 alone.
                    if (f.Cells[c].MergeFirst) {
                        const size_t below = doc.ContinuationCellsBelow(start).size();
                        for (size_t k = 1; k <= below; ++k)
                            add(r + int32_t(k), left, f.Cells[c].Right);
                    }
                }
            }
            p = last + 1;
        }
    }
    block.CanMerge = 0;
    if (intervals.empty())
        return block;
    const int32_t firstRow = intervals.begin()->first;
    int32_t expect = firstRow;
    // Rows must follow one another without a gap, the intervals in a row must touch, and each row
    // must begin and end at the same edges as the first. Intervals 0-1000 and 1000-2000 pass;
    // 0-1000 and 2000-3000 leave a hole and fail.
    for (const auto& [row, list] : intervals) {
        if (row != expect)
            return block;
        ++expect;
        for (size_t k = 1; k < list.size(); ++k)
            if (list[k].first != list[k - 1].second)
                return block;
        if (list.front().first != intervals.begin()->second.front().first
            || list.back().second != intervals.begin()->second.back().second)
            return block;
    }
    block.CanMerge = 1;
    block.FirstRow = firstRow;
    block.LastRow = expect - 1;
    block.Left = intervals.begin()->second.front().first;
    block.Right = intervals.begin()->second.back().second;
    return block;
}

// Merges in stages: the contents of a row's cells are joined, the row formats are rewritten so
// that one cell per row spans the block, the lower rows' contents move into the top cell, and the
// table is repaired. Between the first two stages paragraphs and formats disagree about the number
// of cells. The rectangle comes from GetMergeBlock, and nothing happens when it refuses.
void MergeCells(TDoc& doc)
{
    const TMergeBlock block = GetMergeBlock(doc);
    if (!block.CanMerge)
        return;
    const int32_t tablePar = doc.FirstParOfTable(SelectionTablePar(doc));
    doc.PushFlagSet(TModeFlag::KeepCellEndMarks);
    std::vector<TRowPlace> places = RowPlacesOfTable(doc, tablePar);
    const bool severalRows = block.LastRow > block.FirstRow;
    // The span of block cells in each row: from the first cell reaching past the block's left edge to
    // the cell at its right edge.
    auto spanOf = [&](const TRowFormat& f, int32_t& first, int32_t& last) {
        const int32_t cells = UsableCellCount(f);
        first = 0;
        while (first < cells && f.Cells[first].Right <= block.Left)
            ++first;
        // The row's last cell is the starting answer, so a block reaching the end of the row needs
        // no search. With edges 1000, 2000, 3000 and a block from 1000 to 3000, cell 0 ends at the
        // block's left edge and is skipped, giving first 1 and last 2.
        last = cells - 1;
        for (int32_t c = cells - 2; c >= first; --c)
            if (std::abs(f.Cells[c].Right - block.Right) <= kEdgeTolerance) {
                last = c;
                break;
            }
    };
    // A row whose other cells all belong to merged groups keeps its height when its content moves up
    // into the block's top cell: an automatic height becomes the height it is laid out with.
    std::map<const TTableRow*, int32_t> keptHeights;
    if (severalRows)
        for (int32_t r = block.FirstRow; r <= block.LastRow; ++r) {
            const TRowFormat& f = places[size_t(r)].Row->Format;
            int32_t first = 0;
            int32_t last = 0;
            spanOf(f, first, last);
            bool othersMerged = true;
            for (int32_t c = 0; c < UsableCellCount(f); ++c)
                if ((c < first || c > last) && !f.Cells[c].Merged)
                    othersMerged = false;
            // A merged cell's box can span several rows, so the height is taken from the first
            // cell of the block that is not merged.
            int32_t cell = first;
            while (cell <= last && f.Cells[cell].Merged)
                ++cell;
            if (f.Height == 0 && othersMerged && cell <= last)
                keptHeights[places[size_t(r)].Row] = LaidOutCellHeight(doc, places[size_t(r)].Row, cell);
        }
    // Contents of several cells of one row join in the first of them, from the bottom row up.
    for (int32_t r = block.LastRow; r >= block.FirstRow; --r) {
        const TRowPlace place = places[size_t(r)];
        int32_t first = 0;
        int32_t last = 0;
        spanOf(place.Row->Format, first, last);
        if (last <= first)
            continue;
        bool keptAfter = false;
        for (int32_t c = last; c >= first; --c) {
            const TTextRange cell = NthCell(doc, place.First, c);
            // Empty cells vanish, except that the first cell stays when nothing to its right was
            // kept, since the merged cell needs at least one paragraph with an end mark.
            if (IsEmptyCellRange(cell) && (c > first || keptAfter)) {
                DeleteParagraphs(doc, cell.Start.Par, cell.End.Par);
                continue;
            }
            // A kept cell that is followed by another kept one ends in a paragraph mark instead of
            // a cell mark. Cells holding A, nothing and B thus become one cell with the paragraphs
            // A and B, ended by B's cell mark.
            if (keptAfter)
                ReplaceParEnd(doc, cell.End.Par, scParEnd);
            keptAfter = true;
        }
    }
    places = RowPlacesOfTable(doc, tablePar);
    TFormatRows_Request request;
    request.ParAlign = 255;
    request.TablePar = tablePar;
    request.UndoScrollPoint = request.RedoScrollPoint = { kUnset32, kUnset32 };
    // The border is picked up before the formats change, from the block's last row. The rows above
    // take it further down, so that they carry the same bottom border as the block's lower edge.
    TBorderSide bottom {};
    {
        int32_t first = 0;
        int32_t last = 0;
        const TRowFormat& f = places[size_t(block.LastRow)].Row->Format;
        spanOf(f, first, last);
        bottom = f.Cells[last].Borders[bsBottom];
    }
    for (int32_t r = block.FirstRow; r <= block.LastRow; ++r) {
        TRowFormat f = places[size_t(r)].Row->Format;
        int32_t first = 0;
        int32_t last = 0;
        spanOf(f, first, last);
        if (last > first) {
            // The first cell takes over the right edge of the last one, and the cells between are
            // then removed without shifting edges, because their width is already absorbed. Edges
            // 1000, 2000, 3000 with span 1 to 2 become 1000, 3000.
            f.Cells[first].Right = f.Cells[last].Right;
            if (r == block.FirstRow)
                f.Cells[first].Borders[bsRight] = f.Cells[last].Borders[bsRight];
            for (int32_t c = last; c > first; --c)
                RemoveCellFromFormat(f, c, false);
        }
        f.Cells[first].Merged = 1;
        // The block's first row starts the merged group, and the rows below continue it.
        f.Cells[first].MergeFirst = r == block.FirstRow ? 1 : 0;
        // A height of 0 means that the cell was not found in the layout, and the row then keeps
        // its automatic height.
        if (auto kept = keptHeights.find(places[size_t(r)].Row);
            kept != keptHeights.end() && kept->second > 0)
            f.Height = kept->second;
        if (r < block.LastRow)
            f.Cells[first].Borders[bsBottom] = bottom;
        request.Rows.push_back(places[size_t(r)].Row);
        request.Formats.push_back(f);
    }
    FormatRows(doc, request);
    // The lower cells' contents move into the top cell.
    if (severalRows) {
        // Rows are taken from top to bottom so that their paragraphs reach the top cell in reading
        // order.
        for (int32_t r = block.FirstRow + 1; r <= block.LastRow; ++r) {
            places = RowPlacesOfTable(doc, tablePar);
            int32_t first = 0;
            int32_t last = 0;
            spanOf(places[size_t(r)].Row->Format, first, last);
            const TTextRange lower = NthCell(doc, places[size_t(r)].First, first);
            if (IsEmptyCellRange(lower))
                continue;
            int32_t topFirst = 0;
            spanOf(places[size_t(block.FirstRow)].Row->Format, topFirst, last);
            const TTextRange top = NthCell(doc, places[size_t(block.FirstRow)].First, topFirst);
            const TCellLook look = CellLookAt(doc, lower.Start.Par);
            const int32_t count = lower.End.Par - lower.Start.Par + 1;
            if (IsEmptyCellRange(top)) {
                // The moved paragraphs land in front of the top cell's empty one, which is then
                // dropped. With that one at paragraph 4 and two moved, they take 4 and 5, and the
                // empty one, now at 6, is deleted. The end mark that came along closes the top
                // cell.
                MoveParagraphs(doc, lower.Start.Par, count, top.Start.Par);
                DeleteParagraphs(doc, top.Start.Par + count, top.Start.Par + count);
            } else {
                // The top cell's end mark turns into a paragraph mark, and the end mark of the
                // moved content closes the enlarged cell.
                ReplaceParEnd(doc, top.End.Par, scParEnd);
                MoveParagraphs(doc, lower.Start.Par, count, top.End.Par + 1);
            }
            // The move took the lower cell's end mark with it, so an empty cell is put back in the
            // gap with the look read before the move.
            places = RowPlacesOfTable(doc, tablePar);
            spanOf(places[size_t(r)].Row->Format, first, last);
            const TTextRange gap = NthCell(doc, places[size_t(r)].First, first);
            InsertEmptyCells(doc, gap.Start.Par, 1, look);
        }
    }
    doc.PopFlag();
    RepairTable(doc, tablePar);
    places = RowPlacesOfTable(doc, tablePar);
    // The repair may have removed rows, so the block's first row is checked before its cell is
    // selected.
    if (size_t(block.FirstRow) < places.size()) {
        int32_t first = 0;
        int32_t last = 0;
        spanOf(places[size_t(block.FirstRow)].Row->Format, first, last);
        const TTextRange cell = NthCell(doc, places[size_t(block.FirstRow)].First, first);
        SetPostRange(doc, cell.Start, cell.End);
    }
}

// ---------------------------------------------------------------------------------------------------
// Splitting

namespace {

// Size of part i when n items are dealt into k parts: 7 into 3 gives 3, 2, 2. Parts are never
// below 1, so with n smaller than k the sizes add up to more than n (2 into 3 gives 2, 2, 1), and
// callers must cap them at what is left.
int32_t Share(int32_t i, int32_t n, int32_t k)
{
    return std::max(1, n / k) + (i < n % k ? 1 : 0);
}

// Splits the cell at (row, cell) into `columns` parts, and the continuation cells under it alike.
void SplitCellIntoColumns(TDoc& doc, int32_t tablePar, int32_t row, int32_t cell, int32_t columns)
{
    std::vector<TRowPlace> places = RowPlacesOfTable(doc, tablePar);
    const TRowFormat& top = places[size_t(row)].Row->Format;
    // The right edge is copied because the format it comes from is replaced in the loop; it also
    // identifies the cell in the rows below, where cell indexes may differ.
    const int32_t right = top.Cells[cell].Right;
    int32_t r = row;
    while (size_t(r) < places.size()) {
        places = RowPlacesOfTable(doc, tablePar);
        TRowFormat f = places[size_t(r)].Row->Format;
        const int32_t c = CellWithRightEdge(f, right);
        // Below the starting row only continuation cells of the same group are split, and the
        // first row without one ends the work.
        if (c < 0 || (r > row && !ContinuesMergedGroup(f.Cells[c])))
            break;
        if (UsableCellCount(f) + columns - 1 > kMaxCellsPerRow)
            break;
        const int32_t left = CellLeftEdge(f, c);
        const int32_t width = f.Cells[c].Right - left;
        const int32_t d = width / columns;
        const TCellFormat model = f.Cells[c];
        const int32_t cells = UsableCellCount(f);
        // Later cells move from the last down so that none is overwritten. The new parts then copy
        // the cell's format with its merge flags, so each part of a merged group is again a merged
        // group.
        for (int32_t k = cells - 1; k > c; --k)
            f.Cells[k + columns - 1] = f.Cells[k];
        for (int32_t k = 1; k < columns; ++k)
            f.Cells[c + k] = model;
        // Edges are measured back from the right, which leaves the right edge unchanged and gives
        // the rounding remainder to the first part. A width of 1000 in 3 parts has d = 333, so the
        // parts are 334, 333 and 333 wide.
        for (int32_t k = 0; k < columns; ++k)
            f.Cells[c + k].Right = right - (columns - 1 - k) * d;
        f.CellCount = cells + columns - 1;
        SetRowFormat(doc, places[size_t(r)].Row, places[size_t(r)].First, f);
        // The cell's paragraphs spread over the parts: the first keeps its share, each part after
        // it takes the next share in place of its empty paragraph. Parts are filled from the last, so
        // that the cell holds exactly the paragraphs of the parts not filled yet.
        const TTextRange range = NthCell(doc, places[size_t(r)].First, c);
        const int32_t s0 = range.Start.Par;
        const int32_t n = range.End.Par - range.Start.Par + 1;
        InsertEmptyCells(doc, range.End.Par + 1, columns - 1, CellLookAt(doc, s0));
        std::vector<int32_t> bound(size_t(columns) + 1, 0);
        // bound[k] is the first paragraph of part k, counted from s0. Five paragraphs in three
        // parts give shares 2, 2, 1 and bounds 0, 2, 4, 5.
        for (int32_t k = 0; k < columns; ++k)
            bound[size_t(k) + 1] = std::min(n, bound[size_t(k)] + Share(k, n, columns));
        if (bound[1] < n)
            ReplaceParEnd(doc, s0 + bound[1] - 1, scCellEnd);
        for (int32_t k = columns - 1; k >= 1; --k) {
            const int32_t from = bound[size_t(k)];
            const int32_t to = bound[size_t(k) + 1];
            if (to <= from)
                continue;
            ReplaceParEnd(doc, s0 + to - 1, scCellEnd);
            // Part k's empty paragraph lies behind the paragraphs not handed out yet and the k - 1
            // empty cells before it. With five paragraphs in three parts, part 2 has to = 5 and
            // its empty paragraph at s0 + 6. The block lands in front of it, so the empty one
            // keeps that number and can be deleted there.
            const int32_t empty = s0 + to + k - 1;
            MoveParagraphs(doc, s0 + from, to - from, empty);
            DeleteParagraphs(doc, empty, empty);
        }
        ++r;
    }
}

} // namespace

// Splits each selected cell first into rows and then into columns, and selects the resulting
// cells. Work runs from the last cell to the first. Cells that continue a merged group are passed
// over, because they are handled through the group's top cell.
void SplitCells(TDoc& doc, int32_t columns, int32_t rows)
{
    columns = std::clamp(columns, 1, kMaxCellsPerRow);
    rows = std::clamp(rows, 1, kMaxCellsPerRow);
    const int32_t tablePar0 = SelectionTablePar(doc);
    if (!doc.IsParInTable(tablePar0))
        return;
    const int32_t tablePar = doc.FirstParOfTable(tablePar0);
    doc.PushFlagSet(TModeFlag::KeepCellEndMarks);
    std::vector<TRowPlace> places = RowPlacesOfTable(doc, tablePar);
    std::vector<TCellPlace> cells = TableCommandsSelectedCells(doc, places);
    std::vector<std::pair<int32_t, int32_t>> splitEdges; // (row, right edge) of every split cell
    for (size_t i = cells.size(); i-- > 0;) {
        places = RowPlacesOfTable(doc, tablePar);
        const TCellPlace at = cells[i];
        const TRowFormat& f0 = places[size_t(at.Row)].Row->Format;
        if (at.Cell >= UsableCellCount(f0) || ContinuesMergedGroup(f0.Cells[at.Cell]))
            continue;
        // The edge is copied out because the row's format changes below; it is what finds this
        // cell again in later steps.
        const int32_t right = f0.Cells[at.Cell].Right;
        if (rows > 1) {
            const TTextRange range = NthCell(doc, places[size_t(at.Row)].First, at.Cell);
            const int32_t n = range.End.Par - range.Start.Par + 1;
            // The group covers q + 1 rows now, and rows have to be added when that is fewer than
            // asked for.
            const int32_t q = int32_t(doc.ContinuationCellsBelow(range.Start.Par).size());
            // Rows are added under the cell's group until it spans enough rows; the other columns
            // span the new rows as merged groups.
            std::vector<int32_t> after; // row indexes after which rows are added
            if (q < rows - 1) {
                const int32_t missing = rows - 1 - q;
                // Insertions are listed from the group's lowest row up, so that one does not move
                // the base of the next. With q = 1 and rows = 4 two rows are missing, and one goes
                // below each of the group's two rows.
                for (int32_t g = q; g >= 0; --g) {
                    const int32_t count = q == 0 ? missing : Share(g, missing, q + 1);
                    for (int32_t k = 0; k < count; ++k)
                        after.push_back(at.Row + g);
                }
            }
            for (const int32_t base : after) {
                places = RowPlacesOfTable(doc, tablePar);
                TTableRow* above = places[size_t(base)].Row;
                TRowFormat f = above->Format;
                TRowFormat aboveFormat = above->Format;
                const int32_t own = CellWithRightEdge(f, right);
                // In the new row the split cell's column stands free, while the other columns
                // continue the cells above. A cell above that was not merged yet has to become the
                // top of a group, or the new cell would continue nothing.
                for (int32_t c = 0; c < UsableCellCount(f); ++c) {
                    if (c == own) {
                        f.Cells[c].Merged = 0;
                        f.Cells[c].MergeFirst = 0;
                        continue;
                    }
                    f.Cells[c].Merged = 1;
                    f.Cells[c].MergeFirst = 0;
                    if (!aboveFormat.Cells[c].Merged) {
                        aboveFormat.Cells[c].Merged = 1;
                        aboveFormat.Cells[c].MergeFirst = 1;
                    }
                }
                SetRowFormat(doc, above, places[size_t(base)].First, aboveFormat);
                InsertEmptyRow(
                    doc, places[size_t(base)].Last + 1, f, CellLookAt(doc, places[size_t(base)].First));
            }
            // Parts of the cell's paragraphs go to the rows under it; each part's cell starts a
            // group of its own.
            const int32_t s = Share(0, n, rows);
            // When the group already covers more rows than asked for, the new cells start at
            // evenly spread rows. With q = 5 and rows = 3 the ratio is 0.5, and a row is taken
            // when its scaled place rounds to m and the next row is no closer to it. Parts then
            // start 0, 2 and 4 rows below the cell, each covering two rows.
            const int32_t walk = std::max(rows - 1, q);
            const double ratio = double(rows) / double(q + 1);
            int32_t m = 1;
            for (int32_t i2 = 0; i2 < walk; ++i2) {
                bool part = rows - 1 >= q;
                if (!part) {
                    const int32_t a = int32_t(std::lround(ratio * (i2 + 1)));
                    const int32_t b = int32_t(std::lround(ratio * (i2 + 2)));
                    part = m <= rows - 1 && a == m
                        && !(a >= b && std::abs(a - ratio * (i2 + 1)) >= std::abs(b - ratio * (i2 + 2)));
                }
                if (!part || m > rows - 1)
                    continue;
                places = RowPlacesOfTable(doc, tablePar);
                const int32_t r = at.Row + 1 + i2;
                if (size_t(r) >= places.size())
                    break;
                TRowFormat f = places[size_t(r)].Row->Format;
                const int32_t c = CellWithRightEdge(f, right);
                if (c < 0)
                    break;
                f.Cells[c].Merged = 1;
                f.Cells[c].MergeFirst = 1;
                SetRowFormat(doc, places[size_t(r)].Row, places[size_t(r)].First, f);
                // The split cell is read again for each part because earlier parts have left it.
                // The next part therefore begins right after the first s paragraphs: with shares
                // 2, 2, 1 both moves start at offset 2.
                const TTextRange source = NthCell(doc, places[size_t(at.Row)].First, at.Cell);
                const int32_t have = source.End.Par - source.Start.Par + 1;
                if (have > s) {
                    const int32_t take = std::min(Share(m, n, rows), have - s);
                    const int32_t from = source.Start.Par + s;
                    // With paragraphs left behind the moved block, its last one ends the new cell;
                    // otherwise the paragraph before it ends the split cell.
                    if (from + take - 1 < source.End.Par)
                        ReplaceParEnd(doc, from + take - 1, scCellEnd);
                    else
                        ReplaceParEnd(doc, from - 1, scCellEnd);
                    const TTextRange target = NthCell(doc, places[size_t(r)].First, c);
                    // The block leaves from above the target and lands just before it, so the
                    // target paragraph keeps its number.
                    MoveParagraphs(doc, from, take, target.Start.Par);
                    // The target's own empty paragraph now follows the moved block.
                    DeleteParagraphs(doc, target.Start.Par, target.Start.Par);
                }
                ++m;
            }
            places = RowPlacesOfTable(doc, tablePar);
            // Each group top in this column among the rows just handled is split into columns.
            // SplitCellIntoColumns takes the continuation cells along, so they are skipped here.
            for (int32_t r = at.Row; r < int32_t(places.size()); ++r) {
                const TRowFormat& f = places[size_t(r)].Row->Format;
                const int32_t c = CellWithRightEdge(f, right);
                if (c < 0 || (r > at.Row && ContinuesMergedGroup(f.Cells[c])))
                    continue;
                if (r > at.Row + walk)
                    break;
                if (columns >= 2)
                    SplitCellIntoColumns(doc, tablePar, r, c, columns);
                // The right edge survives the column split, since the last part ends there, so it
                // can find the parts again after the repair.
                splitEdges.emplace_back(r, right);
            }
        } else {
            if (columns >= 2)
                SplitCellIntoColumns(doc, tablePar, at.Row, at.Cell, columns);
            splitEdges.emplace_back(at.Row, right);
        }
    }
    doc.PopFlag();
    const bool rowGone = RepairTable(doc, tablePar);
    places = RowPlacesOfTable(doc, tablePar);
    // A row removed by the repair would make the recorded row indexes wrong, so in that case the
    // caret just goes to the start of the table.
    if (!rowGone && !splitEdges.empty() && !places.empty()) {
        TPostActions& actions = CurrentPostActions(doc);
        EnsureFragment(actions.NewFragment);
        bool firstRange = true;
        // Sorting makes the topmost, leftmost result the first range, which is where the caret is
        // placed.
        std::sort(splitEdges.begin(), splitEdges.end());
        for (const auto& [r, right] : splitEdges) {
            if (size_t(r) >= places.size())
                continue;
            const TRowFormat& f = places[size_t(r)].Row->Format;
            const int32_t last = CellWithRightEdge(f, right);
            const int32_t width = columns > 1 ? columns - 1 : 0;
            if (last < 0)
                continue;
            // The edge belongs to the last part, and the first lies columns - 1 cells before it:
            // for 3 columns and last = 4 the range runs from cell 2 to cell 4.
            const TTextRange a = NthCell(doc, places[size_t(r)].First, std::max(last - width, 0));
            const TTextRange b = NthCell(doc, places[size_t(r)].First, last);
            const TTextRange range { a.Start, b.End };
            if (firstRange)
                actions.NewFragment->SetRange(range);
            else
                actions.NewFragment->AppendRange(range);
            firstRange = false;
        }
        doc.Caret = (*actions.NewFragment)[0].Start;
        actions.NewCaret = doc.Caret;
    } else {
        SetPostCaret(doc, TableCommandsPos(std::min(tablePar, doc.ParCount() - 1), 0));
    }
}

// Divides the table above the row of the selection start or caret by putting an ordinary paragraph
// in front of that row. Merged groups crossing the cut have to be closed first, because their
// lower cells would otherwise continue a group in another table.
void SplitTable(TDoc& doc)
{
    const int32_t par = SelectionTablePar(doc);
    if (!doc.IsParInTable(par))
        return;
    const int32_t tablePar = doc.FirstParOfTable(par);
    std::vector<TRowPlace> places = RowPlacesOfTable(doc, tablePar);
    const int32_t r = RowIndexOfPar(places, par);
    if (r < 0)
        return;
    // Continuation cells of the row start groups of their own, looking like their groups' top cells.
    TRowFormat f = places[size_t(r)].Row->Format;
    for (int32_t c = 0; c < UsableCellCount(f); ++c) {
        if (!ContinuesMergedGroup(f.Cells[c]))
            continue;
        // The group's top cell is searched upwards by right edge. Its format is copied, but the
        // cell keeps its own right edge, since the match allows a small difference.
        for (int32_t k = r - 1; k >= 0; --k) {
            const TRowFormat& g = places[size_t(k)].Row->Format;
            const int32_t t = CellWithRightEdge(g, f.Cells[c].Right);
            if (t >= 0 && g.Cells[t].MergeFirst) {
                const int32_t right = f.Cells[c].Right;
                f.Cells[c] = g.Cells[t];
                f.Cells[c].Right = right;
                break;
            }
        }
        f.Cells[c].MergeFirst = 1;
        f.Cells[c].Merged = 1;
    }
    SetRowFormat(doc, places[size_t(r)].Row, places[size_t(r)].First, f);
    RepairTable(doc, tablePar);
    places = RowPlacesOfTable(doc, tablePar);
    // The repair may have left fewer rows, so the index is limited to the last one.
    const int32_t rowFirst = places[size_t(std::min<size_t>(size_t(r), places.size() - 1))].First;
    if (r == 0) {
        // Splitting at the first row puts the paragraph above the table.
    }
    const TPar* first = doc.ParAt(rowFirst);
    // The separating paragraph takes the paragraph and character format of the row's first
    // paragraph. Clearing ppInTable is what keeps it out of the table and so makes two tables.
    TParFormat format = first->Format;
    format.Set(ppInTable, 0);
    TMemory block;
    AppendCharFormatCodes(block, first->CharFormatAt(0), &DefaultCharFormat());
    AppendContentCode(block, pcSpecialChar, scParEnd);
    AppendParagraphEnd(block, format);
    InsertParagraphs(doc, std::move(block), rowFirst, 1, {});
    SetPostCaret(doc, TableCommandsPos(rowFirst, 0));
}

// ---------------------------------------------------------------------------------------------------
// Distributing

namespace {

// Sums over the table boxes a row appears in, with their number, so that a row broken across pages
// can be averaged. Boxes of 300 and 500 give a HeightSum of 800 over 2 boxes, which is 400.
struct TRowMeasure {
    int64_t HeightSum = 0;
    int64_t ContentSum = 0;
    int32_t Boxes = 0;
};

// The laid-out height of each row on every page it reaches: per table box, the tallest cell box of
// the row and the tallest content in it (the cell box's children stacked); cells of vertically
// merged groups are left out, because their height belongs to several rows.
void MeasureBox(const TBox& box, std::map<const TTableRow*, TRowMeasure>& rows)
{
    if (box.Kind == bkTable) {
        std::map<const TTableRow*, std::pair<int32_t, int32_t>> inBox;
        for (const TBox* child : box.Children) {
            const auto* cell = child && child->Kind == bkCell ? static_cast<const TCellBox*>(child) : nullptr;
            // Only rows entered in the map beforehand are measured; DistributeRows enters the rows
            // it is going to change.
            if (!cell || !cell->Row || !rows.count(cell->Row) || cell->CellIndex < 0)
                continue;
            if (cell->CellRecord && cell->CellRecord->Merged)
                continue;
            int32_t content = 0;
            for (const TBox* line : cell->Children)
                content += line ? line->Height() : 0;
            auto& [height, inner] = inBox[cell->Row];
            height = std::max(height, cell->Height());
            inner = std::max(inner, content);
        }
        for (const auto& [row, heights] : inBox) {
            TRowMeasure& m = rows[row];
            m.HeightSum += heights.first;
            m.ContentSum += heights.second;
            ++m.Boxes;
        }
        // The children of a table box are not searched further, so rows of tables nested in its
        // cells are not measured.
        return;
    }
    for (const TBox* child : box.Children)
        if (child)
            MeasureBox(*child, rows);
}

} // namespace

void DistributeRows(TDoc& doc)
{
    const int32_t par = SelectionTablePar(doc);
    if (!doc.IsParInTable(par))
        return;
    std::vector<TTableRow*> rows;
    if (HasSelection(doc)) {
        rows = doc.GetRowsOfSelection();
    } else {
        TTextRange table;
        doc.GetTableRows(par, rows, table);
    }
    if (rows.empty())
        return;
    // Every row gets the average laid-out height of the rows, or more when a row's content needs it.
    PaginateToEnd(doc);
    std::map<const TTableRow*, TRowMeasure> measures;
    for (const TTableRow* row : rows)
        measures[row] = TRowMeasure {};
    for (const auto& page : doc.Pages)
        if (const auto* box = dynamic_cast<const TBox*>(page.get()))
            MeasureBox(*box, measures);
    double average = 0;
    double content = 0;
    for (const auto& [row, m] : measures) {
        if (m.Boxes == 0)
            continue;
        average += double(m.HeightSum) / m.Boxes;
        content = std::max(content, double(m.ContentSum) / m.Boxes);
    }
    average /= double(measures.size());
    // The content height is rounded up so that the tallest content still fits. Rows of 300, 400
    // and 500 average 400; if one of them holds content 450 high, every row gets 450.
    const int32_t height = std::max(int32_t(std::nearbyint(average)), int32_t(std::ceil(content)));
    if (height <= 0)
        return;
    TFormatRows_Request request;
    request.ParAlign = 255;
    request.TablePar = par;
    request.UndoScrollPoint = request.RedoScrollPoint = { kUnset32, kUnset32 };
    for (TTableRow* row : rows) {
        TRowFormat f = row->Format;
        // A negative height stays negative, so the row keeps the kind of height it had.
        f.Height = f.Height < 0 ? -height : height;
        request.Rows.push_back(row);
        request.Formats.push_back(f);
    }
    FormatRows(doc, request);
    KeepSelectionAfterEdit(doc);
}

void DistributeColumns(TDoc& doc)
{
    const int32_t par = SelectionTablePar(doc);
    if (!doc.IsParInTable(par))
        return;
    const int32_t tablePar = doc.FirstParOfTable(par);
    const std::vector<TRowPlace> places = RowPlacesOfTable(doc, tablePar);
    TFormatRows_Request request;
    request.ParAlign = 255;
    request.TablePar = tablePar;
    request.UndoScrollPoint = request.RedoScrollPoint = { kUnset32, kUnset32 };
    // The span runs from the first to the last selected cell of a row, so cells lying between them
    // are evened out too. Without a selection it covers the whole row.
    std::map<int32_t, std::pair<int32_t, int32_t>> spans; // row -> first and last selected cell
    if (HasSelection(doc)) {
        for (const TCellPlace& c : TableCommandsSelectedCells(doc, places)) {
            auto [it, added] = spans.try_emplace(c.Row, c.Cell, c.Cell);
            it->second.first = std::min(it->second.first, c.Cell);
            it->second.second = std::max(it->second.second, c.Cell);
        }
    } else {
        for (size_t r = 0; r < places.size(); ++r)
            spans[int32_t(r)] = { 0, UsableCellCount(places[r].Row->Format) - 1 };
    }
    for (const auto& [r, span] : spans) {
        TRowFormat f = places[size_t(r)].Row->Format;
        const int32_t count = span.second - span.first + 1;
        if (count < 1 || span.second >= UsableCellCount(f))
            continue;
        const int32_t left = CellLeftEdge(f, span.first);
        const int32_t width = f.Cells[span.second].Right - left;
        // Each edge is computed from the left end of the span rather than from the previous edge,
        // so rounding does not add up and the last edge stays where it was. Left 100 and width 900
        // over 3 cells give 400, 700 and 1000.
        for (int32_t k = 0; k < count; ++k)
            f.Cells[span.first + k].Right = left + MulDiv(width, k + 1, count);
        request.Rows.push_back(places[size_t(r)].Row);
        request.Formats.push_back(f);
    }
    FormatRows(doc, request);
    RepairTable(doc, tablePar);
    KeepSelectionAfterEdit(doc);
}

// ---------------------------------------------------------------------------------------------------
// Inserting rows and columns

void InsertAtTableMarker(TDoc& doc, const TPendingTableInsert& insert)
{
    if (!doc.IsParInTable(insert.TablePar))
        return;
    const int32_t tablePar = doc.FirstParOfTable(insert.TablePar);
    std::vector<TRowPlace> places = RowPlacesOfTable(doc, tablePar);
    if (insert.Kind == 1) {
        // The source row is looked up by its pointer in the current table; if it is no longer
        // there, nothing is inserted.
        auto source = std::find_if(
            places.begin(), places.end(), [&](const TRowPlace& p) { return p.Row == insert.SourceRow; });
        if (source == places.end())
            return;
        TRowFormat f = source->Row->Format;
        // A row added at the end of the table starts without merged cells, so it does not extend
        // the groups above it.
        if (!insert.NextRow)
            for (int32_t c = 0; c < UsableCellCount(f); ++c)
                f.Cells[c].Merged = f.Cells[c].MergeFirst = 0;
        auto next = std::find_if(
            places.begin(), places.end(), [&](const TRowPlace& p) { return p.Row == insert.NextRow; });
        // Without a next row in the table, the new row goes behind the last one.
        const int32_t before = next != places.end() ? next->First : places.back().Last + 1;
        TTableRow* row = InsertEmptyRow(doc, before, f, CellLookAt(doc, source->First));
        (void)row;
        SetPostCaret(doc, TableCommandsPos(before, 0));
        return;
    }
    if (insert.Kind != 2)
        return;
    // A column at an edge: rows with the edge get a new cell there, rows across it a wider cell.
    if (!CanAddColumn(doc, tablePar))
        return;
    int32_t x = insert.EdgeX;
    // The largest value stands for a width not found yet: it is the neutral start for the minimum
    // below and the sign that no row has the edge.
    int32_t width = 0x7FFFFFFF;
    // Edges are changed in these copies while the rows keep their old formats, which the sharing
    // code below still reads.
    std::vector<TRowFormat> formats;
    for (const TRowPlace& p : places)
        formats.push_back(p.Row->Format);
    // With whole columns selected, the new column may share the block's width with them: each
    // selected column gives up 1/(n+1) of its width, so the table keeps its width.
    const int type = HasSelection(doc) ? doc.TableSelectionType() : 0;
    if (type == 1 || type == 3) {
        const TRowFormat& top = formats.front();
        std::vector<int32_t> selected;
        for (const TCellPlace& c : TableCommandsSelectedCells(doc, places))
            if (c.Row == 0)
                selected.push_back(c.Cell);
        const int32_t n = int32_t(selected.size());
        int32_t sum = 0;
        int32_t smallest = 0x7FFFFFFF;
        for (const int32_t c : selected) {
            sum += CellWidth(top, c);
            smallest = std::min(smallest, CellWidth(top, c));
        }
        const int32_t edgeCell = std::abs(top.Left - x) <= kEdgeTolerance ? -1 : CellWithRightEdge(top, x);
        bool aligned = n > 0 && (edgeCell >= 0 || std::abs(top.Left - x) <= kEdgeTolerance);
        // The checked columns include the cell before the edge, so an insertion point beside the
        // selected block is tested as well. Sharing needs these edges to line up in each row.
        const int32_t from = n > 0 ? std::min(selected.front(), edgeCell + 1) : 0;
        const int32_t to = n > 0 ? std::max(selected.back(), edgeCell) : -1;
        for (size_t r = 1; aligned && r < formats.size(); ++r) {
            const TRowFormat& f = formats[r];
            aligned = UsableCellCount(f) > to
                && std::abs(CellLeftEdge(f, from) - CellLeftEdge(top, from)) <= kEdgeTolerance;
            for (int32_t c = from; aligned && c <= to; ++c)
                aligned = std::abs(f.Cells[c].Right - top.Cells[c].Right) <= kEdgeTolerance;
        }
        // Example: two selected columns of 1500 with the edge behind them shrink to 1000 each, and
        // the new column gets 3000 / 3 = 1000. The narrowest column must keep more than 179 after
        // shrinking, or the width is not shared.
        if (aligned && MulDiv(n, smallest, n + 1) > 179) {
            width = sum / (n + 1);
            std::vector<int32_t> rights;
            for (const int32_t c : selected)
                rights.push_back(top.Cells[c].Right);
            const int32_t oldX = x;
            for (size_t r = 0; r < formats.size(); ++r) {
                TRowFormat& f = formats[r];
                int32_t shift = 0;
                for (int32_t c = 0; c < UsableCellCount(f); ++c) {
                    const int32_t oldRight = f.Cells[c].Right;
                    // The width comes from the unchanged row format, because the edge to the left
                    // in `f` has already been shifted.
                    const int32_t cellWidth = oldRight - CellLeftEdge(places[r].Row->Format, c);
                    const bool shrinks = std::any_of(rights.begin(), rights.end(),
                        [&](int32_t right) { return std::abs(right - oldRight) <= kEdgeTolerance; });
                    if (shrinks)
                        shift += cellWidth - MulDiv(cellWidth, n, n + 1);
                    f.Cells[c].Right = oldRight - shift;
                    // The insertion edge moves along with the cell that ends there; in the example
                    // it goes from 3000 to 2000, counted from a left edge of 0.
                    if (r == 0 && std::abs(oldRight - oldX) <= kEdgeTolerance)
                        x = f.Cells[c].Right;
                }
            }
        }
    }
    const bool shared = width != 0x7FFFFFFF;
    // Without sharing, the new column is as wide as the narrowest cell next to the edge, and the
    // table grows by that width.
    for (size_t r = 0; r < places.size() && !shared; ++r) {
        const TRowFormat& f = formats[r];
        if (std::abs(f.Left - x) <= kEdgeTolerance && UsableCellCount(f) > 0)
            width = std::min(width, CellWidth(f, 0));
        const int32_t c = CellWithRightEdge(f, x);
        if (c >= 0)
            width = std::min(width, CellWidth(f, c));
    }
    if (width == 0x7FFFFFFF)
        return;
    TFormatRows_Request request;
    request.ParAlign = 255;
    request.TablePar = tablePar;
    request.UndoScrollPoint = request.RedoScrollPoint = { kUnset32, kUnset32 };
    doc.PushFlagSet(TModeFlag::KeepCellEndMarks);
    // Going from the last row up keeps the paragraph numbers of the rows above valid while cells
    // are inserted.
    for (size_t r = places.size(); r-- > 0;) {
        TRowFormat f = formats[r];
        const int32_t cells = UsableCellCount(f);
        // A row that begins to the right of the edge gets no cell; it moves right as a whole to
        // stay aligned.
        if (f.Left > x + kEdgeTolerance) {
            f.Left += width;
            for (int32_t c = 0; c < cells; ++c)
                f.Cells[c].Right += width;
        } else {
            const bool atLeft = std::abs(f.Left - x) <= kEdgeTolerance;
            const int32_t c = atLeft ? -1 : CellWithRightEdge(f, x);
            if (!atLeft && c < 0) {
                // The edge falls inside a cell of this row, so that cell becomes wider and the
                // cells after it move right.
                for (int32_t k = 0; k < cells; ++k)
                    if (f.Cells[k].Right > x) {
                        for (int32_t j = k; j < cells; ++j)
                            f.Cells[j].Right += width;
                        break;
                    }
            } else {
                const int32_t at = c + 1;
                // The new cell copies its left neighbour, or the first cell at the left edge. That
                // slot lies inside `f` itself, which works because it still holds its content when
                // the copy is made.
                const int32_t model = std::max(c, 0);
                const TTextRange neighbour = NthCell(doc, places[r].First, model);
                InsertCellsInFormat(f, at, 1, f.Cells[model], width);
                // Behind the last cell, the new cell's paragraph goes in front of the row-end
                // paragraph.
                const int32_t before
                    = at < cells ? NthCell(doc, places[r].First, at).Start.Par : places[r].Last;
                InsertEmptyCells(doc, before, 1, CellLookAt(doc, neighbour.Start.Par));
            }
        }
        request.Rows.push_back(places[r].Row);
        request.Formats.push_back(f);
    }
    doc.PopFlag();
    FormatRows(doc, request);
    RepairTable(doc, tablePar);
    KeepSelectionAfterEdit(doc);
}

bool CanAddColumn(TDoc& doc, int32_t tablePar)
{
    if (!doc.IsParInTable(tablePar))
        return false;
    std::vector<TTableRow*> rows;
    TTextRange table;
    doc.GetTableRows(tablePar, rows, table);
    return !RowsWouldOverflow(doc, rows, 1, false);
}

// Describes a new row directly below the caret's row. NextRow stays null when that row ends the
// table, which makes InsertAtTableMarker append the row without merged cells.
TPendingTableInsert RowEndEnterInsert(TDoc& doc)
{
    TPendingTableInsert insert;
    insert.Kind = 1;
    insert.TablePar = doc.Caret.Par;
    insert.SourceRow = doc.GetRowOfPar(doc.Caret.Par);
    const int32_t next = doc.LastParOfRow(doc.Caret.Par) + 1;
    insert.NextRow = next < doc.ParCount() && doc.IsParInTable(next) ? doc.GetRowOfPar(next) : nullptr;
    return insert;
}

// Adds as many rows as are selected, above or below each run of neighbouring selected rows. Each
// row is inserted through InsertAtTableMarker, and the table is repaired once at the end.
void InsertRows(TDoc& doc, bool above)
{
    const int32_t par = SelectionTablePar(doc);
    if (!doc.IsParInTable(par))
        return;
    const int32_t tablePar = doc.FirstParOfTable(par);
    doc.PushFlagSet(TModeFlag::BulkDeletion);
    std::vector<TRowPlace> places = RowPlacesOfTable(doc, tablePar);
    std::set<int32_t> selected;
    if (HasSelection(doc)) {
        for (TTableRow* row : doc.GetRowsOfSelection())
            for (size_t r = 0; r < places.size(); ++r)
                if (places[r].Row == row)
                    selected.insert(int32_t(r));
    } else {
        selected.insert(RowIndexOfPar(places, doc.Caret.Par));
    }
    // The row search gives -1 for a caret outside the rows, which must not be used as an index.
    selected.erase(-1);
    // Runs of consecutive rows, from the last, so that the places above stay valid.
    std::vector<std::pair<int32_t, int32_t>> runs;
    // Selected rows 1, 2 and 4 form the runs 1-2 and 4-4, which add two rows and one row.
    for (const int32_t r : selected) {
        if (!runs.empty() && runs.back().second + 1 == r)
            runs.back().second = r;
        else
            runs.emplace_back(r, r);
    }
    int32_t caret = -1;
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        const int32_t count = run->second - run->first + 1;
        for (int32_t k = 0; k < count; ++k) {
            // The insertion before this one changed the rows, so their places are read again for
            // each new row.
            places = RowPlacesOfTable(doc, tablePar);
            TPendingTableInsert insert;
            insert.Kind = 1;
            insert.TablePar = tablePar;
            if (above) {
                insert.SourceRow = places[size_t(run->first)].Row;
                insert.NextRow = places[size_t(run->first)].Row;
            } else {
                insert.SourceRow = places[size_t(run->second)].Row;
                insert.NextRow
                    = size_t(run->second) + 1 < places.size() ? places[size_t(run->second) + 1].Row : nullptr;
            }
            InsertAtTableMarker(doc, insert);
            caret = doc.Caret.Par;
        }
    }
    doc.PopFlag();
    RepairTable(doc, tablePar);
    if (caret >= 0)
        SetPostCaret(doc, TableCommandsPos(std::min(caret, doc.ParCount() - 1), 0));
}

// ---------------------------------------------------------------------------------------------------
// Moving between cells

namespace {

// Selects a cell's content without its end mark (an empty cell gets the caret).
void SelectCellContent(TDoc& doc, int32_t cellPar)
{
    TTextRange cell;
    doc.GetCellRange(cellPar, cell);
    TTextPos end = cell.End;
    // The cell range ends behind the end mark, so one step back leaves the mark out. In an empty
    // cell start and end then coincide, which gives a bare caret.
    end.Offset = std::max(end.Offset - 1, 0);
    doc.PushFlagSet(TModeFlag::NoRepaint);
    SetSelection(doc, cell.Start.Par, cell.Start.Offset, end.Par, end.Offset, ssReplace);
    doc.PopFlag();
    doc.Caret = end;
}

} // namespace

// Selects the content of the next cell, or adds a row when there is none. A step into a merged
// group lands on the group's top cell, possibly rows higher, so the cell really reached is
// remembered in TabMergeReturn. The next step sets out from there; starting from the top cell
// instead would lead through the same rows again.
void GoToNextCell(TDoc& doc, int32_t par)
{
    if (!doc.IsParInTable(par))
        return;
    TTableState& state = TableState(doc);
    int32_t from = par;
    // The remembered place counts only while `par` is still in the cell that the last step
    // selected and both paragraphs still exist. It is cleared after this one use.
    if (state.TabMergeStart >= 0 && doc.ParAt(state.TabMergeStart)
        && doc.FirstParOfCell(par) == doc.FirstParOfCell(state.TabMergeStart) && state.TabMergeReturn >= 0
        && state.TabMergeReturn < doc.ParCount())
        from = state.TabMergeReturn;
    state.TabMergeStart = state.TabMergeReturn = -1;
    const int32_t tableLast = doc.LastParOfTable(from);
    int32_t target = doc.LastParOfCell(from) + 1;
    // Row-end paragraphs hold no cell, so the step passes over them into the next row.
    while (target <= tableLast && doc.IsRowEndPar(target))
        ++target;
    if (target > tableLast) {
        // In the last cell: a new row, not merged, joins the table.
        TTableRow* row = doc.GetRowOfPar(from);
        if (!row)
            return;
        TRowFormat f = row->Format;
        for (int32_t c = 0; c < UsableCellCount(f); ++c)
            f.Cells[c].Merged = f.Cells[c].MergeFirst = 0;
        InsertEmptyRow(doc, tableLast + 1, f, CellLookAt(doc, doc.FirstParOfCell(from)));
        SetPostCaret(doc, TableCommandsPos(tableLast + 1, 0));
        return;
    }
    if (doc.IsInMergedCell(target)) {
        state.TabMergeReturn = doc.FirstParOfCell(target);
        target = doc.MergedCellStartPar(target);
        state.TabMergeStart = target;
    }
    // Moving records nothing, so the selection is set here rather than after the edit.
    SelectCellContent(doc, target);
    SelectionChanged(doc);
}

// Mirrors GoToNextCell backwards and shares its memory of merged groups. In the first cell it
// stops without moving and adds no row.
void GoToPrevCell(TDoc& doc, int32_t par)
{
    if (!doc.IsParInTable(par))
        return;
    TTableState& state = TableState(doc);
    int32_t from = par;
    if (state.TabMergeStart >= 0 && doc.ParAt(state.TabMergeStart)
        && doc.FirstParOfCell(par) == doc.FirstParOfCell(state.TabMergeStart) && state.TabMergeReturn >= 0
        && state.TabMergeReturn < doc.ParCount())
        from = state.TabMergeReturn;
    state.TabMergeStart = state.TabMergeReturn = -1;
    const int32_t tableFirst = doc.FirstParOfTable(from);
    // One paragraph before the current cell lies the last paragraph of the previous cell, or a row
    // end to be skipped; the target is set back to its cell's first paragraph further down.
    int32_t target = doc.FirstParOfCell(from) - 1;
    while (target >= tableFirst && doc.IsRowEndPar(target))
        --target;
    if (target < tableFirst)
        return;
    target = doc.FirstParOfCell(target);
    if (doc.IsInMergedCell(target)) {
        state.TabMergeReturn = target;
        target = doc.MergedCellStartPar(target);
        state.TabMergeStart = target;
    }
    SelectCellContent(doc, target);
    SelectionChanged(doc);
}

} // namespace vel
