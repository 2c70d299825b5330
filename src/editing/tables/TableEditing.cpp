/*
 * Builds table edits out of whole paragraphs: each cell ends in a cell-end paragraph and each row
 * in a row-end paragraph that refers to a row record. Insertions are first assembled as a content
 * block and then handed to the document, while deletions, moves and end-character changes work on
 * paragraph positions. Those edits reset the document's table caches, because row and cell
 * boundaries may have moved. Row formats are changed separately from the paragraphs, so a command
 * has to keep both in step. The repair pass then re-reads the table and brings merges, edges,
 * margins and header flags back into agreement.
 */
#include "editing/tables/TableEditing.h"

#include "document/borders/BorderSet.h"
#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/model/ParContent.h"
#include "document/tables/TableQueries.h"
#include "editing/content/InsertContent.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/paragraphs/MoveParsStep.h"
#include "editing/paragraphs/ReplaceSteps.h"
#include "editing/tables/FormatRowsStep.h"
#include "editing/typing/DeleteText.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/SubOperation.h"
#include "services/MessageBox.h"
#include "services/texts/UiTexts.h"

#include <algorithm>
#include <cstdlib>

namespace vel {

// A paragraph that does not exist yields the default character format with the default in-table
// paragraph format, so callers always get a usable look.
TCellLook CellLookAt(const TDoc& doc, int32_t par)
{
    TCellLook look;
    look.Char = DefaultCharFormat();
    look.Par = RowEndParFormat();
    if (const TPar* p = doc.ParAt(par)) {
        look.Char = p->CharFormatAt(0);
        look.Par = CellParFormat(p->Format);
    }
    return look;
}

TParFormat CellParFormat(const TParFormat& source)
{
    TParFormat format = source;
    format.Set(ppKeepWithNext, 0);
    format.Set(ppKeepTogether, 0);
    format.Set(ppPageBreakBefore, 0);
    format.Set(ppInTable, 1);
    return format;
}

TParFormat RowEndParFormat()
{
    TParFormat format = DefaultParFormat();
    format.Set(ppInTable, 1);
    return format;
}

void AppendEmptyCell(TMemory& block, const TCellLook& look)
{
    AppendCharFormatCodes(block, look.Char, &DefaultCharFormat());
    AppendContentCode(block, pcCellEnd, 0);
    AppendParagraphEnd(block, look.Par);
}

void AppendRowEnd(TMemory& block, const TTableRow& row)
{
    // The block refers to the row only by its handle, so the row has to belong to the document
    // before the block is inserted; InsertParagraphs adds the rows first for that reason.
    AppendContentCode(block, pcRowEnd, uint32_t(row.Handle()));
    AppendParagraphEnd(block, RowEndParFormat());
}

int32_t InsertParagraphs(
    TDoc& doc, TMemory block, int32_t before, int32_t parCount, std::vector<std::unique_ptr<TTableRow>> rows)
{
    // The rows are the document's from now on; the insertion step takes them out again when it is
    // undone and brings them back when it is redone.
    for (auto& row : rows)
        doc.AddRow(std::move(row));
    const int story = std::min(doc.StoryOfPar(before), kStoryCount - 1);
    doc.PushFlagSet(TModeFlag::KeepCellEndMarks);
    InsertContent(doc, std::move(block), TTextPos { before, 0, 0, 0 }, 0, uint8_t(story), parCount);
    doc.PopFlag();
    doc.ResetTableCaches();
    return before;
}

// The returned pointer stays usable after the move, since only ownership passes to the document.
// The paragraph count is one per cell plus the row end: a format with 3 cells inserts 4
// paragraphs.
TTableRow* InsertEmptyRow(TDoc& doc, int32_t before, const TRowFormat& format, const TCellLook& look)
{
    auto row = std::make_unique<TTableRow>();
    row->Format = format;
    TTableRow* raw = row.get();
    TMemory block;
    const int32_t cells = UsableCellCount(format);
    for (int32_t c = 0; c < cells; ++c)
        AppendEmptyCell(block, look);
    AppendRowEnd(block, *raw);
    std::vector<std::unique_ptr<TTableRow>> rows;
    rows.push_back(std::move(row));
    InsertParagraphs(doc, std::move(block), before, cells + 1, std::move(rows));
    return raw;
}

// Adds cell paragraphs only: no row end is written and no row format changes, so the caller must
// also give the row a format with the matching number of cells.
void InsertEmptyCells(TDoc& doc, int32_t before, int32_t count, const TCellLook& look)
{
    if (count <= 0)
        return;
    TMemory block;
    for (int32_t c = 0; c < count; ++c)
        AppendEmptyCell(block, look);
    InsertParagraphs(doc, std::move(block), before, count, {});
}

void DeleteStructure(TDoc& doc, const TTextPos& start, const TTextPos& end)
{
    // An empty or reversed range returns before the flags are pushed, which keeps the pushes and
    // the PopFlags(2) below balanced.
    if (ComparePositions(start, end) >= 0)
        return;
    doc.PushFlagSet(TModeFlag::KeepCellEndMarks);
    doc.PushFlagClear(TModeFlag::DeletingShapes);
    DeleteText(doc, nullptr, start, end, dfLeaveSections);
    doc.PopFlags(2);
    doc.ResetTableCaches();
}

void DeleteParagraphs(TDoc& doc, int32_t first, int32_t last)
{
    if (last < first)
        return;
    // The range ends at the start of the paragraph after the last one, so that the last
    // paragraph's own end goes too. Deleting 4 to 6 runs from 4:0 to 7:0.
    DeleteStructure(doc, TTextPos { first, 0, 0, 0 }, TTextPos { last + 1, 0, 0, 0 });
}

void EmptyCell(TDoc& doc, int32_t cellFirst)
{
    const int32_t last = doc.LastParOfCell(cellFirst);
    const TPar* end = doc.ParAt(last);
    if (!end)
        return;
    // Stopping one character short spares the cell end. For a cell of paragraphs 5 to 7 whose last
    // holds 4 characters, 5:0 to 7:3 is deleted; a cell holding nothing but its end gives an empty
    // range and is left alone.
    DeleteStructure(doc, TTextPos { cellFirst, 0, 0, 0 }, TTextPos { last, end->CharCount - 1, 0, 0 });
}

void ReplaceParEnd(TDoc& doc, int32_t par, char16_t character)
{
    const TPar* p = doc.ParAt(par);
    // An empty paragraph has no end character to replace, and an end that already matches needs no
    // step.
    if (!p || p->CharCount == 0 || p->GetLastChar() == character)
        return;
    ExecuteStep(std::make_unique<TFastReplaceOperation2>(doc, par, p->CharCount - 1, character));
    doc.ResetTableCaches();
}

void MoveParagraphs(TDoc& doc, int32_t from, int32_t count, int32_t to)
{
    // Both destinations leave the block where it is: 2 paragraphs from 5 moved before 5 or before
    // 7 change nothing.
    if (count <= 0 || to == from || to == from + count)
        return;
    ExecuteStep(std::make_unique<TMoveParsOperation>(doc, from, count, to));
    doc.ResetTableCaches();
}

void FormatParRange(TDoc& doc, int32_t first, int32_t last, const TParFormat& format)
{
    const TPar* p = doc.ParAt(last);
    if (last < first || !p)
        return;
    const TTextRange range { { first, 0, 0, 0 }, { last, p->CharCount, 0, 0 } };
    FormatParagraphs(doc, nullptr, &range, format);
}

void SetRowFormat(TDoc& doc, TTableRow* row, int32_t tablePar, const TRowFormat& format)
{
    // An unchanged format records no step, which lets RepairTable pass every row through here. The
    // table caches are not reset by this method.
    if (!row || RowFormatsEqual(row->Format, format))
        return;
    TFormatRows_Request request;
    request.Rows.push_back(row);
    request.Formats.push_back(format);
    request.ParAlign = -1;
    request.TablePar = tablePar;
    request.UndoScrollPoint = { kUnset32, kUnset32 };
    request.RedoScrollPoint = { kUnset32, kUnset32 };
    FormatRows(doc, request);
}

// The range must be set before the caret: SetPostCaret replaces the selection only when it is
// missing or empty, so the range set here survives.
void SetPostRange(TDoc& doc, const TTextPos& start, const TTextPos& end)
{
    TPostActions& actions = CurrentPostActions(doc);
    EnsureFragment(actions.NewFragment);
    actions.NewFragment->SetRange(start.Par, start.Offset, end.Par, end.Offset);
    SetPostCaret(doc, start);
}

void SetPostCaret(TDoc& doc, const TTextPos& caret)
{
    doc.Caret = caret;
    doc.Caret.Line = 0;
    TPostActions& actions = CurrentPostActions(doc);
    actions.NewCaret = doc.Caret;
    // A selection already chosen for after the edit is kept; only the caret moves then.
    if (!actions.NewFragment || actions.NewFragment->Count() == 0) {
        EnsureFragment(actions.NewFragment);
        actions.NewFragment->SetRange(caret.Par, caret.Offset, caret.Par, caret.Offset);
    }
}

// Merged with MergeFirst marks the top cell of a vertical group, Merged alone a cell continuing
// it, and neither a plain cell.
bool ContinuesMergedGroup(const TCellFormat& cell)
{
    return cell.Merged && !cell.MergeFirst;
}

int32_t CellWidth(const TRowFormat& format, int32_t cell)
{
    return format.Cells[cell].Right - CellLeftEdge(format, cell);
}

int32_t CellWithRightEdge(const TRowFormat& format, int32_t right)
{
    // Searching from the right makes the rightmost match win: with edges 100 and 102, looking for
    // 101 finds the second. A difference of exactly 3 still matches.
    for (int32_t c = UsableCellCount(format); c-- > 0;)
        if (std::abs(format.Cells[c].Right - right) <= kEdgeTolerance)
            return c;
    return -1;
}

std::vector<TRowPlace> RowPlacesOfTable(TDoc& doc, int32_t par)
{
    std::vector<TRowPlace> places;
    if (!doc.IsParInTable(par))
        return places;
    const int32_t first = doc.FirstParOfTable(par);
    const int32_t last = doc.LastParOfTable(par);
    int32_t p = first;
    while (p <= last) {
        const int32_t end = doc.LastParOfRow(p);
        TRowPlace place;
        place.Row = doc.GetRowOfPar(end);
        place.First = p;
        place.Last = end;
        // A row end without a row record is skipped, so every Row in the result is non-null and
        // callers use it unchecked.
        if (place.Row)
            places.push_back(place);
        // Without this stop a row end lying before its start would keep the walk from advancing.
        if (end < p)
            break;
        p = end + 1;
    }
    return places;
}

bool RowsWouldOverflow(TDoc& doc, const std::vector<TTableRow*>& rows, int32_t added, bool quiet)
{
    (void)doc;
    // Stops at the first row that is too long, so the message appears once at most. With the limit
    // of 63, adding 2 cells passes for a row of 61 and is refused for one of 62.
    for (const TTableRow* row : rows)
        if (row && UsableCellCount(row->Format) + added > kMaxCellsPerRow) {
            if (!quiet)
                ShowInfoBox(UiText(kTooManyColumnsText));
            return true;
        }
    return false;
}

bool RepairTable(TDoc& doc, int32_t par)
{
    if (!doc.IsParInTable(par))
        return false;
    doc.PushFlagSet(TModeFlag::BulkDeletion);
    doc.PushFlagSet(TModeFlag::KeepCellEndMarks);
    bool deleted = false;
    // Rows made only of continuation cells hold nothing of their own: they go.
    std::vector<TRowPlace> places = RowPlacesOfTable(doc, par);
    // Going from the bottom up keeps the paragraph indexes of the rows still to be visited valid
    // after a deletion.
    for (size_t r = places.size(); r-- > 0;) {
        const TRowFormat& f = places[r].Row->Format;
        const int32_t cells = UsableCellCount(f);
        if (cells == 0 || !AllCells(f, cells, ContinuesMergedGroup))
            continue;
        const int32_t rowFirst = places[r].First;
        DeleteParagraphs(doc, rowFirst, places[r].Last);
        deleted = true;
        // After the deletion this index names whatever followed the row. If the table's last row
        // went, that lies outside the table, so the index steps back one paragraph to land in the
        // rows that remain.
        par = std::min(rowFirst, doc.ParCount() - 1);
        if (!doc.IsParInTable(par) && par > 0 && doc.IsParInTable(par - 1))
            --par;
    }
    if (doc.IsParInTable(par)) {
        places = RowPlacesOfTable(doc, par);
        std::vector<TTableRow*> rows;
        for (const TRowPlace& place : places)
            rows.push_back(place.Row);
        const std::vector<int32_t> edges = doc.GetTableColumnEdges(rows, true);
        // The repair works on copies from top to bottom: each row is checked against the already
        // repaired row above it, and the document's rows change only at the end.
        std::vector<TRowFormat> formats;
        for (TTableRow* row : rows)
            formats.push_back(row->Format);
        for (size_t r = 0; r < formats.size(); ++r) {
            TRowFormat& f = formats[r];
            const int32_t cells = UsableCellCount(f);
            f.Left = SnapToNearValue(f.Left, edges);
            for (int32_t c = 0; c < cells; ++c)
                f.Cells[c].Right = SnapToNearValue(f.Cells[c].Right, edges);
            if (r > 0)
                std::copy(std::begin(formats[0].Margins), std::end(formats[0].Margins), f.Margins);
            for (int32_t c = cells; c-- > 0;) {
                TCellFormat& cell = f.Cells[c];
                if (cell.MergeFirst && cell.Merged) {
                    // The last continuing cell below wins, so the group's top cell takes the
                    // bottom border of its lowest cell. The continuing cells then copy their
                    // borders from the cell above, which carries that border down the group.
                    for (size_t k = r + 1; k < formats.size(); ++k) {
                        const int32_t below = CellWithRightEdge(formats[k], cell.Right);
                        if (below < 0 || !ContinuesMergedGroup(formats[k].Cells[below]))
                            break;
                        cell.Borders[bsBottom] = formats[k].Cells[below].Borders[bsBottom];
                    }
                }
                if (ContinuesMergedGroup(cell)) {
                    TTextRange range;
                    doc.GetNthCellRange(places[r].First, c, range);
                    // A cell may continue a group only if it is empty and the row above has a
                    // merged cell with the same right edge; the first row never qualifies.
                    const int32_t above = r > 0 ? CellWithRightEdge(formats[r - 1], cell.Right) : -1;
                    const bool valid = r > 0 && IsEmptyCellRange(range) && above >= 0
                        && formats[r - 1].Cells[above].Merged;
                    // Merged stays set here, so the cell now counts as the top of a group, and the
                    // check below decides whether it keeps that role or becomes plain.
                    if (!valid)
                        cell.MergeFirst = 1;
                    else if (std::memcmp(
                                 cell.Borders, formats[r - 1].Cells[above].Borders, sizeof(cell.Borders))
                        != 0)
                        CopyCellBorders(formats[r - 1].Cells[above], cell);
                }
                if (cell.MergeFirst) {
                    const int32_t below
                        = r + 1 < formats.size() ? CellWithRightEdge(formats[r + 1], cell.Right) : -1;
                    // A group needs at least two rows: a top cell with no continuing cell under it
                    // loses both flags.
                    if (below < 0 || !ContinuesMergedGroup(formats[r + 1].Cells[below])) {
                        cell.MergeFirst = 0;
                        cell.Merged = 0;
                    }
                }
            }
            // This has to follow the merge repair above, because it tests the corrected flags of
            // the row.
            if (f.Height == 0 && cells > 0
                && AllCells(f, cells, [](const TCellFormat& c) { return c.Merged != 0; }))
                f.Height = kMergedRowMinHeight;
            if (r > 0) {
                // Header rows form one run from the top, so flags 1, 0, 1 become 1, 0, 0. A row
                // reached by a merged group from a header row joins the header, which keeps the
                // group undivided.
                if (formats[r - 1].HeaderRow) {
                    if (AnyCell(f, cells, ContinuesMergedGroup))
                        f.HeaderRow = 1;
                } else {
                    f.HeaderRow = 0;
                }
            }
        }
        for (size_t r = 0; r < rows.size(); ++r)
            SetRowFormat(doc, rows[r], places[r].First, formats[r]);
    }
    doc.PopFlags(2);
    doc.ResetTableCaches();
    return deleted;
}

} // namespace vel
