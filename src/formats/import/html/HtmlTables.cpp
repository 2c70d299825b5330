// Tables of the HTML import: rows and cells become TTableRow records, cells spanning rows below get
// continuation cells, long rows are split, and the column widths are shared out once the table is
// complete.
#include "document/doc/Doc.h"
#include "formats/import/html/HtmlReadState.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ReaderRoutines.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace vel {

namespace {

// Builds table rows while the page is read and sets their cell edges at the end. state.Row is the
// open row; a cell's spans and width gather in its Pending record until HtmlEndCell moves them to
// Cells and raises CellCount, so Cells and the format's cells match index for index. A row is
// started, its cells started and ended in turn, then HtmlEndTableRow hands the record to the
// document. HtmlFinishTable needs the rows complete, since the widest one gives the column count.
constexpr int32_t kMaxSpan = 1000;
// The floor for the available width and for columns that share what is left; widths stated in the
// first row may be smaller.
constexpr int32_t kMinColumnWidth = 180;

int32_t SpanOf(const THtmlCell& cell)
{
    // A stored span of 0 counts as one column here, so sums over cells advance with each cell.
    return std::clamp(cell.ColSpan, 1, kMaxSpan);
}

int32_t CellCountOf(const THtmlRow& row)
{
    // PlainCells of 0 or more means Cells has been emptied and each cell spans one column; a
    // negative value means Cells still holds the records.
    return row.PlainCells >= 0 ? row.PlainCells : int32_t(row.Cells.size());
}

int32_t SpanAt(const THtmlRow& row, int32_t k)
{
    return row.PlainCells >= 0 ? 1 : SpanOf(row.Cells[size_t(k)]);
}

int32_t ColumnsOf(const THtmlRow& row)
{
    if (row.PlainCells >= 0)
        return row.PlainCells;
    int32_t columns = 0;
    for (const THtmlCell& cell : row.Cells)
        columns += SpanOf(cell);
    return columns;
}

// A row no later row looks at any more (only the table's end needs its column spans, and the first
// row's widths): a row of cells that each span one column keeps just their number.
void SettleEarlierRow(THtmlTable& table, size_t index)
{
    if (index == 0)
        return;
    THtmlRow& row = table.Rows[index];
    if (row.PlainCells >= 0)
        return;
    if (std::all_of(
            row.Cells.begin(), row.Cells.end(), [](const THtmlCell& cell) { return SpanOf(cell) == 1; })) {
        row.PlainCells = int32_t(row.Cells.size());
        // Swapping with an empty vector gives the memory back, which clear() need not do; the
        // count must be taken before this.
        std::vector<THtmlCell>().swap(row.Cells);
    } else {
        row.Cells.shrink_to_fit();
    }
}

void InitCell(TCellFormat& cell)
{
    InitCellDefaults(cell);
    cell.Borders[0].Style = kNoBorderStyle;
    cell.Borders[0].Colour = kAutoColor;
    SpreadFirstCellBorder(cell);
}

} // namespace

// Returns the slot at CellCount, which is the cell being built. Once HtmlEndCell has raised the
// count, the same call gives the next slot, not the finished cell.
TCellFormat* HtmlCurrentCell(THtmlReadState& state)
{
    if (!state.Row)
        return nullptr;
    TRowFormat& format = state.Row->Row->Format;
    return &format.Cells[std::clamp(format.CellCount, 0, kMaxCellsPerRow)];
}

THtmlCell* HtmlCurrentCellSpan(THtmlReadState& state)
{
    return state.Row ? &state.Row->Pending : nullptr;
}

void HtmlStartTable(THtmlReadState& state)
{
    // Two tables in a row stay apart: an empty paragraph goes between them.
    const TPar* previous = LoadPreviousPar(state.Load);
    if (previous && previous->Format.Get(ppInTable) == 1)
        HtmlEndParagraph(state);
}

