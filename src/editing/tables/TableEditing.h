// The building blocks of the table commands: content blocks of empty cells and row ends, inserting
// and deleting whole paragraphs, turning cell ends into paragraph ends and back, recording a row's new
// format, and the table repair every structural command runs last. Everything goes through undo steps.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"
#include "document/model/TextPos.h"
#include "document/tables/TableRow.h"
#include "platform/Memory.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vel {

class TDoc;

// Two cell edges closer than this are one edge.
inline constexpr int32_t kEdgeTolerance = 3;
// An automatic row whose cells all continue merged groups keeps at least this height.
inline constexpr int32_t kMergedRowMinHeight = 360;
// A row holds at most 63 cells.
inline constexpr int kTooManyColumnsText = 2334;

// The formats a new empty cell takes: the character format at its start and its paragraph format.
struct TCellLook {
    TCharFormat Char {};
    TParFormat Par {};
};

// The look of the cell whose first paragraph is `par`.
TCellLook CellLookAt(const TDoc& doc, int32_t par);
// A paragraph format for a table cell: keep with next, keep together and page break before cleared,
// the in-table flag set.
TParFormat CellParFormat(const TParFormat& source);
// The format of a row-end paragraph made by a command: the default format, in a table.
TParFormat RowEndParFormat();

// Appends one empty cell paragraph (its formats, the cell end, the paragraph end) to a block.
void AppendEmptyCell(TMemory& block, const TCellLook& look);
// Appends the row-end paragraph of a row.
void AppendRowEnd(TMemory& block, const TTableRow& row);

// Inserts a block of whole paragraphs before paragraph `before`; the new rows the block names join
// the document with it. Answers the index of the first inserted paragraph.
int32_t InsertParagraphs(
    TDoc& doc, TMemory block, int32_t before, int32_t parCount, std::vector<std::unique_ptr<TTableRow>> rows);
// Inserts a row of the format with one empty cell (of the look) per cell before paragraph `before`.
TTableRow* InsertEmptyRow(TDoc& doc, int32_t before, const TRowFormat& format, const TCellLook& look);
// Inserts `count` empty cell paragraphs before paragraph `before`.
void InsertEmptyCells(TDoc& doc, int32_t before, int32_t count, const TCellLook& look);

// Deletes the paragraphs first..last whole.
void DeleteParagraphs(TDoc& doc, int32_t first, int32_t last);
// Deletes text between two positions (cell and row ends included).
void DeleteStructure(TDoc& doc, const TTextPos& start, const TTextPos& end);
// Empties a cell: all its paragraphs but the cell-end one go, and that one keeps only its end.
void EmptyCell(TDoc& doc, int32_t cellFirst);
// Replaces the paragraph's end character (2 paragraph end, 4 cell end).
void ReplaceParEnd(TDoc& doc, int32_t par, char16_t character);
// Moves `count` paragraphs from `from` to before paragraph `to`.
void MoveParagraphs(TDoc& doc, int32_t from, int32_t count, int32_t to);
// Sets properties of the paragraphs first..last (the others of `format` unset).
void FormatParRange(TDoc& doc, int32_t first, int32_t last, const TParFormat& format);

// Records the new format of one row (FormatRows with no paragraph alignment and no scroll points).
void SetRowFormat(TDoc& doc, TTableRow* row, int32_t tablePar, const TRowFormat& format);
// Restores the merge and header rules of the table holding `par`; answers true when a row went.
bool RepairTable(TDoc& doc, int32_t par);

// The post-edit selection becomes the range (the caret at its start) or just the caret.
void SetPostRange(TDoc& doc, const TTextPos& start, const TTextPos& end);
void SetPostCaret(TDoc& doc, const TTextPos& caret);

// Cell helpers on a row format.
bool ContinuesMergedGroup(const TCellFormat& cell);
int32_t CellWidth(const TRowFormat& format, int32_t cell);
// The cell of the row whose right edge is within the tolerance of `right`, or -1.
int32_t CellWithRightEdge(const TRowFormat& format, int32_t right);
// The rows of the table holding `par` with the first paragraph of each.
struct TRowPlace {
    TTableRow* Row = nullptr;
    int32_t First = 0;
    int32_t Last = 0; // the row-end paragraph
};
std::vector<TRowPlace> RowPlacesOfTable(TDoc& doc, int32_t par);

// Whether a row of the table of `par` would pass 63 cells with `added` more; shows the message.
bool RowsWouldOverflow(TDoc& doc, const std::vector<TTableRow*>& rows, int32_t added, bool quiet);

} // namespace vel
