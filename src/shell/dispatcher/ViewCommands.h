// The View menu's commands that change what the document windows show: the view modes, special
// symbols, text boundaries, white space, rulers and scroll bars, the zoom table and zoom steps, the
// zoom with an argument that the status bar, Ctrl+wheel and the magnifier use, and split view. Each
// flips a view setting or the target document's view and lays out the windows again.
#pragma once

namespace vel {

class TCommandManager;
class TDoc;

// Registers the handlers; they act on the target document and the program's open documents.
void RegisterViewCommands(TCommandManager& commands);

} // namespace vel
