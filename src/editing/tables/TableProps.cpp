/*
 * Keeps an editable copy of one table's row formats and turns the edits into a request that lists
 * only the changed rows. Load fills Sources with pointers to the document's rows and Rows with
 * copies at the same indexes; the setters change only Rows, while Sources serves as the reference
 * for restoring and comparing. Cell positions are absolute right edges, so a width change means
 * shifting every edge behind it. Border and column work first matches cells between rows by their
 * edges within a tolerance, because rows need not have the same number of cells. Request comes
 * last and compares the two lists row by row.
 */
#include "editing/tables/TableProps.h"

#include "document/doc/Doc.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/pages/Section.h"
#include "editing/selection/SelectionQueries.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vel {

namespace {

constexpr int32_t kDefaultAvailableWidth = 9360;

// Width and colour are ignored when neither side has a border, so two empty sides with different
// leftovers do not count as mixed.
bool SameSide(const TBorderSide& a, const TBorderSide& b)
{
    return a.Style == b.Style && (a.Style == kNoBorderStyle || (a.Width == b.Width && a.Colour == b.Colour));
}

TBorderSide NoBorder()
{
    TBorderSide side {};
    side.Style = kNoBorderStyle;
    side.Colour = kAutoColor;
    return side;
}

// Percent of `part` in `whole` scaled by `scale`, 0 for an empty whole.
int32_t ShareOf(int32_t part, int32_t whole, int32_t scale)
{
    return whole > 0 ? MulDiv(part, scale, whole) : 0;
}

} // namespace

// The result refers to one of the arguments, so both must outlive its use.
const TBorderSide& WinningSide(const TBorderSide& a, const TBorderSide& b)
{
    return CompareBorderSides(&a, &b) >= 0 ? a : b;
}

// Both early returns come before any member is changed, so a failed load leaves the model as it
// was.
bool TTablePropsModel::Load(TDoc& doc)
{
    const bool selected = HasSelection(doc);
    const int32_t par = selected ? (*doc.Selection)[0].Start.Par : doc.Caret.Par;
    if (!doc.IsParInTable(par))
        return false;
    std::vector<TTableRow*> rows;
    TTextRange range {};
    doc.GetTableRows(par, rows, range);
    if (rows.empty())
        return false;
    // The default stands in when the table's first paragraph has no section or the section gives
    // no positive text width.
    int32_t width = kDefaultAvailableWidth;
    if (const TSection* section = PageSectionOfPar(doc, range.Start.Par);
        section && section->PageSetup.TextWidth > 0)
        width = section->PageSetup.TextWidth;
    // This overload resets both selection lists, so it has to run before they are filled below.
    Load(std::move(rows), width);
    FirstPar = range.Start.Par;
    Caret = doc.Caret;

    // Gives -1 for a row that is not among the loaded ones; the callers below leave such rows out
    // instead of indexing with them.
    auto rowIndex = [this](const TTableRow* row) -> int32_t {
        const auto it = std::find(Sources.begin(), Sources.end(), row);
        return it == Sources.end() ? -1 : int32_t(it - Sources.begin());
    };
    SelectedRows.clear();
    std::vector<TTableRow*> chosen
        = selected ? doc.GetRowsOfSelection() : std::vector<TTableRow*> { doc.GetRowOfPar(doc.Caret.Par) };
    for (const TTableRow* row : chosen)
        if (const int32_t index = rowIndex(row); index >= 0)
            SelectedRows.push_back(index);
    // Sorting comes first because unique drops only adjacent duplicates, and HeaderRowAllowed
    // relies on ascending, distinct indexes.
    std::sort(SelectedRows.begin(), SelectedRows.end());
    SelectedRows.erase(std::unique(SelectedRows.begin(), SelectedRows.end()), SelectedRows.end());
    // Falls back to the first row when none of the chosen rows belongs to this table, so the list
    // is never empty after a successful load.
    if (SelectedRows.empty())
        SelectedRows.push_back(0);
    // Only cells that exist in the copied row are kept, since Cell, Left and Right later index
    // with these values without checking them.
    for (const int32_t start : doc.SelectedCellStarts()) {
        const int32_t row = rowIndex(doc.GetRowOfPar(start));
        const int32_t cell = doc.CellIndexOfPar(start);
        if (row >= 0 && cell >= 0 && cell < UsableCellCount(Rows[row]))
            SelectedCells.push_back({ row, cell });
    }
    return true;
}

