/*
 * Carries out the table commands: those that act at once go through RunTableCommand, those that
 * ask first through TableDialogCommand, and Table > Select through SelectTablePart. The handlers
 * hold the manager, not a document, so the target document is looked up when a command runs, and
 * without one nothing happens. Where a dialog's choice is remembered, it is read from the General
 * options, offered in the dialog, and stored again on OK before the document command runs.
 * TabInTable and EnterOnRowEnd answer false when the key is not theirs to handle.
 */
#include "commands/handlers/TableHandlers.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/tables/FormatRowsStep.h"
#include "editing/tables/InsertTableSort.h"
#include "editing/tables/TableArgs.h"
#include "editing/tables/TableCommands.h"
#include "editing/tables/TableConvert.h"
#include "editing/tables/TableProps.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>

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
    switch (id) {
    case cmInsertRowsAbove:
        ExecuteCommand<dcInsertRowsAbove>(*doc);
        break;
    case cmInsertRowsBelow:
        ExecuteCommand<dcInsertRowsBelow>(*doc);
        break;
    case cmInsertColumnsToLeft:
        ExecuteCommand<dcInsertColumnsLeft>(*doc);
        break;
    case cmInsertColumnsToRight:
        ExecuteCommand<dcInsertColumnsRight>(*doc);
        break;
    case cmMergeCells:
        ExecuteCommand<dcMergeCells>(*doc);
        break;
    case cmSplitTable:
        ExecuteCommand<dcSplitTable>(*doc);
        break;
    case cmDistributeRowsEvenly:
        ExecuteCommand<dcDistributeRows>(*doc);
        break;
    case cmDistributeColumnsEvenly:
        ExecuteCommand<dcDistributeColumns>(*doc);
        break;
    case cmRepeatAsHeaderRow:
        ToggleHeaderRows(*doc);
        break;
    default:
        // The alignment is passed on as the distance from the first id, so the first command gives
        // 0 and the next one 1. An id outside the range does nothing.
        if (id >= cmFirstCellAlignment && id <= cmLastCellAlignment)
            ApplyCellAlignment(*doc, id - cmFirstCellAlignment);
        break;
    }
}

// A remembered count outside its range takes its default.
uint8_t CountOr(uint8_t value, uint8_t fallback)
{
    // A stored 0 counts as out of range, so CountOr(0, 5) gives 5 while CountOr(3, 5) gives 3.
    return value >= 1 && value <= kMaxCellsPerRow ? value : fallback;
}

void InsertTableCommand(TDoc& doc, ITableDialogs& dialogs)
{
    TGeneralOptions& general = GetConfigMan().General();
    TInsertTableArgs args;
    args.Convert = HasSelection(doc);
    args.Columns = CountOr(general.tblData[0], 5);
    args.Rows = general.insTableRows >= 1 && general.insTableRows <= 16384 ? general.insTableRows : 5;
    // For a conversion, counts taken from the selected text replace the remembered ones. The
    // separator has to be found first, because the column count depends on it.
    if (args.Convert) {
        args.Separator = DetectTableSeparator(doc);
        args.Columns = ConvertColumnCount(doc, args.Separator);
        args.Rows = SelectedParagraphCount(doc);
    }
    if (!dialogs.InsertTable(doc, args)) {
        // EditDefaults is looked at only when the dialog answers false, so the dialog has to
        // report the edit request that way. No table is inserted and no count is remembered then.
        if (args.EditDefaults)
            dialogs.EditDefaultTable();
        return;
    }
    if (args.Convert) {
        ExecuteCommand<dcTextToTable>(
            doc, { .Columns = args.Columns, .Rows = args.Rows, .Separator = args.Separator });
        return;
    }
    // Only a plain insert gets here, so counts worked out from converted text never replace the
    // remembered ones.
    general.tblData[0] = uint8_t(args.Columns);
    general.insTableRows = args.Rows;
    ExecuteCommand<dcInsertTable>(doc, { .Rows = args.Rows, .Columns = args.Columns });
}

