// What a document window does with something dragged over it: whether it takes it, and whether the
// drop moves or copies. Plain rules, so they can be checked without a window system.
#pragma once

#include <cstdint>

namespace vel {

enum class TDropEffect : uint8_t { None, Copy, Move };

// What the window knows when a drag enters it.
struct TDropSituation {
    bool dragDropEnabled = true; // Edit "Flags" bit 0
    bool pasteable = false; // the dragged data hold something the paste can take
    bool files = false; // a list of files
    bool clipLibrary = false; // a clip of the clip library
    bool sourceAllowsCopy = false;
    bool sourceAllowsMove = false;
    bool readOnly = false; // the document cannot be changed
};

// The window takes the drag when drag and drop is on, the data are pasteable, files or a clip, the
// source lets them be copied or moved, and the document can be changed.
bool AcceptsDrop(const TDropSituation& situation);

// The effect shown and applied: a move, unless Ctrl is held without Shift or the source does not
// allow moving; nothing while the window does not take the drag.
TDropEffect DropEffectFor(bool accepting, bool ctrl, bool shift, bool sourceAllowsMove);

// Dropped files: mode 1 inserts each file's content at the drop point, mode 2 (Ctrl held) a link to
// each file.
inline int DroppedFilesMode(bool ctrl)
{
    return ctrl ? 2 : 1;
}

} // namespace vel