// Keeps the row pointers without owning them: the restoring setters and Request read through them
// later, so the rows must outlive the model's use. The selection becomes row 0 with no cells, and
// FirstPar and Caret are left for the caller to set.
void TTablePropsModel::Load(std::vector<TTableRow*> rows, int32_t availableWidth)
{
    Sources = std::move(rows);
    AvailableWidth = availableWidth > 0 ? availableWidth : kDefaultAvailableWidth;
    Rows.clear();
    Rows.reserve(Sources.size());
    for (const TTableRow* row : Sources) {
        TRowFormat format = row->Format;
        // Edges not worked out yet (a table not laid out) get equal shares of the row's width.
        const int32_t n = UsableCellCount(format);
        // One unset edge is enough to have all edges of the row worked out anew. Each is taken
        // from the full width, not added to the one before, so rounding does not pile up: width
        // 9000, Left 0 and three cells give 3000, 6000 and 9000.
        if (AnyCell(format, n, [](const TCellFormat& c) { return c.Right == kUnset32; })) {
            const int32_t width = format.WidthPct > 0 ? MulDiv(AvailableWidth, format.WidthPct, kFullWidthPct)
                                                      : AvailableWidth;
            for (int32_t c = 0; c < n; ++c)
                format.Cells[c].Right = format.Left + MulDiv(width, c + 1, n);
        }
        Rows.push_back(format);
    }
    SelectedRows = { 0 };
    SelectedCells.clear();
}

// True for the lower cells of a vertical merge, those marked Merged without MergeFirst. Most cell
// operations skip them and let the first cell speak for the whole span.
bool TTablePropsModel::IsContinuation(const TCellRef& cell) const
{
    const TCellFormat& c = Cell(cell);
    return c.Merged && !c.MergeFirst;
}

int32_t TTablePropsModel::Left(const TCellRef& cell) const
{
    return CellLeftEdge(Rows[cell.Row], cell.Cell);
}

// --- Table page ---

int32_t TTablePropsModel::MinLeft() const
{
    int32_t left = 0;
    // The flag lets the first row set the start value; comparing with 0 alone would hide a table
    // whose rows all begin to the right of 0. Without rows the result is 0.
    bool first = true;
    for (const TRowFormat& row : Rows) {
        if (first || row.Left < left)
            left = row.Left;
        first = false;
    }
    return left;
}

// Measures from the leftmost row start to the furthest right edge, which may belong to different
// rows: rows at 0 to 5000 and 1000 to 8000 give 8000.
int32_t TTablePropsModel::TableWidth() const
{
    const int32_t left = MinLeft();
    int32_t width = 0;
    for (const TRowFormat& row : Rows) {
        const int32_t n = UsableCellCount(row);
        if (n > 0)
            width = std::max(width, row.Cells[n - 1].Right - left);
    }
    return width;
}

// A table 4680 wide in 9360 available gives 500, which is 50 percent.
int32_t TTablePropsModel::WidthPermille() const
{
    return ShareOf(TableWidth(), AvailableWidth, 1000);
}

// Changes only how the width is stored, not the edges. ShareOf gives hundredths of a percent and
// WidthPct takes half of that, so half the available width is 5000 here and 2500 in the row. Zero
// means no percent width.
void TTablePropsModel::SetPercentWidth(bool percent)
{
    const int32_t preferred = percent ? ShareOf(TableWidth(), AvailableWidth, 10000) / 2 : 0;
    for (TRowFormat& row : Rows)
        row.WidthPct = preferred;
}

// Scales each edge by its distance from the table's left edge, which therefore stays put. Scaling
// positions instead of cell widths keeps equal edges equal across rows and avoids adding up
// rounding errors: with left 100 and factor 0.5, an edge at 2100 moves to 1100.
void TTablePropsModel::ScaleEdges(double factor)
{
    const int32_t left = MinLeft();
    auto scaled = [&](int32_t edge) { return left + int32_t(std::lround((edge - left) * factor)); };
    for (TRowFormat& row : Rows) {
        row.Left = scaled(row.Left);
        for (int32_t c = 0; c < UsableCellCount(row); ++c)
            row.Cells[c].Right = scaled(row.Cells[c].Right);
    }
}

