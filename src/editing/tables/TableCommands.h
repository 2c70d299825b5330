// The table commands that change rows as a whole or the cell structure: deleting cells, rows and
// tables, merging and splitting cells, splitting a table, distributing heights and widths, inserting
// rows and columns at the table's markers, and moving between cells with Tab. Each runs as the worker
// of its executor command; all changes go through undo steps and end with the table repair.
#pragma once

#include "document/doc/Doc.h"
#include "editing/executor/TypedCommands.h"

#include <cstdint>
#include <memory>

namespace vel {

class TDoc;
class TTableRow;

// Modes of DeleteCells.
enum TDeleteCellsMode : uint8_t {
    dcmShiftUp = 0,
    dcmShiftLeft = 1,
    dcmRows = 2,
    dcmTable = 3,
};

// What an insertion at a table marker adds (the argument of dcInsertAtTableMarker).
struct TPendingTableInsert {
    uint8_t Kind = 0; // 1 a row, 2 a column
    int32_t TablePar = 0;
    TTableRow* SourceRow = nullptr; // kind 1: the row to copy
    int32_t EdgeX = 0; // kind 2: the edge where the column goes, in twips
    TTableRow* NextRow = nullptr; // kind 1: the row before which the new row goes; null: the end
};

// Whether the selected cells form a rectangle that can be merged, and the block.
struct TMergeBlock {
    uint8_t CanMerge = 0;
    uint16_t Reason = 45;
    int32_t Left = 0;
    int32_t Right = 0;
    int32_t FirstRow = 0; // row numbers within the table, from 0
    int32_t LastRow = 0;
};

void DeleteCells(TDoc& doc, uint8_t mode);
TMergeBlock GetMergeBlock(TDoc& doc);
void MergeCells(TDoc& doc);
void SplitCells(TDoc& doc, int32_t columns, int32_t rows);
void SplitTable(TDoc& doc);
void DistributeRows(TDoc& doc);
void DistributeColumns(TDoc& doc);
void InsertRows(TDoc& doc, bool above);
void InsertAtTableMarker(TDoc& doc, const TPendingTableInsert& insert);
// Whether a column can go into the table of `tablePar` at a marker: false, after the message, when a
// row already holds 63 cells.
bool CanAddColumn(TDoc& doc, int32_t tablePar);
// The insertion that the Enter key on a row-end mark asks for: a copy of the caret's row below it.
TPendingTableInsert RowEndEnterInsert(TDoc& doc);
void GoToNextCell(TDoc& doc, int32_t par);
// Shift+Tab: runs without an operation (it only moves the selection).
void GoToPrevCell(TDoc& doc, int32_t par);

// The cell the Tab keys entered a merged group from, kept with the document.
class TTableState final : public TDocOwned {
public:
    int32_t TabMergeStart = -1;
    int32_t TabMergeReturn = -1;
};
TTableState& TableState(TDoc& doc);

// The records of the table commands.
template <> struct TCommandArgsOf<dcGoToNextCell> : TTakesNoArgs {
};
template <> struct TCommandArgsOf<dcMergeCells> : TTakesNoArgs {
};
template <> struct TCommandArgsOf<dcSplitTable> : TTakesNoArgs {
};
template <> struct TCommandArgsOf<dcDistributeRows> : TTakesNoArgs {
};
template <> struct TCommandArgsOf<dcDistributeColumns> : TTakesNoArgs {
};
template <> struct TCommandArgsOf<dcInsertRowsAbove> : TTakesNoArgs {
};
template <> struct TCommandArgsOf<dcInsertRowsBelow> : TTakesNoArgs {
};
// dcSplitCells: the selected cells split into Columns x Rows cells each.
struct TSplitCellsArgs {
    int32_t Columns = 0;
    int32_t Rows = 0;
};
template <> struct TCommandArgsOf<dcSplitCells> {
    using Type = TSplitCellsArgs;
};
struct TDeleteCellsArgs {
    TDeleteCellsMode Mode = dcmShiftUp;
};
template <> struct TCommandArgsOf<dcDeleteCells> {
    using Type = TDeleteCellsArgs;
};
// dcInsertAtTableMarker: the pending insertion; null: the Enter key's copy of the caret's row.
struct TInsertAtTableMarkerArgs {
    const TPendingTableInsert* Insert = nullptr;
};
template <> struct TCommandArgsOf<dcInsertAtTableMarker> {
    using Type = TInsertAtTableMarkerArgs;
};

} // namespace vel
