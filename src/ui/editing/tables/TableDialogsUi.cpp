/*
 * Runs the table forms modally for the table commands and passes the choices back through
 * reference arguments. A true result means the command may go ahead; apart from InsertTable, the
 * methods that copy form values back leave the arguments untouched on cancel. EditDefaultTable
 * works differently: it creates the default table file if needed, opens it as an ordinary document
 * and selects its table for the user to format and save. InstallTableCommandUi connects all this
 * to the command manager, which must exist by then.
 */
#include "ui/editing/tables/TableDialogsUi.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/selection/Selection.h"
#include "editing/tables/InsertTableSort.h"
#include "editing/tables/TableArgs.h"
#include "editing/undo/UndoStack.h"
#include "formats/filecommands/FileCommands.h"
#include "services/MessageBox.h"
#include "services/folders/AppFolders.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "ui/editing/formatting/FormatControls.h"
#include "ui/editing/tables/TableForms.h"
#include "ui/editing/tables/TablePropsForm.h"

#include <filesystem>
#include <system_error>

namespace vel {

namespace {

// The Case sensitive choice of the last sort, kept while the program runs.
bool gSortCaseSensitive = false;

constexpr int32_t kDefaultTableSize = 10;

} // namespace

bool TQtTableDialogs::InsertTable(TDoc& doc, TInsertTableArgs& args)
{
    TInsTableForm form(doc, args);
    const bool ok = form.exec() == 1;
    // The arguments are copied back even without OK, because choosing Edit closes the form with
    // another result and its EditDefaults flag still has to reach the caller. The return value is
    // false then, so no table is inserted.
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
    // The same form serves both commands: `true` selects the delete captions, where the second
    // choice is shifting left.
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
    // An edit without a value leaves the caller's count as it was.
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
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher)
        return;
    const std::filesystem::path file = GetDefaultTableFileName();
    // The error_code overloads report failure through `ec` instead of throwing; a check that fails
    // here counts as a missing file.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        // A first default: a 10 x 10 table of the built-in look, written in full before it takes
        // the file's name.
        auto scratch = NewDocWithoutForm();
        ExecuteCommand<dcInsertTable>(*scratch, { .Rows = kDefaultTableSize, .Columns = kDefaultTableSize });
        std::filesystem::create_directories(file.parent_path(), ec);
        // Saving under a temporary name in the same folder means a failed save cannot leave a
        // partial file under the default table's name.
        const std::filesystem::path temp = file.parent_path() / "Default Table.rtf.new";
        if (SaveCopyToFile(*scratch, temp) != scSaved) {
            std::filesystem::remove(temp, ec);
            ShowErrorBox("The default table document could not be created.");
            return;
        }
        std::filesystem::rename(temp, file, ec);
    }
    // A copy that is already open is reused; otherwise the file is opened and looked up again to
    // get its document.
    TDoc* doc = dispatcher->FindOpenDoc(file, true);
    if (!doc && dispatcher->OpenDoc(file, 7, 0))
        doc = dispatcher->FindOpenDoc(file, true);
    if (!doc)
        return;
    dispatcher->ActivateDoc(*doc);
    int32_t tablePar = -1;
    for (int32_t p = 0; p < doc->ParCount() && tablePar < 0; ++p)
        if (doc->IsParInTable(p))
            tablePar = p;
    // The file may have been saved without a table, so a fresh one is put at the very start and
    // the search is repeated.
    if (tablePar < 0) {
        doc->Caret = { 0, 0, 0, 0 };
        ExecuteCommand<dcInsertTable>(*doc, { .Rows = kDefaultTableSize, .Columns = kDefaultTableSize });
        for (int32_t p = 0; p < doc->ParCount() && tablePar < 0; ++p)
            if (doc->IsParInTable(p))
                tablePar = p;
    }
    if (tablePar >= 0) {
        TTextRange range {};
        doc->GetTableRange(tablePar, range);
        SelectRange(*doc, range, ssReplace);
        doc->Caret = range.Start;
    }
    // Clears the history after the preparation above, so the user's first Undo cannot take away a
    // table inserted here.
    ClearUndoHistory(*doc);
    ShowInfoBox(
        "Apply the desired default formatting (borders, margins, align, shading, etc) to the selected "
        "table, then choose the \"File | Save\" menu command to save changes.");
}

void InstallTableCommandUi(QWidget&)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    // Being static, the object outlives this call, and handlers that hold a reference to it stay
    // valid.
    static TQtTableDialogs dialogs;
    RegisterTableDialogHandlers(*commands, dialogs);
}

} // namespace vel
