#include "commands/handlers/TableHandlers.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/tables/InsertTableSort.h"
#include "editing/tables/TableCommands.h"
#include "services/settings/ConfigMan.h"

namespace vel {

namespace {

constexpr int kInsertTable = 15900;
constexpr int kInsertRowsAbove = 15910;
constexpr int kInsertRowsBelow = 15911;
constexpr int kInsertColumnsLeft = 15920;
constexpr int kInsertColumnsRight = 15921;
constexpr int kInsertCells = 15930;
constexpr int kMergeCells = 16110;
constexpr int kSplitCells = 16111;
constexpr int kSplitTable = 16112;
constexpr int kSortRows = 16113;
constexpr int kDeleteCells = 16150;
constexpr int kDistributeRows = 16155;
constexpr int kDistributeColumns = 16156;
constexpr int kTableToText = 16160;
// The General flags that remember the Insert Cells and Delete Cells choices.
constexpr int32_t kInsertCellsDownFlag = 0x4000;
constexpr int32_t kDeleteCellsLeftFlag = 0x2000;

void RunTableCommand(TCommandManager& commands, int id)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    const TGeneralOptions& general = GetConfigMan().General();
    switch (id) {
    case kInsertTable:
        if (HasSelection(*doc))
            doc->ExecuteCommand(dcTextToTable, general.tblData[0], 0, general.tableToTextCellSep);
        else
            doc->ExecuteCommand(dcInsertTable, general.insTableRows, general.tblData[0]);
        break;
    case kInsertRowsAbove:
        doc->ExecuteCommand(dcInsertRowsAbove);
        break;
    case kInsertRowsBelow:
        doc->ExecuteCommand(dcInsertRowsBelow);
        break;
    case kInsertColumnsLeft:
        doc->ExecuteCommand(dcInsertColumnsLeft);
        break;
    case kInsertColumnsRight:
        doc->ExecuteCommand(dcInsertColumnsRight);
        break;
    case kInsertCells:
        doc->ExecuteCommand(dcInsertCells, (general.flags & kInsertCellsDownFlag) ? 1 : 0);
        break;
    case kMergeCells:
        doc->ExecuteCommand(dcMergeCells);
        break;
    case kSplitCells:
        doc->ExecuteCommand(dcSplitCells, 2, 1);
        break;
    case kSplitTable:
        doc->ExecuteCommand(dcSplitTable);
        break;
    case kSortRows: {
        TSortRowsSettings settings;
        doc->ExecuteCommand(dcSortTableRows, PtrArg(&settings));
        break;
    }
    case kDeleteCells: {
        // Whole columns, rows or the table say what goes; otherwise the remembered choice.
        const int type = HasSelection(*doc) ? doc->TableSelectionType() : 0;
        uint8_t mode = (general.flags & kDeleteCellsLeftFlag) ? dcmShiftLeft : dcmShiftUp;
        if (type == 1)
            mode = dcmShiftLeft;
        else if (type == 2)
            mode = dcmRows;
        else if (type == 3)
            mode = dcmTable;
        doc->ExecuteCommand(dcDeleteCells, mode);
        break;
    }
    case kDistributeRows:
        doc->ExecuteCommand(dcDistributeRows);
        break;
    case kDistributeColumns:
        doc->ExecuteCommand(dcDistributeColumns);
        break;
    case kTableToText:
        doc->ExecuteCommand(dcTableToText, general.tableToTextCellSep);
        break;
    default:
        break;
    }
}

} // namespace

bool TabInTable(TDoc& doc)
{
    if (!doc.IsParInTable(doc.Caret.Par))
        return false;
    doc.ExecuteCommand(dcGoToNextCell);
    return true;
}

bool EnterOnRowEnd(TDoc& doc)
{
    if (HasSelection(doc) || !doc.IsRowEndPar(doc.Caret.Par))
        return false;
    const TPendingTableInsert insert = RowEndEnterInsert(doc);
    doc.ExecuteCommand(dcInsertAtTableMarker, PtrArg(&insert));
    return true;
}

void RegisterTableHandlers(TCommandManager& commands)
{
    TCommandManager* manager = &commands;
    for (const int id : { kInsertTable, kInsertRowsAbove, kInsertRowsBelow, kInsertColumnsLeft,
             kInsertColumnsRight, kInsertCells, kMergeCells, kSplitCells, kSplitTable, kSortRows,
             kDeleteCells, kDistributeRows, kDistributeColumns, kTableToText })
        commands.RegisterHandler(id, [manager](int id) { RunTableCommand(*manager, id); });
}

} // namespace vel
