// The View menu's commands that change what the document windows show: the view modes, special
// symbols, text boundaries, white space, rulers and scroll bars, the zoom table and zoom steps, the
// zoom with an argument that the status bar, Ctrl+wheel and the magnifier use, and split view. Each
// flips a view setting or the target document's view and lays out the windows again.
#pragma once

#include <cstdint>

namespace vel {

// The argument of the zoom step (206200): in or out by `step` percentage points, keeping the
// document point under a window point where it shows: the given point (pixels from the document
// area's top left), or the area's centre when there is none.
struct TZoomStepArg {
    bool increase = true;
    bool atPoint = false;
    int32_t x = 0;
    int32_t y = 0;
    int32_t step = 10;
};

class TCommandManager;
class TDoc;

// Registers the handlers; they act on the target document and the program's open documents.
void RegisterViewCommands(TCommandManager& commands);

} // namespace vel