// Scales the edges by the ratio of wanted to current share, then stores the new share. For 750
// permille on a table at half width, wanted is 7500 and current 5000, so the factor is 1.5 and
// WidthPct becomes 3750. A table without width skips the scaling, which would divide by zero, but
// still gets the percentage.
void TTablePropsModel::SetTableWidthPermille(int32_t permille)
{
    const int32_t wanted = permille * 10; // hundredths of a percent
    const int32_t current = ShareOf(TableWidth(), AvailableWidth, 10000);
    if (current > 0)
        ScaleEdges(double(wanted) / current);
    for (TRowFormat& row : Rows)
        row.WidthPct = wanted / 2;
}

void TTablePropsModel::SetTableWidthTwips(int32_t twips)
{
    const int32_t width = TableWidth();
    if (width > 0)
        ScaleEdges(double(twips) / width);
    // Clearing the percentage makes PercentWidth report a fixed width from now on.
    for (TRowFormat& row : Rows)
        row.WidthPct = 0;
}

void TTablePropsModel::SetAlignment(int32_t align)
{
    for (TRowFormat& row : Rows)
        row.Align = align;
}

// Moves the whole table so that its leftmost row starts at the indent while the other rows keep
// their offset: starts at 0 and 300 with indent 500 become 500 and 800. The cell edges are
// absolute and have to move along, or the first cell's width would change.
void TTablePropsModel::SetIndent(int32_t indent)
{
    const int32_t shift = indent - MinLeft();
    for (TRowFormat& row : Rows) {
        row.Left += shift;
        for (int32_t c = 0; c < UsableCellCount(row); ++c)
            row.Cells[c].Right += shift;
    }
}

// Only the row default changes. Cells whose padding is kRowMargin follow it, those with a value of
// their own do not.
void TTablePropsModel::SetDefaultMargin(int side, int32_t value)
{
    for (TRowFormat& row : Rows)
        row.Margins[side] = value;
}

// --- Row page ---

bool TTablePropsModel::HeaderRowAllowed() const
{
    if (SelectedRows.empty())
        return false;
    // Looks for a gap by comparing neighbours, which works because the indexes are ascending.
    for (size_t i = 1; i < SelectedRows.size(); ++i)
        if (SelectedRows[i] != SelectedRows[i - 1] + 1)
            return false;
    // Reads the working copy, so a header flag set but not yet applied counts. For selected rows 2
    // and 3, row 1 has to be a header row.
    const int32_t first = SelectedRows.front();
    return first == 0 || Rows[first - 1].HeaderRow != 0;
}

void TTablePropsModel::SetHeight(int32_t height)
{
    for (const int32_t r : SelectedRows)
        Rows[r].Height = height;
}

// Takes each row's own height back from the document, so rows that differed before SetHeight
// differ again.
void TTablePropsModel::RestoreHeights()
{
    for (const int32_t r : SelectedRows)
        Rows[r].Height = Sources[r]->Format.Height;
}

// An empty value is the undecided state: each row gets back its own setting from the document,
// which undoes an earlier choice.
void TTablePropsModel::SetKeepTogether(std::optional<uint8_t> value)
{
    for (const int32_t r : SelectedRows)
        Rows[r].CantSplit = value ? *value : Sources[r]->Format.CantSplit;
}

void TTablePropsModel::SetHeaderRow(std::optional<uint8_t> value)
{
    for (const int32_t r : SelectedRows)
        Rows[r].HeaderRow = value ? *value : Sources[r]->Format.HeaderRow;
}

// --- Columns and cells ---