void TableDialogCommand(TCommandManager& commands, ITableDialogs& dialogs, int id)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    TGeneralOptions& general = GetConfigMan().General();
    // Changes one bit and leaves the others alone: with flags at 0x2000, switching 0x4000 on gives
    // 0x6000, and switching it off again gives 0x2000.
    auto setFlag = [&general](int32_t flag, bool on) {
        general.flags = on ? (general.flags | flag) : (general.flags & ~flag);
    };
    switch (id) {
    case cmInsertTable:
        InsertTableCommand(*doc, dialogs);
        break;
    case cmInsertCells: {
        bool down = (general.flags & kInsertCellsDownFlag) != 0;
        if (!dialogs.InsertCells(down))
            return;
        // Stored only after OK, so Cancel keeps the earlier choice.
        setFlag(kInsertCellsDownFlag, down);
        ExecuteCommand<dcInsertCells>(*doc, { .ShiftDown = down });
        break;
    }
    case cmDeleteCells: {
        // Whole columns, rows or the table say what goes without asking.
        const int type = HasSelection(*doc) ? doc->TableSelectionType() : 0;
        // Type 1 deletes with a shift to the left, 2 deletes rows and 3 the table. The remembered
        // flag stays as it was, since the user was not asked. Any other type, or no selection,
        // goes on to the dialog.
        if (type >= 1 && type <= 3) {
            ExecuteCommand<dcDeleteCells>(*doc,
                { .Mode = type == 1 ? dcmShiftLeft
                        : type == 2 ? dcmRows
                                    : dcmTable });
            return;
        }
        bool left = (general.flags & kDeleteCellsLeftFlag) != 0;
        if (!dialogs.DeleteCells(left))
            return;
        setFlag(kDeleteCellsLeftFlag, left);
        ExecuteCommand<dcDeleteCells>(*doc, { .Mode = left ? dcmShiftLeft : dcmShiftUp });
        break;
    }
    case cmSplitCells: {
        int32_t columns = CountOr(general.tblData[1], 2);
        int32_t rows = CountOr(general.tblData[2], 1);
        if (!dialogs.SplitCells(*doc, columns, rows))
            return;
        // The answer is stored before it is examined: 1 x 1 ends up remembered as 2 columns and 1
        // row and runs no command, while 1 column by 3 rows is remembered as given and carried
        // out.
        general.tblData[1] = uint8_t(columns);
        general.tblData[2] = uint8_t(rows);
        // A 1 x 1 split splits nothing; next time the dialog proposes two columns.
        if (columns == 1 && rows == 1)
            general.tblData[1] = 2;
        else
            ExecuteCommand<dcSplitCells>(*doc, { .Columns = columns, .Rows = rows });
        break;
    }
    case cmSortTableRows: {
        TSortRowsSettings settings;
        if (dialogs.SortRows(*doc, settings))
            ExecuteCommand<dcSortTableRows>(*doc, { .Settings = &settings });
        break;
    }
    case cmConvertTableToText: {
        // Without the clamp the cast would keep only the low 16 bits, so a stored 0x10009 would
        // turn into 9, a tab; clamped, it becomes 0xFFFF.
        char16_t separator = char16_t(std::clamp(general.tableToTextCellSep, 0, 0xFFFF));
        if (!dialogs.TableToText(separator))
            return;
        general.tableToTextCellSep = separator;
        ExecuteCommand<dcTableToText>(*doc, { .Separator = separator });
        break;
    }
    case cmTableProperties: {
        TTablePropsModel model;
        // When the model cannot be loaded, the command ends before a dialog is shown. The document
        // is changed afterwards, by the request built from the model.
        if (!model.Load(*doc) || !dialogs.TableProperties(*doc, model))
            return;
        const TFormatRows_Request request = model.Request();
        // A request without rows has nothing to format, so no command is run for it. The request
        // is passed by address and has to stay alive through the call.
        if (!request.Rows.empty())
            ExecuteCommand<dcFormatRows>(*doc, { .Request = &request });
        break;
    }
    default:
        break;
    }
}

// Table > Select: the caret's cell, its column, its row or the whole table. A selection from a cell of
// the first row to the same cell of the last row is taken to the column's cells by the selection's
// own adjustment to tables.
void SelectTablePart(TDoc& doc, int id)
{
    // With several selected ranges only the first one counts, and its start decides which cell,
    // row or table is meant.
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
        // The same cell index is looked up in the table's first and last rows. In a table of three
        // rows the range runs from the start of that cell in row one to its end in row three, and
        // so also spans other cells of the rows between until the selection adjusts it.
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
    // Only the caret is tested here; a selection does not matter, unlike in EnterOnRowEnd.
    if (!doc.IsParInTable(doc.Caret.Par))
        return false;
    ExecuteCommand<dcGoToNextCell>(doc);
    return true;
}

bool EnterOnRowEnd(TDoc& doc)
{
    if (HasSelection(doc) || !doc.IsRowEndPar(doc.Caret.Par))
        return false;
    const TPendingTableInsert insert = RowEndEnterInsert(doc);
    ExecuteCommand<dcInsertAtTableMarker>(doc, { .Insert = &insert });
    return true;
}

void RegisterTableHandlers(TCommandManager& commands)
{
    // A named local, so that it lasts until the last registration below.
    const TRegistrarScope scope(commands, TRegistrar::Tables);
    TCommandManager* manager = &commands;
    for (const int id :
        { cmInsertRowsAbove, cmInsertRowsBelow, cmInsertColumnsToLeft, cmInsertColumnsToRight, cmMergeCells,
            cmSplitTable, cmDistributeRowsEvenly, cmDistributeColumnsEvenly, cmRepeatAsHeaderRow })
        commands.RegisterHandler(id, [manager](int id) { RunTableCommand(*manager, id); });
    // Registers every id from the first to the last with one handler, so the alignment ids have to
    // stay consecutive. The same holds for the Select commands below, where SelectTablePart
    // ignores ids it does not know.
    commands.RegisterHandler(
        cmFirstCellAlignment, cmLastCellAlignment, [manager](int id) { RunTableCommand(*manager, id); });
    commands.RegisterHandler(cmTableSelectCell, cmTableSelectTable, [manager](int id) {
        if (TDoc* doc = manager->GetTargetDoc())
            SelectTablePart(*doc, id);
    });
    // Cell shading with a colour (215100), from the cell-shading drop-down.
    commands.RegisterArgHandler<cmCellShadingValue>([manager](int, int32_t colour) {
        if (TDoc* doc = manager->GetTargetDoc())
            ApplyCellShading(*doc, colour);
    });
}

void RegisterTableDialogHandlers(TCommandManager& commands, ITableDialogs& dialogs)
{
    const TRegistrarScope scope(commands, TRegistrar::TableDialogs);
    TCommandManager* manager = &commands;
    // The handlers outlive this call, so they copy pointers instead of capturing its parameters by
    // reference.
    ITableDialogs* shown = &dialogs;
    for (const int id : { cmInsertTable, cmInsertCells, cmDeleteCells, cmSplitCells, cmSortTableRows,
             cmConvertTableToText, cmTableProperties })
        commands.RegisterHandler(id, [manager, shown](int id) { TableDialogCommand(*manager, *shown, id); });
}

} // namespace vel
