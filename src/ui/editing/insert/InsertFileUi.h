// The window side of Insert | File and Insert | Picture: the file dialog, then the file pasted at the
// caret of the command's target document (a picture file as a picture).
#pragma once

class QWidget;

namespace vel {

// Registers the two commands with the command manager; `parent` owns the dialogs.
void InstallInsertFileCommands(QWidget& parent);

} // namespace vel