std::vector<std::pair<int32_t, int32_t>> TTablePropsModel::Columns() const
{
    // Collects the distinct pairs of left and right edge over all rows. A cell at 0 to 3000 and
    // one at 1 to 3001 share a column, while a wide cell at 0 to 6000 forms one of its own, so
    // columns can overlap. Sorting orders them by left edge, then by right.
    std::vector<std::pair<int32_t, int32_t>> columns;
    for (const TRowFormat& row : Rows) {
        for (int32_t c = 0; c < UsableCellCount(row); ++c) {
            const std::pair<int32_t, int32_t> edges { CellLeftEdge(row, c), row.Cells[c].Right };
            const bool known = std::any_of(columns.begin(), columns.end(), [&](const auto& k) {
                return SameEdge(k.first, edges.first) && SameEdge(k.second, edges.second);
            });
            if (!known)
                columns.push_back(edges);
        }
    }
    std::sort(columns.begin(), columns.end());
    return columns;
}

// Gives positions in the list from Columns. They hold only while the edges stay as they are,
// because a width change can reorder or split the columns. Without a match column 0 is returned,
// even when the table has no cells.
std::vector<int32_t> TTablePropsModel::SelectedColumns() const
{
    const auto columns = Columns();
    std::vector<int32_t> chosen;
    for (const TCellRef& cell : SelectedCells) {
        for (size_t k = 0; k < columns.size(); ++k) {
            if (SameEdge(columns[k].first, Left(cell)) && SameEdge(columns[k].second, Right(cell))) {
                chosen.push_back(int32_t(k));
                break;
            }
        }
    }
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    if (chosen.empty())
        chosen.push_back(0);
    return chosen;
}

// Works out the columns again, so the indexes must come from the same edges. Indexes out of range
// match nothing, and the cells come out row by row from left to right.
std::vector<TCellRef> TTablePropsModel::ColumnCells(const std::vector<int32_t>& chosen) const
{
    const auto columns = Columns();
    std::vector<TCellRef> cells;
    for (int32_t r = 0; r < int32_t(Rows.size()); ++r) {
        for (int32_t c = 0; c < UsableCellCount(Rows[r]); ++c) {
            const TCellRef cell { r, c };
            for (const int32_t k : chosen) {
                if (k >= 0 && k < int32_t(columns.size()) && SameEdge(columns[k].first, Left(cell))
                    && SameEdge(columns[k].second, Right(cell))) {
                    cells.push_back(cell);
                    // One match is enough; going on could add the cell twice when a column is
                    // chosen twice.
                    break;
                }
            }
        }
    }
    return cells;
}

// An empty selection means the whole table, but that is decided before continuation cells are
// dropped. A selection holding nothing but continuation cells therefore yields an empty list.
std::vector<TCellRef> TTablePropsModel::TargetCells(bool wholeTable, bool withContinuation) const
{
    std::vector<TCellRef> cells;
    if (wholeTable || SelectedCells.empty()) {
        for (int32_t r = 0; r < int32_t(Rows.size()); ++r)
            for (int32_t c = 0; c < UsableCellCount(Rows[r]); ++c)
                cells.push_back({ r, c });
    } else {
        cells = SelectedCells;
    }
    std::erase_if(cells, [this](const TCellRef& cell) { return IsContinuation(cell); });
    if (!withContinuation)
        return cells;
    std::vector<TCellRef> widened;
    for (const TCellRef& cell : cells) {
        widened.push_back(cell);
        if (!Cell(cell).MergeFirst)
            continue;
        // Follows the merge downwards and stops at the first row without a continuation cell at
        // the same right edge. For a cell merged over rows 1 to 3 this adds those in rows 2 and 3.
        for (int32_t r = cell.Row + 1; r < int32_t(Rows.size()); ++r) {
            const int32_t below = RowOfCellEdge(r, Left(cell), Right(cell));
            if (below < 0 || !IsContinuation({ r, below }))
                break;
            widened.push_back({ r, below });
        }
    }
    // The lower cells were added directly behind their first cell, so the list has to be put back
    // in row order; that also brings duplicates together for unique.
    std::sort(widened.begin(), widened.end(), [](const TCellRef& a, const TCellRef& b) {
        return a.Row != b.Row ? a.Row < b.Row : a.Cell < b.Cell;
    });
    widened.erase(std::unique(widened.begin(), widened.end()), widened.end());
    return widened;
}

