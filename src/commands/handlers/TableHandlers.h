// The handlers of the table commands of the Table menu and the Tab key in a table. The commands that
// ask for counts or choices open their dialogs through ITableDialogs, which the program's windows
// install; what the dialogs choose is remembered in the settings for the next time.
#pragma once

#include <cstdint>

namespace vel {

class TCommandManager;
class TDoc;
class TTablePropsModel;
struct TSortRowsSettings;

// The Insert Table dialog's values: in convert mode the rows are worked out from the text and the
// separator is chosen; `editDefaults` comes back set when the user asked to edit the default table.
struct TInsertTableArgs {
    bool Convert = false;
    int32_t Columns = 5;
    int32_t Rows = 5;
    char16_t Separator = 2;
    bool EditDefaults = false;
};

// The dialogs of the table commands; each answers true on OK with its values filled in.
class ITableDialogs {
public:
    virtual ~ITableDialogs() = default;
    virtual bool InsertTable(TDoc& doc, TInsertTableArgs& args) = 0;
    virtual bool InsertCells(bool& shiftDown) = 0;
    virtual bool DeleteCells(bool& shiftLeft) = 0;
    virtual bool SplitCells(TDoc& doc, int32_t& columns, int32_t& rows) = 0;
    virtual bool SortRows(TDoc& doc, TSortRowsSettings& settings) = 0;
    // The cell separator: 2 paragraph marks, 9 tabs, 44 commas or another character from 32 up.
    virtual bool TableToText(char16_t& separator) = 0;
    // Table Properties on the working copy of the caret's table.
    virtual bool TableProperties(TDoc& doc, TTablePropsModel& model) = 0;
    // Opens the default table document for editing (after Insert Table's "Edit").
    virtual void EditDefaultTable() = 0;
};

// The commands that need no dialog: rows and columns, merging, splitting tables, selecting parts,
// distributing, cell alignment and header rows.
void RegisterTableHandlers(TCommandManager& commands);
// Insert table, Insert cells, Delete cells, Split cells, Sort table rows, Convert table to text and
// Table properties. The dialogs must outlive the manager's handlers.
void RegisterTableDialogHandlers(TCommandManager& commands, ITableDialogs& dialogs);

// Tab in a table moves to the next cell (adding a row after the last); true when it did.
bool TabInTable(TDoc& doc);
// Enter with the caret on a row-end mark adds a copy of the row below it; true when it did.
bool EnterOnRowEnd(TDoc& doc);

} // namespace vel
