/*
 * Keeps the default table as a document file holding a formatted table. EditDefaultTable opens
 * that file for the user, creating it first if needed, and leaves the table selected;
 * SaveDefaultTable builds the file straight from row formats. Both create it through
 * WriteDefaultTable from a scratch document without a window.
 */
#include "shell/dispatcher/DefaultTable.h"

#include "document/doc/Doc.h"
#include "document/interfaces/ImportServices.h"
#include "editing/executor/TypedCommands.h"
#include "editing/selection/Selection.h"
#include "editing/tables/InsertTableSort.h"
#include "editing/undo/UndoStack.h"
#include "formats/filecommands/FileCommands.h"
#include "services/MessageBox.h"
#include "services/folders/AppFolders.h"
#include "shell/dispatcher/DocDispatcher.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vel {

namespace {

constexpr int32_t kDefaultTableSize = 10;

// Saves `scratch` as the default table through a temporary file; false when it could not be written.
bool WriteDefaultTable(TDoc& scratch)
{
    const std::filesystem::path file = GetDefaultTableFileName();
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // The temporary file sits in the same folder, so the rename stays within one directory and
    // replaces an older default only once the new one is completely written.
    const std::filesystem::path temp = file.parent_path() / "Default Table.rtf.new";
    if (SaveCopyToFile(scratch, temp) != scSaved) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

int32_t FirstTablePar(const TDoc& doc)
{
    for (int32_t p = 0; p < doc.ParCount(); ++p)
        if (doc.IsParInTable(p))
            return p;
    return -1;
}

} // namespace

void EditDefaultTable()
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher)
        return;
    const std::filesystem::path file = GetDefaultTableFileName();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        // A first default: a 10 x 10 table of the built-in look, written in full before it takes
        // the file's name.
        auto scratch = NewDocWithoutForm();
        ExecuteCommand<dcInsertTable>(*scratch, { .Rows = kDefaultTableSize, .Columns = kDefaultTableSize });
        if (!WriteDefaultTable(*scratch)) {
            ShowErrorBox("The default table document could not be created.");
            return;
        }
    }
    // A document already open on this file is used as it is; otherwise the file is opened and then
    // looked up to get its document.
    TDoc* doc = dispatcher->FindOpenDoc(file, true);
    if (!doc && dispatcher->OpenDoc(file, dfDetect, 0))
        doc = dispatcher->FindOpenDoc(file, true);
    if (!doc)
        return;
    dispatcher->ActivateDoc(*doc);
    int32_t tablePar = FirstTablePar(*doc);
    // A file without any table gets a new one at its very start, and the search is repeated to
    // find where it landed.
    if (tablePar < 0) {
        doc->Caret = { 0, 0, 0, 0 };
        ExecuteCommand<dcInsertTable>(*doc, { .Rows = kDefaultTableSize, .Columns = kDefaultTableSize });
        tablePar = FirstTablePar(*doc);
    }
    if (tablePar >= 0) {
        TTextRange range {};
        doc->GetTableRange(tablePar, range);
        SelectRange(*doc, range, ssReplace);
        doc->Caret = range.Start;
    }
    // Clearing the history after the insertion puts the inserted table out of reach of Undo.
    ClearUndoHistory(*doc);
    ShowInfoBox(
        "Apply the desired default formatting (borders, margins, align, shading, etc) to the selected "
        "table, then choose the \"File | Save\" menu command to save changes.");
}

bool SaveDefaultTable(const std::vector<TRowFormat>& rows)
{
    auto scratch = NewDocWithoutForm();
    // The table is as wide as its widest row: rows with 2 and 5 usable cells give 5 columns.
    // Starting from 1 keeps the count positive even when no row has a usable cell.
    int32_t columns = 1;
    for (const TRowFormat& row : rows)
        columns = std::max(columns, UsableCellCount(row));
    ExecuteCommand<dcInsertTable>(
        *scratch, { .Rows = int32_t(rows.size()), .Columns = columns, .Formats = &rows });
    if (WriteDefaultTable(*scratch))
        return true;
    ShowErrorBox("The default table properties could not be saved.");
    return false;
}

} // namespace vel