// Returns a cell index within the given row, or -1 when no cell ends at that edge. Only the right
// edge is compared.
int32_t TTablePropsModel::RowOfCellEdge(int32_t row, int32_t, int32_t right) const
{
    for (int32_t c = 0; c < UsableCellCount(Rows[row]); ++c)
        if (SameEdge(Rows[row].Cells[c].Right, right))
            return c;
    return -1;
}

// Has one entry for every table row, empty for rows without a listed cell, and orders each from
// left to right whatever the input order.
std::vector<std::vector<TCellRef>> TTablePropsModel::CellsByRow(const std::vector<TCellRef>& cells) const
{
    std::vector<std::vector<TCellRef>> byRow(Rows.size());
    for (const TCellRef& cell : cells)
        byRow[cell.Row].push_back(cell);
    for (auto& list : byRow)
        std::sort(
            list.begin(), list.end(), [](const TCellRef& a, const TCellRef& b) { return a.Cell < b.Cell; });
    return byRow;
}

void TTablePropsModel::SetCellWidths(const std::vector<TCellRef>& cells, bool percent, int32_t value)
{
    // Measured once before any edge moves, so every row works out its percentage from the same
    // width.
    const int32_t tableWidth = TableWidth();
    const auto byRow = CellsByRow(cells);
    for (int32_t r = 0; r < int32_t(Rows.size()); ++r) {
        const std::vector<TCellRef>& affected = byRow[r];
        if (affected.empty())
            continue;
        TRowFormat& row = Rows[r];
        const int32_t n = UsableCellCount(row);
        auto widthOf = [&row](int32_t c) { return row.Cells[c].Right - CellLeftEdge(row, c); };
        // Moves the cell's own right edge and all edges after it, so only this cell changes width
        // and the ones behind it slide along.
        auto resize = [&row, n](int32_t c, int32_t delta) {
            for (int32_t k = c; k < n; ++k)
                row.Cells[k].Right += delta;
        };
        // With edges at 3000, 6000 and 9000, setting the middle cell to 2000 shifts the last two
        // by -1000 to 5000 and 8000.
        if (!percent) {
            for (const TCellRef& cell : affected)
                resize(cell.Cell, value - widthOf(cell.Cell));
            continue;
        }
        const int32_t k = int32_t(affected.size());
        const int32_t rowWidth = n > 0 ? row.Cells[n - 1].Right - row.Left : 0;
        // The k affected cells ask for k times the percentage, capped so that each of the other
        // cells can keep kMinCellWidth, and share the result equally. In a row and table of 9000
        // with three cells, one cell at 1000 permille asks for 9000 but gets 8640, leaving 180 for
        // each of the other two.
        const int32_t wanted = std::max(kMinCellWidth,
            std::min(MulDiv(tableWidth, k * value, 1000), rowWidth + k * kMinCellWidth - n * kMinCellWidth)
                / k);
        // Affected cells must neither give nor take space for one another, as that would undo the
        // width just set.
        std::vector<bool> isAffected(n, false);
        for (const TCellRef& cell : affected)
            isAffected[cell.Cell] = true;
        // Each change is balanced at once by unaffected cells. With three cells of 3000 and the
        // middle one going to 4500, the right cell gives 1500, shrinks to 1500, and the row still
        // ends at 9000.
        for (const TCellRef& cell : affected) {
            int32_t d = wanted - widthOf(cell.Cell);
            resize(cell.Cell, d);
            if (d > 0) {
                // The row keeps its width: cells to the right give up what they can spare first,
                // then those to the left.
                for (int32_t c = cell.Cell + 1; c < n && d > 0; ++c) {
                    if (isAffected[c])
                        continue;
                    // A cell already at or below the minimum gives nothing; the inner max keeps it
                    // from being widened by a negative amount.
                    const int32_t give = std::min(d, std::max(0, widthOf(c) - kMinCellWidth));
                    resize(c, -give);
                    d -= give;
                }
                for (int32_t c = cell.Cell - 1; c >= 0 && d > 0; --c) {
                    if (isAffected[c])
                        continue;
                    const int32_t give = std::min(d, std::max(0, widthOf(c) - kMinCellWidth));
                    resize(c, -give);
                    d -= give;
                }
            } else if (d < 0) {
                // When the cell shrinks, the freed space goes undivided to the nearest unaffected
                // cell, first to the right, then to the left.
                int32_t taker = -1;
                for (int32_t c = cell.Cell + 1; c < n && taker < 0; ++c)
                    if (!isAffected[c])
                        taker = c;
                for (int32_t c = cell.Cell - 1; c >= 0 && taker < 0; --c)
                    if (!isAffected[c])
                        taker = c;
                if (taker >= 0)
                    resize(taker, -d);
            }
        }
    }
}

