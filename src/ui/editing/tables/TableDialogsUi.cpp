#include "ui/editing/tables/TableDialogsUi.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "editing/tables/InsertTableSort.h"
#include "editing/tables/TableArgs.h"
#include "shell/dispatcher/DefaultTable.h"
#include "ui/editing/formatting/FormatControls.h"
#include "ui/editing/tables/TableForms.h"
#include "ui/editing/tables/TablePropsForm.h"

namespace vel {

namespace {

// The Case sensitive choice of the last sort, kept while the program runs.
bool gSortCaseSensitive = false;

} // namespace

bool TQtTableDialogs::InsertTable(TDoc& doc, TInsertTableArgs& args)
{
    TInsTableForm form(doc, args);
    const bool ok = form.exec() == 1;
    args = form.Args();
    return ok && !args.EditDefaults;
}

bool TQtTableDialogs::InsertCells(bool& shiftDown)
{
    TShiftCellsForm form(false, shiftDown);
    if (form.exec() != 1)
        return false;
    shiftDown = form.Second();
    return true;
}

bool TQtTableDialogs::DeleteCells(bool& shiftLeft)
{
    TShiftCellsForm form(true, shiftLeft);
    if (form.exec() != 1)
        return false;
    shiftLeft = form.Second();
    return true;
}

bool TQtTableDialogs::SplitCells(TDoc& doc, int32_t& columns, int32_t& rows)
{
    TSplitCellsForm form(doc, columns, rows);
    if (form.exec() != 1)
        return false;
    columns = form.columnsEdit->Value().value_or(columns);
    rows = form.rowsEdit->Value().value_or(rows);
    return true;
}

bool TQtTableDialogs::SortRows(TDoc& doc, TSortRowsSettings& settings)
{
    TSortRowsForm form(SortColumnCount(doc), gSortCaseSensitive);
    if (form.exec() != 1)
        return false;
    settings = form.Settings();
    gSortCaseSensitive = settings.CaseSensitive;
    return true;
}

bool TQtTableDialogs::TableToText(char16_t& separator)
{
    TTableToTextForm form(separator);
    if (form.exec() != 1)
        return false;
    separator = form.Separator();
    return true;
}

bool TQtTableDialogs::TableProperties(TDoc& doc, TTablePropsModel& model)
{
    TTablePropsForm form(doc, model);
    return form.exec() == 1;
}

void TQtTableDialogs::EditDefaultTable()
{
    vel::EditDefaultTable();
}

void InstallTableCommandUi(QWidget&)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    static TQtTableDialogs dialogs;
    RegisterTableDialogHandlers(*commands, dialogs);
}

} // namespace vel
