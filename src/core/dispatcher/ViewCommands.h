// The View menu's commands that change what the document windows show: the view modes, special
// symbols, text boundaries, white space, rulers and scroll bars, the zoom table and zoom steps, the
// zoom with an argument that the status bar, Ctrl+wheel and the magnifier use, and split view. Each
// flips a view setting or the target document's view and lays out the windows again.
#pragma once

#include <cstdint>

namespace vel {

class TCommandManager;
class TDoc;

// The zoom steps of Increase and Decrease Zoom Factor (and Ctrl+wheel), percent.
// The next step in the direction (+1 in, -1 out) from the zoom; the zoom itself at either end.
int32_t NextZoomStep(int32_t zoom, int direction);

// Registers the handlers; they act on the target document and the program's open documents.
void RegisterViewCommands(TCommandManager& commands);

} // namespace vel