void TTablePropsModel::SetRelative(const std::vector<TCellRef>& cells, bool relative)
{
    for (const TCellRef& cell : cells)
        Cell(cell).RelWidth = relative ? 1 : 0;
}

void TTablePropsModel::SetVAlign(const std::vector<TCellRef>& cells, uint8_t align)
{
    for (const TCellRef& cell : cells)
        Cell(cell).VAlign = align;
}

void TTablePropsModel::SetCellMargin(const std::vector<TCellRef>& cells, int side, int32_t value)
{
    for (const TCellRef& cell : cells)
        Cell(cell).Padding[side] = value;
}

// Turning the setting off copies the margins of the document's first row, not those in the working
// copy, so Sources must not be empty.
void TTablePropsModel::SetSameAsTable(const std::vector<TCellRef>& cells, bool same)
{
    for (const TCellRef& cell : cells)
        for (int side = 0; side < 4; ++side)
            Cell(cell).Padding[side] = same ? kRowMargin : Sources.front()->Format.Margins[side];
}

// --- Borders and shading ---

std::vector<TCellNeighbors> TTablePropsModel::FindNeighbours(const std::vector<TCellRef>& cells) const
{
    // Works in two passes: the first finds the last row each listed cell reaches through its
    // merge, the second compares the cells pairwise. Only cells of the given list can be
    // neighbours, so the same cell gets different results for the targets and for the whole table.
    // Continuation cells keep an empty entry so that result indexes match the list.
    const int32_t count = int32_t(cells.size());
    std::vector<TCellNeighbors> result(count);
    std::vector<int32_t> spanEnd(count);
    std::vector<std::vector<int32_t>> byRow(Rows.size());
    for (int32_t i = 0; i < count; ++i) {
        const TCellRef& cell = cells[i];
        spanEnd[i] = cell.Row;
        if (IsContinuation(cell))
            continue;
        if (Cell(cell).MergeFirst) {
            for (int32_t r = cell.Row + 1; r < int32_t(Rows.size()); ++r) {
                const int32_t below = RowOfCellEdge(r, Left(cell), Right(cell));
                if (below < 0 || !IsContinuation({ r, below }))
                    break;
                spanEnd[i] = r;
            }
        }
        byRow[cell.Row].push_back(i);
    }
    auto overlaps = [](int32_t a0, int32_t a1, int32_t b0, int32_t b1) { return a0 <= b1 && b0 <= a1; };
    for (int32_t i = 0; i < count; ++i) {
        const TCellRef& cell = cells[i];
        if (IsContinuation(cell))
            continue;
        const int32_t top = cell.Row;
        const int32_t bottom = spanEnd[i];
        const int32_t left = Left(cell);
        const int32_t right = Right(cell);
        // Candidates start in the rows from one above the span to one below it; a merged cell that
        // starts higher up reaches into the span as well, so earlier rows are looked at too.
        for (int32_t r = 0; r <= std::min(bottom + 1, int32_t(Rows.size()) - 1); ++r) {
            for (const int32_t j : byRow[r]) {
                // Cells ending above the row just over the span cannot touch it. That row itself
                // still matters for the top side.
                if (j == i || spanEnd[j] < top - 1)
                    continue;
                const int32_t cTop = cells[j].Row;
                const int32_t cBottom = spanEnd[j];
                const int32_t cLeft = Left(cells[j]);
                const int32_t cRight = Right(cells[j]);
                // Cells sharing a row can only be left or right neighbours. The others count as
                // above or below when their columns overlap by more than the tolerance, so cells
                // meeting only at a corner are not neighbours.
                if (overlaps(top, bottom, cTop, cBottom)) {
                    if (SameEdge(cRight, left))
                        result[i].Add(bsLeft, j);
                    else if (SameEdge(right, cLeft))
                        result[i].Add(bsRight, j);
                } else if (cLeft < right - kEdgeTolerance && cRight > left + kEdgeTolerance) {
                    if (cBottom == top - 1)
                        result[i].Add(bsTop, j);
                    else if (cTop == bottom + 1)
                        result[i].Add(bsBottom, j);
                }
            }
        }
    }
    return result;
}

