/*
 * Inserts columns and cells into tables, turns tables into text and text into tables, and fits a
 * table's column edges to the rows above it. Edits here address paragraphs by number, and each
 * insertion or deletion shifts the numbers after it, so loops run from the last row up or read the
 * row places again after a change. A row has two halves that must agree: its cell paragraphs,
 * closed by a row-end paragraph, and its row format with the cell edges. Inserting columns changes
 * the paragraphs first and then hands the new formats to one FormatRows request. Inserting cells
 * sideways reuses the column insertion row by row, while shifting down moves paragraphs between
 * rows.
 */
#include "editing/tables/TableConvert.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/model/ParContent.h"
#include "document/model/TabStops.h"
#include "document/tables/DefaultTableFormat.h"
#include "editing/content/InsertContent.h"
#include "editing/marks/DropCaps.h"
#include "editing/paragraphs/ReplaceSteps.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/tables/FormatRowsStep.h"
#include "editing/tables/TableEditing.h"
#include "editing/typing/DeleteText.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/SubOperation.h"
#include "platform/Rounding.h"
#include "services/MessageBox.h"
#include "services/texts/UiTexts.h"
#include "services/units/ScreenUnits.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace vel {

namespace {

TTextPos Pos(int32_t par, int32_t offset)
{
    return TTextPos { par, offset, 0, 0 };
}

// The count includes the mark that ends the paragraph, so callers use the length minus 1 as the
// place just before it. A paragraph that does not exist counts as 0.
int32_t ParLength(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return p ? p->CharCount : 0;
}

// The cell of a row format whose left edge is within the tolerance of x, or -1.
int32_t CellWithLeftEdge(const TRowFormat& f, int32_t x)
{
    // The scan runs from the left and the first match wins, so when two edges lie within the
    // tolerance of x the left cell is taken.
    for (int32_t c = 0; c < UsableCellCount(f); ++c)
        if (std::abs(CellLeftEdge(f, c) - x) <= kEdgeTolerance)
            return c;
    return -1;
}

// The cell must be one the row has: the lookup's outcome is not examined, and callers use the
// paragraph numbers of the range directly.
TTextRange TableConvertNthCell(TDoc& doc, int32_t rowFirst, int32_t cell)
{
    TTextRange range;
    doc.GetNthCellRange(rowFirst, cell, range);
    return range;
}

// Inserts text at a place in the format in force there.
void InsertTextHere(TDoc& doc, const TTextPos& at, std::u16string_view text)
{
    TMemory block;
    block.Append(text.data(), text.size() * sizeof(char16_t));
    const int story = std::min(doc.StoryOfPar(at.Par), kStoryCount - 1);
    // The last argument matches the paragraph ends in the block: 0 here, where only characters go
    // in, and 1 in the two functions below.
    InsertContent(doc, std::move(block), at, 0, uint8_t(story), 0);
}

// Splits a paragraph at a place with a cell end: the text before it becomes a cell of its own.
void InsertCellEndAt(TDoc& doc, const TTextPos& at, const TParFormat& format)
{
    TMemory block;
    AppendContentCode(block, pcCellEnd, 0);
    AppendParagraphEnd(block, format);
    const int story = std::min(doc.StoryOfPar(at.Par), kStoryCount - 1);
    // The flag must cover the insertion itself, since the block carries a cell-end mark while no
    // complete row stands around it yet.
    doc.PushFlagSet(TModeFlag::KeepCellEndMarks);
    InsertContent(doc, std::move(block), at, 0, uint8_t(story), 1);
    doc.PopFlag();
    doc.ResetTableCaches();
}

// Splits a paragraph in two: the text before the place gets the given format. Every later
// paragraph number grows by one, which callers must add to the positions they hold.
void InsertParagraphEndAt(TDoc& doc, const TTextPos& at, const TParFormat& format)
{
    TMemory block;
    AppendContentCode(block, pcSpecialChar, scParEnd);
    AppendParagraphEnd(block, format);
    const int story = std::min(doc.StoryOfPar(at.Par), kStoryCount - 1);
    InsertContent(doc, std::move(block), at, 0, uint8_t(story), 1);
    doc.ResetTableCaches();
}

bool IsDashChar(char16_t c)
{
    return c == 12 || c == 15 || c == u'-' || c == 0x2010 || c == 0x2011 || c == 0x2013 || c == 0x2014
        || c == 0x2015;
}

// A hyphen as separator stands for the whole set of dashes, so text typed with en dashes is split
// too; any other separator must match exactly.
bool IsSeparator(char16_t c, char16_t separator)
{
    return separator == u'-' ? IsDashChar(c) : c == separator;
}

// Callers fill Rows and Formats in step: entry i of one belongs to entry i of the other.
TFormatRows_Request NewRequest(int32_t tablePar)
{
    TFormatRows_Request request;
    request.ParAlign = 255;
    request.TablePar = tablePar;
    request.UndoScrollPoint = request.RedoScrollPoint = { kUnset32, kUnset32 };
    return request;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Columns and cells

bool InsertColumns(TDoc& doc, bool left, const TCompoundFragment* ranges, bool checkOnly)
{
    // The given ranges are cloned because the fragment is widened to whole cells further down, and
    // the caller's own must not change.
    TFragmentPtr cells;
    if (ranges)
        cells = CloneFragment(*ranges);
    else if (HasSelection(doc))
        cells = doc.SplitFragmentAtRows(*doc.Selection);
    const int32_t anchor = ranges ? (*ranges)[0].Start.Par
        : HasSelection(doc)       ? (*doc.Selection)[0].Start.Par
                                  : doc.Caret.Par;
    if (!doc.IsParInTable(anchor))
        return false;
    const int32_t tablePar = doc.FirstParOfTable(anchor);
    std::vector<TRowPlace> places = RowPlacesOfTable(doc, tablePar);
    // Given ranges confine the insertion to the row they start in. InsertCells relies on this to
    // push one row to the right without touching the others.
    if (ranges) {
        const int32_t rowFirst = doc.FirstParOfRow(anchor);
        std::erase_if(places, [&](const TRowPlace& p) { return p.First != rowFirst; });
    }
    if (places.empty())
        return false;
    // On a row end there is no cell to insert beside, so a single cell is appended to each row
    // that has cells, and x stays unused.
    const bool rowEnd = (!HasSelection(doc) && !ranges && doc.IsRowEndPar(doc.Caret.Par))
        || (cells && IsFragmentEmpty(cells.get()) && HasSelection(doc));
    int32_t n = 1;
    int32_t x = 0;
    if (!rowEnd) {
        if (!cells || IsFragmentEmpty(cells.get()))
            cells = FragmentFromRange(TTextRange { doc.Caret, doc.Caret });
        doc.ExpandFragmentToCells(*cells);
        // The first selected row's selected cells, left to right.
        const int32_t firstRow = doc.FirstParOfRow((*cells)[0].Start.Par);
        // The outer edges span the selected cells of all rows, but only those of the first row are
        // counted. A selection of two rows by three cells therefore gives three new columns, not
        // six.
        int32_t leftmost = 0x7FFFFFFF;
        int32_t rightmost = -0x7FFFFFFF;
        n = 0;
        for (int32_t i = 0; i < cells->Count(); ++i) {
            const int32_t start = doc.FirstParOfCell((*cells)[i].Start.Par);
            // A row-end paragraph is not a cell; letting it through would distort the edges and
            // the count.
            if (doc.IsRowEndPar(start))
                continue;
            int32_t l = 0;
            int32_t r = 0;
            doc.GetCellBounds(start, l, r);
            leftmost = std::min(leftmost, l);
            rightmost = std::max(rightmost, r);
            if (doc.FirstParOfRow(start) == firstRow)
                ++n;
        }
        if (n == 0)
            return false;
        x = left ? leftmost : rightmost;
    }
    // The width: the narrowest cell beside the edge over the rows that have it.
    int32_t width = 0x7FFFFFFF;
    std::vector<TTableRow*> receiving;
    for (const TRowPlace& p : places) {
        const TRowFormat& f = p.Row->Format;
        const int32_t count = UsableCellCount(f);
        if (count == 0)
            continue;
        if (rowEnd) {
            receiving.push_back(p.Row);
            continue;
        }
        // A row without an edge at x takes no part and keeps its cells, so rows with different
        // divisions can stand in one table.
        const int32_t c = left ? CellWithLeftEdge(f, x) : CellWithRightEdge(f, x);
        if (c < 0)
            continue;
        receiving.push_back(p.Row);
        width = std::min(width, CellWidth(f, c));
    }
    // At a row end the last cell of the first row sets the width. A first row without usable cells
    // gives 1440 twips, one inch.
    if (rowEnd || width == 0x7FFFFFFF) {
        const TRowFormat& f = places.front().Row->Format;
        width = UsableCellCount(f) > 0 ? CellWidth(f, UsableCellCount(f) - 1) : 1440;
    }
    if (receiving.empty())
        return false;
    // The limit is tested for all receiving rows before the first insertion, so a refusal never
    // leaves some rows widened and others not. A check-only call also stops before any cell is
    // inserted.
    if (RowsWouldOverflow(doc, receiving, n, checkOnly))
        return false;
    if (checkOnly)
        return true;
    // Both flags stay in force until PopFlags(2) after the formatting; an exit added in between
    // would have to pop them as well.
    doc.PushFlagSet(TModeFlag::BulkDeletion);
    doc.PushFlagSet(TModeFlag::KeepCellEndMarks);
    TFormatRows_Request request = NewRequest(tablePar);
    // Going from the last row up keeps the First and Last numbers of the rows still to come valid,
    // as new paragraphs shift only what follows them.
    for (size_t r = places.size(); r-- > 0;) {
        const TRowPlace& p = places[r];
        if (std::find(receiving.begin(), receiving.end(), p.Row) == receiving.end())
            continue;
        TRowFormat f = p.Row->Format;
        const int32_t count = UsableCellCount(f);
        int32_t at = count;
        int32_t model = count - 1;
        if (!rowEnd) {
            // The cell at the edge is the model for the new ones. With c = 2, inserting on the
            // left puts them at index 2, in front of it, and on the right at index 3, behind it.
            const int32_t c = left ? CellWithLeftEdge(f, x) : CellWithRightEdge(f, x);
            at = left ? c : c + 1;
            model = c;
        }
        // When nothing follows the new cells, they go before the row-end paragraph, which must
        // stay last in its row.
        const int32_t before = at < count ? TableConvertNthCell(doc, p.First, at).Start.Par : p.Last;
        const TTextRange templ = TableConvertNthCell(doc, p.First, model);
        // The look comes from the last paragraph of the model cell, and its character format from
        // that paragraph's end mark, so an empty model cell still supplies one.
        TCellLook look = CellLookAt(doc, templ.End.Par);
        if (const TPar* end = doc.ParAt(templ.End.Par))
            look.Char = end->CharFormatAt(std::max(end->CharCount - 1, 0));
        InsertEmptyCells(doc, before, n, look);
        const TCellFormat modelCell = f.Cells[model];
        const int32_t saved = f.Cells[model].Right;
        // The new cells step by the width from the left edge of the place they go.
        TRowFormat g = f;
        const int32_t start = at == 0 ? g.Left : g.Cells[at - 1].Right;
        // Moving from the right end keeps a cell from being overwritten before it is copied. With
        // right edges 1000, 2000, 3000, two new cells of 500 at index 1 get the edges 1500 and
        // 2000, and the old cells 1 and 2 become 3 and 4 with the edges 3000 and 4000, their
        // widths unchanged.
        for (int32_t c = count - 1; c >= at; --c) {
            g.Cells[c + n] = g.Cells[c];
            g.Cells[c + n].Right += n * width;
        }
        for (int32_t k = 0; k < n; ++k) {
            // The model's format is taken over without its merge flags; otherwise a new cell would
            // claim to belong to the model's merged group.
            g.Cells[at + k] = modelCell;
            g.Cells[at + k].Right = start + (k + 1) * width;
            g.Cells[at + k].Merged = g.Cells[at + k].MergeFirst = 0;
        }
        g.CellCount = count + n;
        (void)saved;
        request.Rows.push_back(p.Row);
        request.Formats.push_back(g);
    }
    FormatRows(doc, request);
    doc.PopFlags(2);
    RepairTable(doc, tablePar);
    KeepSelectionAfterEdit(doc);
    return true;
}

// Shifting right, and either choice at a row end, is a column insertion confined to each selected
// row. Shifting down adds rows at the table's end and moves cell contents into them column by
// column. The places left empty become the new selection.
void InsertCells(TDoc& doc, bool shiftDown)
{
    const int32_t anchor = HasSelection(doc) ? (*doc.Selection)[0].Start.Par : doc.Caret.Par;
    if (!doc.IsParInTable(anchor))
        return;
    const int32_t tablePar = doc.FirstParOfTable(anchor);
    TFragmentPtr cells;
    if (HasSelection(doc))
        cells = doc.SplitFragmentAtRows(*doc.Selection);
    if (!cells || IsFragmentEmpty(cells.get()))
        cells = FragmentFromRange(TTextRange { doc.Caret, doc.Caret });
    if (!shiftDown || IsAtRowEnd(doc)) {
        // Each row's selected cells get as many new cells before them, in that row only.
        std::map<int32_t, TFragmentPtr> groups;
        // The map is keyed by the first paragraph of the row, so its order is document order,
        // which the reverse loop below depends on. Separate ranges in one row join into one group
        // and yield one insertion.
        for (int32_t i = 0; i < cells->Count(); ++i) {
            const int32_t row = doc.FirstParOfRow((*cells)[i].Start.Par);
            auto& group = groups[row];
            if (!group)
                group = FragmentFromRange((*cells)[i]);
            else
                group->AppendRange((*cells)[i]);
        }
        // All rows are checked before any is changed: one row that cannot take its cells stops the
        // whole command.
        for (const auto& [row, group] : groups)
            if (!InsertColumns(doc, true, group.get(), true)) {
                ShowInfoBox(UiText(kTooManyColumnsText));
                return;
            }
        // From the last row up, so that the ranges above stay valid.
        for (auto it = groups.rbegin(); it != groups.rend(); ++it)
            InsertColumns(doc, true, it->second.get(), false);
        RepairTable(doc, tablePar);
        return;
    }
    // Shifting down: the cells of each selected column move down by the number of selected cells in
    // it, and the selected places become empty cells.
    doc.ExpandFragmentToCells(*cells);
    std::vector<TRowPlace> places = RowPlacesOfTable(doc, tablePar);
    std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> columns; // (left, right) -> rows
    int32_t firstRow = 0x7FFFFFFF;
    std::vector<int32_t> selectedRows;
    for (int32_t i = 0; i < cells->Count(); ++i) {
        const int32_t start = doc.FirstParOfCell((*cells)[i].Start.Par);
        // Row ends and cells inside a merged group take no part in the shift.
        if (doc.IsRowEndPar(start) || doc.IsInMergedCell(start))
            continue;
        int32_t l = 0;
        int32_t r = 0;
        doc.GetCellBounds(start, l, r);
        int32_t row = -1;
        for (size_t k = 0; k < places.size(); ++k)
            if (start >= places[k].First && start <= places[k].Last)
                row = int32_t(k);
        if (row < 0)
            continue;
        // A column is known by its exact left and right edges. A row enters the list once, even
        // when several ranges fall in the same cell.
        auto& list = columns[{ l, r }];
        if (std::find(list.begin(), list.end(), row) == list.end())
            list.push_back(row);
        if (std::find(selectedRows.begin(), selectedRows.end(), row) == selectedRows.end())
            selectedRows.push_back(row);
        firstRow = std::min(firstRow, row);
    }
    if (columns.empty())
        return;
    doc.PushFlagSet(TModeFlag::BulkDeletion);
    doc.PushFlagSet(TModeFlag::KeepCellEndMarks);
    // As many rows are added as there are different selected rows, which is enough for the column
    // with the most selected cells. A column with fewer just leaves more of its added cells empty.
    const int32_t k = int32_t(selectedRows.size());
    for (int32_t i = 0; i < k; ++i) {
        // Each new row becomes the last one, so the places are read again before the next is
        // appended. Its format copies the row above without merge flags, so that no added cell
        // belongs to a merged group.
        places = RowPlacesOfTable(doc, tablePar);
        TRowFormat f = places.back().Row->Format;
        for (int32_t c = 0; c < UsableCellCount(f); ++c)
            f.Cells[c].Merged = f.Cells[c].MergeFirst = 0;
        InsertEmptyRow(doc, places.back().Last + 1, f, CellLookAt(doc, places.back().First));
    }
    std::vector<std::pair<int32_t, int32_t>> emptied; // (row, right edge) of the new empty cells
    for (auto& [edges, rows] : columns) {
        std::sort(rows.begin(), rows.end());
        // Moving the previous column's cells changed paragraph numbers throughout the table.
        places = RowPlacesOfTable(doc, tablePar);
        // The column's rows from the first selected one down, while each has the cell at the edges.
        std::vector<int32_t> chain;
        // The chain ends at the first row whose cell does not match both edges or continues a
        // merged group, as contents cannot pass through such a row.
        for (size_t r = size_t(rows.front()); r < places.size(); ++r) {
            const TRowFormat& f = places[r].Row->Format;
            const int32_t c = CellWithRightEdge(f, edges.second);
            if (c < 0 || std::abs(CellLeftEdge(f, c) - edges.first) > kEdgeTolerance
                || ContinuesMergedGroup(f.Cells[c]))
                break;
            chain.push_back(int32_t(r));
        }
        // A column that does not reach down into the added rows cannot take its cells down: it stays.
        if (chain.empty() || chain.back() != int32_t(places.size()) - 1)
            continue;
        // Which row's content each row of the chain takes: selected rows take none.
        std::vector<int32_t> source(chain.size(), -1);
        // Rows that are not selected take the chain's contents in order. With row 1 selected in a
        // table of rows 0 to 3 and row 4 added, the chain is 1, 2, 3, 4; row 2 takes the content
        // of 1, row 3 that of 2 and row 4 that of 3.
        size_t next = 0;
        for (size_t i = 0; i < chain.size(); ++i) {
            if (std::find(rows.begin(), rows.end(), chain[i]) != rows.end())
                continue;
            source[i] = int32_t(next < chain.size() ? chain[next] : -1);
            ++next;
        }
        // From the bottom up, each target is empty when its turn comes: it is an added row, or its
        // own content has already moved further down.
        for (size_t i = chain.size(); i-- > 0;) {
            const int32_t from = source[i];
            if (from < 0 || from == chain[i])
                continue;
            // The places must be fresh for each move, since the one before shifted paragraphs
            // between rows.
            places = RowPlacesOfTable(doc, tablePar);
            const TRowFormat& tf = places[size_t(chain[i])].Row->Format;
            const TRowFormat& sf = places[size_t(from)].Row->Format;
            const TTextRange target = TableConvertNthCell(
                doc, places[size_t(chain[i])].First, CellWithRightEdge(tf, edges.second));
            const int32_t sourceCell = CellWithRightEdge(sf, edges.second);
            const TTextRange src = TableConvertNthCell(doc, places[size_t(from)].First, sourceCell);
            const TCellLook look = CellLookAt(doc, src.Start.Par);
            const int32_t count = src.End.Par - src.Start.Par + 1;
            // The target is empty: its paragraph gives way to the moved block, and the source gets
            // an empty paragraph of its own.
            MoveParagraphs(doc, src.Start.Par, count, target.Start.Par);
            // The source lies above the target, so the target's number is the same after the move.
            // With source paragraphs 10 and 11 and target 20, the block lands on 18 and 19 and the
            // old empty paragraph is still 20. The source's place is then at 10, where the new
            // empty cell goes.
            DeleteParagraphs(doc, target.Start.Par, target.Start.Par);
            InsertEmptyCells(doc, src.Start.Par, 1, look);
        }
        // The places are kept as row and edge, not as paragraph numbers, because later columns and
        // the table repair can still shift paragraphs.
        for (const int32_t r : rows)
            emptied.emplace_back(r, edges.second);
    }
    doc.PopFlags(2);
    RepairTable(doc, tablePar);
    places = RowPlacesOfTable(doc, tablePar);
    TPostActions& actions = CurrentPostActions(doc);
    EnsureFragment(actions.NewFragment);
    bool first = true;
    // Sorting puts the ranges in document order, row by row and left to right, so the caret below
    // lands in the topmost, leftmost emptied cell.
    std::sort(emptied.begin(), emptied.end());
    for (const auto& [r, right] : emptied) {
        if (size_t(r) >= places.size())
            continue;
        const int32_t c = CellWithRightEdge(places[size_t(r)].Row->Format, right);
        if (c < 0)
            continue;
        const TTextRange cell = TableConvertNthCell(doc, places[size_t(r)].First, c);
        if (first)
            actions.NewFragment->SetRange(cell);
        else
            actions.NewFragment->AppendRange(cell);
        first = false;
    }
    // When no column could be shifted, the caret and the selection to set afterwards are left
    // alone.
    if (!first) {
        doc.Caret = (*actions.NewFragment)[0].Start;
        actions.NewCaret = doc.Caret;
    }
}

// ---------------------------------------------------------------------------------------------------
// Conversions

void TableToText(TDoc& doc, char16_t separator)
{
    const int32_t anchor = HasSelection(doc) ? (*doc.Selection)[0].Start.Par : doc.Caret.Par;
    if (!doc.IsParInTable(anchor))
        return;
    std::vector<TRowPlace> places = RowPlacesOfTable(doc, anchor);
    // Selection type 2 limits the conversion to the selected rows; with any other selection, or
    // none, the whole table becomes text.
    if (HasSelection(doc) && doc.TableSelectionType() == 2) {
        const std::vector<TTableRow*> rows = doc.GetRowsOfSelection();
        std::erase_if(places,
            [&](const TRowPlace& p) { return std::find(rows.begin(), rows.end(), p.Row) == rows.end(); });
    }
    if (places.empty())
        return;
    // The tab setting is a code of its own and is turned into a real tab here. The text must stay
    // one character long, as the deletion below counts on that.
    const std::u16string text(1, separator == kSeparatorTabs ? u'\t' : separator);
    doc.PushFlagSet(TModeFlag::BulkDeletion);
    int32_t firstPar = places.front().First;
    int32_t lastPar = places.back().Last;
    for (size_t r = places.size(); r-- > 0;) {
        const TRowPlace& p = places[r];
        std::vector<int32_t> cellEnds;
        for (int32_t q = p.First; q < p.Last; ++q)
            if (doc.IsCellEndPar(q))
                cellEnds.push_back(q);
        // Only the table property, and the tabs where wanted, are set; all others stay unset in
        // the format applied to the row.
        TParFormat format = UnsetParFormat();
        format.Set(ppInTable, 0);
        if (separator == kSeparatorTabs) {
            // The cells' texts line up again: a tab stop at each cell's right edge.
            TTabTable tabs;
            for (int32_t c = 0; c < UsableCellCount(p.Row->Format); ++c)
                AddTabStop(tabs, p.Row->Format.Cells[c].Right, 0, 0);
            SortTabStops(tabs);
            format.Set(ppTabs, TabManager().InternTable(tabs));
        }
        FormatParRange(doc, p.First, p.Last, format);
        DeleteParagraphs(doc, p.Last, p.Last);
        int32_t gone = 1;
        // Joining from the last cell back keeps the earlier cell-end numbers valid. The last cell
        // is not joined to anything, so its paragraph end closes the row's text.
        for (size_t c = cellEnds.size(); c-- > 0;) {
            const int32_t par = cellEnds[c];
            ReplaceParEnd(doc, par, scParEnd);
            if (separator == kSeparatorParagraphs || c + 1 == cellEnds.size())
                continue;
            // The separator goes in front of the paragraph's end mark, and deleting that mark
            // joins the next cell's text. For "ab" the length is 3, the separator goes to offset 2
            // and the mark then stands at 3, which is end + 1.
            const int32_t end = ParLength(doc, par) - 1;
            InsertTextHere(doc, Pos(par, end), text);
            doc.PushFlagSet(TModeFlag::KeepCellEndMarks);
            DeleteText(doc, nullptr, Pos(par, end + 1), Pos(par + 1, 0), dfLeaveSections);
            doc.PopFlag();
            ++gone;
        }
        // The last row sets the final paragraph number and each row above lowers it by what it
        // lost. Two rows of three one-paragraph cells, paragraphs 0 to 7, lose three each with
        // tabs: 7 - 3 = 4, then 4 - 3 = 1, leaving paragraphs 0 and 1.
        if (r + 1 == places.size())
            lastPar = p.Last - gone;
        else
            lastPar -= gone;
    }
    doc.PopFlag();
    doc.ResetTableCaches();
    // Rows left below or above the converted ones now stand as tables of their own and are
    // repaired separately.
    if (lastPar + 1 < doc.ParCount() && doc.IsParInTable(lastPar + 1))
        RepairTable(doc, lastPar + 1);
    if (firstPar > 0 && doc.IsParInTable(firstPar - 1))
        RepairTable(doc, firstPar - 1);
    lastPar = std::max(lastPar, firstPar);
    SetPostRange(doc, Pos(firstPar, 0), Pos(lastPar, ParLength(doc, lastPar)));
}

// Converts the text in place: its paragraphs become the cells of each row, then the missing cells
// and the row end are inserted behind them. A row count of 0 or less is worked out from the text.
// With too few rows the remaining paragraphs stay below the table, with too many the extra rows
// are empty.
void TextToTable(TDoc& doc, int32_t columns, int32_t rows, char16_t separator)
{
    columns = std::clamp(columns, 1, kMaxCellsPerRow);
    TTextPos start = doc.Caret;
    TTextPos end = doc.Caret;
    if (HasSelection(doc)) {
        start = (*doc.Selection)[0].Start;
        end = doc.Selection->Last().End;
    }
    if (doc.IsParInTable(start.Par) || doc.IsParInTable(end.Par))
        return;
    // A section break cannot stand in a cell; text that holds one stays text.
    for (int32_t p = start.Par; p <= end.Par; ++p)
        if (const TPar* par = doc.ParAt(p); par && par->GetSectionBreak() != kNilHandle)
            return;
    // The returns above all come before this push, which is popped only after the last row.
    doc.PushFlagSet(TModeFlag::KeepTypingLanguage);
    const int story = std::min(doc.StoryOfPar(start.Par), kStoryCount - 1);
    // Whole paragraphs: breaks at a start or end inside a paragraph, and one before the story's last
    // paragraph mark so that the table does not end the story.
    if (end.Par > start.Par && end.Offset == 0)
        end = Pos(end.Par - 1, ParLength(doc, end.Par - 1));
    if (end.Offset > 0 && end.Offset < ParLength(doc, end.Par) - 1)
        InsertParagraphEndAt(doc, end, doc.ParAt(end.Par)->Format);
    if (end.Par == doc.LastParOfStory(story))
        InsertParagraphEndAt(doc, Pos(end.Par, ParLength(doc, end.Par) - 1), doc.ParAt(end.Par)->Format);
    // The text in front of the selection keeps a paragraph of its own, so both ends move down by
    // one. This comes after the breaks at the end, whose positions it would shift.
    if (start.Offset > 0) {
        InsertParagraphEndAt(doc, start, doc.ParAt(start.Par)->Format);
        start = Pos(start.Par + 1, 0);
        ++end.Par;
    }
    int32_t first = start.Par;
    int32_t last = end.Par;
    // Breaks of pages and columns become line breaks.
    for (int32_t p = first; p <= last; ++p) {
        const TPar* par = doc.ParAt(p);
        // The count starts so that the paragraph's end mark is skipped. Each replacement is one
        // character for one, so the offsets hold.
        for (int32_t i = par ? par->CharCount - 1 : -1; i-- > 0;) {
            const char16_t c = par->GetChar(i);
            if (c == scPageBreak || c == scColumnBreak)
                ExecuteStep(std::make_unique<TFastReplaceOperation2>(doc, p, i, char16_t(scLineBreak)));
        }
    }
    // The row the new rows copy: the table above, else the table below, else the default look.
    TRowFormat templ {};
    bool haveTemplate = false;
    if (first > 0 && doc.IsParInTable(first - 1)) {
        if (TTableRow* row = doc.GetRowOfPar(first - 1)) {
            templ = row->Format;
            haveTemplate = true;
        }
    } else if (last + 1 < doc.ParCount() && doc.IsParInTable(last + 1)) {
        if (TTableRow* row = doc.GetRowOfPar(last + 1)) {
            templ = row->Format;
            haveTemplate = true;
        }
    }
    std::vector<TRowFormat> defaults;
    if (!haveTemplate)
        defaults = LoadDefaultTableFormat(nullptr);
    const int32_t textPars = last - first + 1;
    // Cells made of whole paragraphs round the row count up: 7 paragraphs in 3 columns give (7 +
    // 2) / 3 = 3 rows, the last with one filled cell. Otherwise each paragraph makes a row.
    if (rows <= 0)
        rows = separator == kSeparatorParagraphs ? (textPars + columns - 1) / columns : textPars;
    int32_t at = first;
    int32_t textLeft = textPars;
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t rowStart = at;
        int32_t made = 0;
        int32_t rowTextPars = 0;
        if (textLeft > 0) {
            if (separator == kSeparatorParagraphs) {
                rowTextPars = std::min(columns, textLeft);
                for (int32_t k = 0; k < rowTextPars; ++k)
                    ReplaceParEnd(doc, at + k, scCellEnd);
                made = rowTextPars;
                textLeft -= rowTextPars;
            } else {
                int32_t p = at;
                const TParFormat format = CellParFormat(doc.ParAt(p)->Format);
                // At most columns - 1 cuts are made, so further separators stay as text in the
                // last cell: "a,b,c" in two columns gives "a" and "b,c".
                for (int32_t cut = 0; cut < columns - 1; ++cut) {
                    const TPar* par = doc.ParAt(p);
                    int32_t found = -1;
                    for (int32_t i = 0; i + 1 < par->CharCount; ++i)
                        if (IsSeparator(par->GetChar(i), separator)) {
                            found = i;
                            break;
                        }
                    if (found < 0)
                        break;
                    // The cut goes before the separator, which therefore opens the next paragraph
                    // and is deleted from there.
                    InsertCellEndAt(doc, Pos(p, found), format);
                    ++p;
                    DeleteStructure(doc, Pos(p, 0), Pos(p, 1));
                    // A run of tabs counts as a single separator, so text lined up with several
                    // tabs gives no empty cells in between. The length test spares the paragraph's
                    // end mark.
                    if (separator == kSeparatorTabs)
                        while (ParLength(doc, p) > 1 && doc.ParAt(p)->GetChar(0) == scTab)
                            DeleteStructure(doc, Pos(p, 0), Pos(p, 1));
                    ++made;
                }
                ReplaceParEnd(doc, p, scCellEnd);
                ++made;
                // The row now covers several paragraphs, but only one paragraph of the original
                // text is used up.
                rowTextPars = p - at + 1;
                textLeft -= 1;
            }
        }
        const int32_t afterText = at + rowTextPars;
        // The row's format.
        TRowFormat f {};
        if (haveTemplate) {
            f = templ;
            const int32_t have = UsableCellCount(templ);
            if (have != columns && have > 0) {
                // The neighbour's total width is divided evenly. Each edge is computed from the
                // whole, so rounding does not add up and the last edge meets the old width: 9000
                // in four columns gives 2250, 4500, 6750 and 9000 from the left.
                const int32_t width = templ.Cells[have - 1].Right - templ.Left;
                for (int32_t c = have; c < columns; ++c)
                    f.Cells[c] = templ.Cells[have - 1];
                f.CellCount = columns;
                for (int32_t c = 0; c < columns; ++c)
                    f.Cells[c].Right = f.Left + MulDiv(width, c + 1, columns);
                for (int32_t c = columns; c < f.Cells.Held(); ++c)
                    f.Cells[c] = TCellFormat {};
            }
            for (int32_t c = 0; c < columns; ++c)
                f.Cells[c].Merged = f.Cells[c].MergeFirst = 0;
        } else {
            InitNewRowFormat(f, columns);
            if (!defaults.empty()) {
                const TRowFormat& d = defaults[r == 0 ? 0
                        : r == rows - 1               ? defaults.size() - 1
                                                      : size_t(std::max<int32_t>(
                                            0, std::min<int32_t>(r - 1, int32_t(defaults.size()) - 2)))];
                f.Align = d.Align;
                f.Left = d.Left;
                f.WidthPct = d.WidthPct;
                f.CantSplit = d.CantSplit;
                f.HeaderRow = d.HeaderRow;
                f.Height = d.Height;
                std::copy(std::begin(d.Margins), std::end(d.Margins), f.Margins);
                const int32_t dc = UsableCellCount(d);
                // The first and last columns take the outer default cells, and those between take
                // inner ones, capped at the second last. With three default cells and five columns
                // the picks are 0, 1, 1, 1, 2. The right edges are not taken from the defaults.
                for (int32_t c = 0; c < columns && dc > 0; ++c) {
                    const TCellFormat& e = d.Cells[c == 0 ? 0
                            : c == columns - 1            ? dc - 1
                                                          : std::max(0, std::min(c, dc - 2))];
                    TCellFormat& cell = f.Cells[c];
                    std::copy(std::begin(e.Padding), std::end(e.Padding), cell.Padding);
                    cell.VAlign = e.VAlign;
                    CopyCellBorders(e, cell);
                    cell.BackColor = e.BackColor;
                    cell.PatternColor = e.PatternColor;
                    cell.ShadingPct = e.ShadingPct;
                }
            }
        }
        auto row = std::make_unique<TTableRow>();
        row->Format = f;
        TTableRow* raw = row.get();
        // The missing cells and the row end follow the row's text.
        TCellLook look;
        // The added cells continue the look of the row's last text paragraph. An empty row has
        // none, so it follows the paragraph before it, which is the end of the previous row.
        if (rowTextPars > 0) {
            const TPar* lastText = doc.ParAt(afterText - 1);
            look.Char = lastText->CharFormatAt(std::max(lastText->CharCount - 1, 0));
            look.Par = CellParFormat(lastText->Format);
        } else {
            look = CellLookAt(doc, std::max(afterText - 1, 0));
        }
        TMemory block;
        for (int32_t c = made; c < columns; ++c)
            AppendEmptyCell(block, look);
        AppendRowEnd(block, *raw);
        std::vector<std::unique_ptr<TTableRow>> owned;
        owned.push_back(std::move(row));
        // The count must equal the paragraphs in the block: with four columns and two made, two
        // empty cells and the row end make 3. The next row's start moves on by the same number,
        // and the one row handed over belongs to the one row end.
        InsertParagraphs(doc, std::move(block), afterText, columns - made + 1, std::move(owned));
        if (rowTextPars > 0) {
            TParFormat format = UnsetParFormat();
            format.Set(ppKeepWithNext, 0);
            format.Set(ppKeepTogether, 0);
            format.Set(ppPageBreakBefore, 0);
            format.Set(ppInTable, 1);
            FormatParRange(doc, rowStart, afterText - 1, format);
        }
        at = afterText + (columns - made) + 1;
    }
    doc.PopFlag();
    doc.ResetTableCaches();
    for (int32_t p = first; p < at; ++p)
        RemoveInvalidDropCaps(doc, p);
    // The paragraph before `at` is the last row's end, and offset 1 lies behind its mark, so the
    // range covers the whole new table.
    SetPostRange(doc, Pos(first, 0), Pos(at - 1, 1));
}

// Gives the rows from `par` down the column edges of the row directly above. `par` must start a
// row, and the paragraph before it must be in a table; in any other case nothing changes.
void MatchTableAbove(TDoc& doc, int32_t par)
{
    if (!doc.IsParInTable(par) || par == 0 || !doc.IsParInTable(par - 1) || doc.FirstParOfRow(par) != par)
        return;
    std::vector<TRowPlace> places = RowPlacesOfTable(doc, par);
    size_t from = 0;
    while (from < places.size() && places[from].First != par)
        ++from;
    if (from == 0 || from >= places.size())
        return;
    const TRowFormat& model = places[from].Row->Format;
    const int32_t cells = UsableCellCount(model);
    // All rows from `par` down must share exactly the same edges, as the first of them serves as
    // the model for the scaling below.
    for (size_t r = from + 1; r < places.size(); ++r) {
        const TRowFormat& f = places[r].Row->Format;
        if (UsableCellCount(f) != cells || f.Left != model.Left)
            return;
        for (int32_t c = 0; c < cells; ++c)
            if (f.Cells[c].Right != model.Cells[c].Right)
                return;
    }
    const TRowFormat& above = places[from - 1].Row->Format;
    const int32_t aboveCells = UsableCellCount(above);
    if (aboveCells == 0 || cells == 0)
        return;
    const int32_t aboveWidth = above.Cells[aboveCells - 1].Right - above.Left;
    const int32_t width = model.Cells[cells - 1].Right - model.Left;
    TFormatRows_Request request = NewRequest(par);
    for (size_t r = from; r < places.size(); ++r) {
        TRowFormat f = places[r].Row->Format;
        if (aboveCells == cells) {
            f.Left = above.Left;
            for (int32_t c = 0; c < cells; ++c)
                f.Cells[c].Right = above.Cells[c].Right;
        } else {
            // With different cell counts the edges are scaled, but only if the widths differ by
            // less than a tenth of the width above. Both this return and the ones before it come
            // ahead of any formatting.
            if (std::abs(aboveWidth - width) >= ScalePercent(aboveWidth, 10) || width <= 0)
                return;
            const int32_t oldRight = model.Cells[cells - 1].Right;
            const int32_t newRight = above.Cells[aboveCells - 1].Right;
            f.Left = above.Left;
            // Distances are measured back from the right edge, so the last cell meets it exactly.
            // With a width of 9000 above and edges 2900, 5800, 8700 here, both from 0, the first
            // becomes 9000 - 5800 * 9000 / 8700 = 3000, the second 6000 and the last 9000.
            for (int32_t c = 0; c < cells; ++c)
                f.Cells[c].Right = newRight - MulDiv(oldRight - model.Cells[c].Right, aboveWidth, width);
        }
        request.Rows.push_back(places[r].Row);
        request.Formats.push_back(f);
    }
    FormatRows(doc, request);
    KeepSelectionAfterEdit(doc);
}

} // namespace vel