void HtmlStartRow(THtmlReadState& state)
{
    if (!state.Table)
        return;
    // The last row must keep its Cells, as it becomes the row above for HtmlAddSpanContinuation.
    // With three rows present, row 1 is settled and row 2 stays whole.
    if (state.Table->Rows.size() >= 2)
        SettleEarlierRow(*state.Table, state.Table->Rows.size() - 2);
    THtmlRow& row = state.Table->Rows.emplace_back();
    row.Owned = std::make_unique<TTableRow>();
    // HtmlEndRow moves Owned into the document, but Row is still read by the next row's
    // continuations and by HtmlFinishTable, so the record must stay at this address.
    row.Row = row.Owned.get();
    TRowFormat& format = row.Row->Format;
    InitNewRowFormat(format, 1);
    format.CellCount = 0;
    format.WidthPct = 0;
    format.BackColor = kAutoColor;
    InitCell(format.Cells[0]);
    state.Row = &row;
}

void HtmlStartCell(THtmlReadState& state)
{
    if (!state.Row)
        return;
    if (state.Row->Row->Format.CellCount >= kMaxCellsPerRow) {
        // A row holds 63 cells: the rest of the cells go on in a row of their own.
        HtmlEndRow(state);
        HtmlStartRow(state);
        HtmlEndParagraph(state);
    }
    // This comes before InitCell because a continuation takes the slot at CellCount and raises it,
    // moving the new cell one slot on.
    HtmlAddSpanContinuation(state);
    if (TCellFormat* cell = HtmlCurrentCell(state))
        InitCell(*cell);
    state.Row->Pending = THtmlCell {};
}

// Only leading digits count: "3px" gives 3, "5000" is cut to 1000, and "-2", an empty value or a
// number too large for int32_t gives 0, which acts as no span.
void HtmlSetSpan(THtmlReadState& state, bool rows, std::u16string_view value)
{
    if (!state.Row)
        return;
    std::string digits;
    for (char16_t c : value) {
        if (c < u'0' || c > u'9')
            break;
        digits += char(c);
    }
    int32_t n = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), n);
    n = std::clamp(n, 0, kMaxSpan);
    if (!rows) {
        state.Row->Pending.ColSpan = n;
        return;
    }
    state.Row->Pending.RowSpan = n;
    if (n > 1)
        if (TCellFormat* cell = HtmlCurrentCell(state)) {
            cell->MergeFirst = 1;
            cell->Merged = 1;
        }
}

// Looks in the row above for a cell starting exactly at the column this row has reached. If that
// row has spans 2 and 1 and this one has filled two columns, the second cell matches; with RowSpan
// 3 it is continued here with 2, then with 1 in the next row, where the run stops.
bool HtmlAddSpanContinuation(THtmlReadState& state)
{
    THtmlTable* table = state.Table;
    THtmlRow* row = state.Row;
    if (!table || !row || table->Rows.size() < 2 || &table->Rows.back() != row)
        return false;
    TRowFormat& format = row->Row->Format;
    if (format.CellCount >= kMaxCellsPerRow)
        return false;
    const THtmlRow& above = table->Rows[table->Rows.size() - 2];
    const int32_t position = ColumnsOf(*row);
    int32_t start = 0;
    for (size_t k = 0; k < above.Cells.size() && start <= position; ++k) {
        const THtmlCell& cell = above.Cells[k];
        if (start == position) {
            if (cell.RowSpan <= 1)
                return false;
            TCellFormat& added = format.Cells[format.CellCount];
            added = above.Row->Format.Cells[k];
            added.Merged = 1;
            added.MergeFirst = 0;
            row->Cells.push_back({ cell.ColSpan, cell.RowSpan - 1, cell.Width });
            ++format.CellCount;
            // The continuation has no text, yet needs its own cell end so that the text has one
            // for each counted cell.
            state.Load.CurPar->AppendCode(pcCellEnd, 0);
            HtmlEndParagraph(state);
            return true;
        }
        start += SpanOf(cell);
    }
    return false;
}

void HtmlEndCell(THtmlReadState& state, const THtmlElement& element)
{
    THtmlRow* row = state.Row;
    if (!row)
        return;
    TRowFormat& format = row->Row->Format;
    if (format.CellCount >= kMaxCellsPerRow)
        return;
    TCellFormat& cell = format.Cells[format.CellCount];
    for (int side = 0; side < 4; ++side)
        cell.Padding[side] = element.Paddings[side];
    row->Cells.push_back(row->Pending);
    ++format.CellCount;
    state.Load.CurPar->AppendCode(pcCellEnd, 0);
    HtmlEndParagraph(state);
}