// Neighbours are looked up twice: among the targets to tell inside lines from outer ones, and in
// the whole table to find which border is really drawn. Every listed cell must belong to this
// table, as its place in the full list is used unchecked.
std::array<TBorderSide, 6> TTablePropsModel::DisplayedParts(const std::vector<TCellRef>& cells) const
{
    std::array<TBorderSide, 6> parts {};
    for (TBorderSide& part : parts)
        part.Style = -1;
    // Style -1 marks a part that has received no value yet, and it stays that way if no cell feeds
    // the part.
    const auto inTargets = FindNeighbours(cells);
    const std::vector<TCellRef> all = TargetCells(true, true);
    const auto inTable = FindNeighbours(all);
    auto indexInTable = [&all](const TCellRef& cell) {
        return int32_t(std::find(all.begin(), all.end(), cell) - all.begin());
    };
    // The side of a neighbour that touches ours, by side index: our left meets its right, our top
    // meets its bottom.
    constexpr int kFacing[4] = { bsRight, bsBottom, bsLeft, bsTop };
    for (size_t i = 0; i < cells.size(); ++i) {
        if (IsContinuation(cells[i]))
            continue;
        const TCellFormat& own = Cell(cells[i]);
        const TCellNeighbors& whole = inTable[indexInTable(cells[i])];
        for (int side = 0; side < 4; ++side) {
            // One target across this side is enough to make it an inside line, even if other cells
            // there are not targets.
            const bool inside = (inTargets[i].Sides >> side) & 1;
            const int part = inside ? ((side == bsLeft || side == bsRight) ? bpInsideV : bpInsideH) : side;
            std::vector<TBorderSide> shown;
            if (whole.Lists[side].empty())
                shown.push_back(own.Borders[side]);
            // A side may face several cells, and each shared stretch can show a different winner,
            // so all of them are collected.
            for (const int32_t j : whole.Lists[side])
                shown.push_back(WinningSide(own.Borders[side], Cell(all[j]).Borders[kFacing[side]]));
            for (const TBorderSide& value : shown) {
                TBorderSide& target = parts[part];
                // Once mixed, a part stays mixed, whatever the remaining cells show.
                if (target.Style == kMixedBorderStyle)
                    continue;
                if (target.Style == -1)
                    target = value;
                else if (!SameSide(target, value))
                    target.Style = kMixedBorderStyle;
            }
        }
    }
    return parts;
}

