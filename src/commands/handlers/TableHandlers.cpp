#include "commands/handlers/TableHandlers.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/tables/InsertTableSort.h"
#include "editing/tables/TableCommands.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

namespace vel {

namespace {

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
    case cmInsertTable:
        if (HasSelection(*doc))
            doc->ExecuteCommand(dcTextToTable, general.tblData[0], 0, general.tableToTextCellSep);
        else
            doc->ExecuteCommand(dcInsertTable, general.insTableRows, general.tblData[0]);
        break;
    case cmInsertRowsAbove:
        doc->ExecuteCommand(dcInsertRowsAbove);
        break;
    case cmInsertRowsBelow:
        doc->ExecuteCommand(dcInsertRowsBelow);
        break;
    case cmInsertColumnsToLeft:
        doc->ExecuteCommand(dcInsertColumnsLeft);
        break;
    case cmInsertColumnsToRight:
        doc->ExecuteCommand(dcInsertColumnsRight);
        break;
    case cmInsertCells:
        doc->ExecuteCommand(dcInsertCells, (general.flags & kInsertCellsDownFlag) ? 1 : 0);
        break;
    case cmMergeCells:
        doc->ExecuteCommand(dcMergeCells);
        break;
    case cmSplitCells:
        doc->ExecuteCommand(dcSplitCells, 2, 1);
        break;
    case cmSplitTable:
        doc->ExecuteCommand(dcSplitTable);
        break;
    case cmSortTableRows: {
        TSortRowsSettings settings;
        doc->ExecuteCommand(dcSortTableRows, PtrArg(&settings));
        break;
    }
    case cmDeleteCells: {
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
    case cmDistributeRowsEvenly:
        doc->ExecuteCommand(dcDistributeRows);
        break;
    case cmDistributeColumnsEvenly:
        doc->ExecuteCommand(dcDistributeColumns);
        break;
    case cmConvertTableToText:
        doc->ExecuteCommand(dcTableToText, general.tableToTextCellSep);
        break;
    default:
        break;
    }
}

// Table > Select: the caret's cell, its column, its row or the whole table. A selection from a cell of
// the first row to the same cell of the last row is taken to the column's cells by the selection's
// own adjustment to tables.
void SelectTablePart(TDoc& doc, int id)
{
    const int32_t par = HasSelection(doc) ? (*doc.Selection)[0].Start.Par : doc.Caret.Par;
    if (!doc.IsParInTable(par))
        return;
    TTextRange range;
    switch (id) {
    case cmTableSelectCell:
        doc.GetCellRange(par, range);
        break;
    case cmTableSelectRow:
        doc.GetRowRange(par, range);
        break;
    case cmTableSelectTable:
        doc.GetTableRange(par, range);
        break;
    case cmTableSelectColumn: {
        const int32_t cell = doc.CellIndexOfPar(par);
        TTextRange first, last;
        doc.GetNthCellRange(doc.FirstParOfTable(par), cell, first);
        doc.GetNthCellRange(doc.FirstParOfRow(doc.LastParOfTable(par)), cell, last);
        range = { first.Start, last.End };
        break;
    }
    default:
        return;
    }
    SelectRange(doc, range, ssReplace);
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
    for (const int id : { cmInsertTable, cmInsertRowsAbove, cmInsertRowsBelow, cmInsertColumnsToLeft,
             cmInsertColumnsToRight, cmInsertCells, cmMergeCells, cmSplitCells, cmSplitTable, cmSortTableRows,
             cmDeleteCells, cmDistributeRowsEvenly, cmDistributeColumnsEvenly, cmConvertTableToText })
        commands.RegisterHandler(id, [manager](int id) { RunTableCommand(*manager, id); });
    commands.RegisterHandler(cmTableSelectCell, cmTableSelectTable, [manager](int id) {
        if (TDoc* doc = manager->GetTargetDoc())
            SelectTablePart(*doc, id);
    });
}

} // namespace vel
