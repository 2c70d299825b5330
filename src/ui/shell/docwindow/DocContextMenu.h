// The context menu of the document window on screen: a right click, or the menu key at the caret,
// chooses the named menus (commands/menus/ContextMenus.h) and shows them merged into one pop-up
// whose items run their commands.
#pragma once

#include <QPoint>

namespace vel {

class TDocForm;

// A right click at a point of the document view; true when the click was taken.
bool ShowDocContextMenuAt(TDocForm& form, QPoint viewPoint);
// The menu key: the menu of the selection at the caret, below the caret's line.
bool ShowDocContextMenuAtCaret(TDocForm& form);

} // namespace vel