// A part in both masks is cleared, and a part in neither is left alone. Outer parts go to sides
// without a target across them, inside parts to sides with one. The facing side of a neighbour is
// written too, because the drawn line is the winner of both sides and an old border there could
// otherwise still show.
void TTablePropsModel::ApplyBorders(const std::vector<TCellRef>& cellsIn, bool wholeTable, uint8_t clear,
    uint8_t set, const TBorderSide& chosen, const std::array<TBorderSide, 6>* pasted)
{
    const std::vector<TCellRef> cells = cellsIn;
    const auto inTargets = FindNeighbours(cells);
    const std::vector<TCellRef> all = TargetCells(true, true);
    const auto inTable = FindNeighbours(all);
    auto indexInTable = [&all](const TCellRef& cell) {
        return int32_t(std::find(all.begin(), all.end(), cell) - all.begin());
    };
    auto isTarget = [&cells](const TCellRef& cell) {
        return std::find(cells.begin(), cells.end(), cell) != cells.end();
    };
    constexpr int kFacing[4] = { bsRight, bsBottom, bsLeft, bsTop };
    for (size_t i = 0; i < cells.size(); ++i) {
        if (IsContinuation(cells[i]))
            continue;
        const TCellNeighbors& whole = inTable[indexInTable(cells[i])];
        for (int part = 5; part >= 0; --part) {
            const uint8_t bit = uint8_t(1u << part);
            if (!((clear | set) & bit))
                continue;
            TBorderSide side = chosen;
            // The chosen side always gets style 1; only pasted parts bring a style of their own.
            side.Style = 1;
            if (clear & bit) {
                side = NoBorder();
            } else if (pasted) {
                const TBorderSide& slot = (*pasted)[part];
                // Both the unfed marker -1 and kMixedBorderStyle are negative, so parts without
                // one clear value are left as they are.
                if (slot.Style < 0)
                    continue;
                side = slot.Style == kNoBorderStyle ? NoBorder() : slot;
            }
            // Writes the cell's side and the facing sides of its neighbours in the whole table.
            auto write = [&](int cellSide, bool neighbourRule) {
                Cell(cells[i]).Borders[cellSide] = side;
                for (const int32_t j : whole.Lists[cellSide]) {
                    // Take a wide neighbour that lies across from one target and one other cell:
                    // its side also borders that other cell, so it keeps its value.
                    if (neighbourRule && !wholeTable) {
                        // A neighbour's side is only taken along when everything across it is a target.
                        const TCellNeighbors& across = inTable[j];
                        const int facing = kFacing[cellSide];
                        const bool allTargets = std::all_of(across.Lists[facing].begin(),
                            across.Lists[facing].end(), [&](int32_t k) { return isTarget(all[k]); });
                        if (!allTargets)
                            continue;
                    }
                    Cell(all[j]).Borders[kFacing[cellSide]] = side;
                }
            };
            const uint8_t targetSides = inTargets[i].Sides;
            if (part < 4) {
                // A set bit means another target lies across, so the side belongs to the inside
                // parts and not to the outline.
                if (!((targetSides >> part) & 1))
                    write(part, false);
            } else if (part == bpInsideH) {
                for (const int s : { int(bsTop), int(bsBottom) })
                    if ((targetSides >> s) & 1)
                        write(s, true);
            } else {
                for (const int s : { int(bsLeft), int(bsRight) })
                    if ((targetSides >> s) & 1)
                        write(s, true);
            }
        }
    }
}

// Compares the cells' own colours only, without looking at the row's shading. A list without
// usable cells gives kUnset32 as well.
int32_t TTablePropsModel::CommonShading(const std::vector<TCellRef>& cells) const
{
    int32_t common = kUnset32;
    bool first = true;
    for (const TCellRef& cell : cells) {
        if (IsContinuation(cell))
            continue;
        const int32_t colour = Cell(cell).BackColor;
        if (first)
            common = colour;
        else if (colour != common)
            return kUnset32;
        first = false;
    }
    return common;
}

void TTablePropsModel::SetShading(const std::vector<TCellRef>& cells, int32_t colour)
{
    for (const TCellRef& cell : cells) {
        TRowFormat& row = Rows[cell.Row];
        // A row's own shading passes to its cells first, so that the other cells keep showing it.
        if (row.BackColor != kAutoColor) {
            for (int32_t c = 0; c < UsableCellCount(row); ++c)
                if (row.Cells[c].BackColor == kAutoColor)
                    row.Cells[c].BackColor = row.BackColor;
            row.BackColor = kAutoColor;
        }
    }
    for (const TCellRef& cell : cells)
        Cell(cell).BackColor = colour;
}

// Rows and Formats of the request are filled in step, so an entry in one belongs to the entry at
// the same index in the other. Without any difference both stay empty. The request carries
// pointers to the document's rows, not copies.
TFormatRows_Request TTablePropsModel::Request() const
{
    TFormatRows_Request request;
    request.TablePar = FirstPar;
    // The caret stays where it is on apply, undo and redo.
    request.UndoScrollPoint = request.RedoScrollPoint = { kUnset32, kUnset32 };
    request.ScrollPos = Caret;
    for (size_t r = 0; r < Rows.size(); ++r) {
        if (RowFormatsEqual(Rows[r], Sources[r]->Format))
            continue;
        request.Rows.push_back(Sources[r]);
        request.Formats.push_back(Rows[r]);
    }
    return request;
}

} // namespace vel
