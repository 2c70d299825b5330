// The handlers of the table commands of the Table menu and the Tab key in a table. Until their
// dialogs exist, the commands that ask for counts or choices run with the values last remembered in
// the settings (Insert Table's column and row counts, the table-to-text separator, the Insert Cells
// and Delete Cells choices).
#pragma once

namespace vel {

class TCommandManager;
class TDoc;

void RegisterTableHandlers(TCommandManager& commands);

// Tab in a table moves to the next cell (adding a row after the last); true when it did.
bool TabInTable(TDoc& doc);
// Enter with the caret on a row-end mark adds a copy of the row below it; true when it did.
bool EnterOnRowEnd(TDoc& doc);

} // namespace vel