// Needs an open row, which callers check, and leaves state.Row set: HtmlEndTableRow clears it, and
// HtmlStartCell starts another row.
void HtmlEndRow(THtmlReadState& state)
{
    THtmlRow& row = *state.Row;
    row.Row->Format.BackColor = kAutoColor;
    if (state.ParHasContent())
        HtmlEndParagraph(state);
    state.Load.CurPar->AppendCode(pcRowEnd, uint32_t(row.Row->Handle()));
    row.Row->Format.Cells.Compact(UsableCellCount(row.Row->Format));
    state.Doc.AddRow(std::move(row.Owned));
}

void HtmlEndTableRow(THtmlReadState& state)
{
    if (!state.Row)
        return;
    // Fills spans from above that lie right of the last cell. Each success adds a cell, so the
    // loop stops at the latest when the row is full.
    while (HtmlAddSpanContinuation(state)) { }
    if (state.Row->Row->Format.CellCount > 0) {
        HtmlEndRow(state);
        state.Row = nullptr;
        HtmlEndParagraph(state);
        return;
    }
    // A row whose cells could all not be built leaves nothing behind.
    if (state.Table && !state.Table->Rows.empty() && &state.Table->Rows.back() == state.Row)
        state.Table->Rows.pop_back();
    state.Row = nullptr;
}

void HtmlFinishTable(THtmlReadState& state, THtmlTable& table)
{
    if (table.Rows.empty())
        return;
    const int32_t available = std::max(state.AvailableWidth, kMinColumnWidth);
    // A negative width is a percentage: -50 of 6000 available gives 3000.
    const int32_t width = table.Width < 0 ? MulDiv(available, std::min(100, -table.Width), 100)
                                          : std::min(table.Width, available);
    int32_t columns = 1;
    for (const THtmlRow& row : table.Rows)
        columns = std::max(columns, ColumnsOf(row));

    // Column widths come from the first row; percentages are of the table's width.
    std::vector<int32_t> widths(size_t(columns), kUnset32);
    int32_t column = 0;
    for (const THtmlCell& cell : table.Rows.front().Cells) {
        const int32_t span = SpanOf(cell);
        if (cell.Width != kUnset32) {
            // The division comes before the percentage is applied: -30 over three columns is -10
            // each, or 600 of a 6000 wide table.
            int32_t each = cell.Width / span;
            if (each < 0)
                each = MulDiv(width, -each, 100);
            for (int32_t j = column; j < column + span && j < columns; ++j)
                widths[size_t(j)] = std::max(each, 0);
        }
        column += span;
    }
    int64_t rest = width;
    int32_t unset = 0;
    for (int32_t w : widths) {
        if (w == kUnset32)
            ++unset;
        else
            rest -= w;
    }
    // With width 6000 and one of four columns set to 3000, the others get 1000 each. If the set
    // columns use up the width, the rest still get the minimum and the table grows wider.
    const int32_t share
        = unset > 0 ? std::max<int32_t>(kMinColumnWidth, int32_t(std::max<int64_t>(rest, 0) / unset)) : 0;
    for (int32_t& w : widths)
        if (w == kUnset32)
            w = share;

    for (const THtmlRow& row : table.Rows) {
        TRowFormat& format = row.Row->Format;
        format.Left = 0;
        // Right is a running edge, not a width: columns of 1000, 500 and 500 under cells spanning
        // 1 and 2 give 1000 and 2000. The sum is kept in 64 bits and capped only when stored.
        int64_t x = 0;
        int32_t at = 0;
        for (int32_t k = 0; k < format.CellCount && k < CellCountOf(row); ++k) {
            const int32_t span = SpanAt(row, k);
            for (int32_t j = at; j < at + span && j < columns; ++j)
                x += widths[size_t(j)];
            at += span;
            format.Cells[k].Right = int32_t(std::min<int64_t>(x, kRowLengthLimit));
        }
    }
}

} // namespace vel
