// The handlers of the commands that change documents and are built into the program now: special
// characters and breaks, deleting, undo and redo, moving paragraphs, paragraph alignment and the
// font toggles. Each acts on the command manager's target document and makes its change through the
// document's command executor (ExecuteCommand<code>), so one command is one undo step. The command
// unit registers them when it creates the manager.
#pragma once

namespace vel {

class TCommandManager;

void RegisterEditingHandlers(TCommandManager& commands);

// The character a command of 3000-3027 inserts (its special-character table), 0 for other ids.
char16_t SpecialCharOfCommand(int id);

} // namespace vel
