// Bringing a menu up to date just before it drops down: each item with a command id is enabled by
// the enabling check, toggles get their check marks, some captions follow the selection ("&Undo
// paste", "Pic&tures (3)", "Delete Rows"), placeholders are hidden, every caption gets its hot key
// after a tab, and each level's access keys are made unique.
#pragma once

#include "commands/menus/Menu.h"

namespace vel {

class TCommandManager;

// Updates every item of the menu (submenus first). Access keys are made unique every time for a
// pop-up menu and once for the main menu. `fromCommandBar` marks the drop-down menu of a command-bar
// button (its Picture Format item is not the default).
void PrepareMenu(TCommandManager& commands, TMenu& menu, bool fromCommandBar = false);
// The same for one submenu of a menu (the main window updates a drop-down of its menu bar).
void PrepareMenuItems(TCommandManager& commands, TMenu& menu, TMenuItem& item, bool fromCommandBar = false);

// Makes the access keys of one level unique: an item whose key an earlier item took loses its "&"
// marks ("&&" stays) and gets one before the first letter or digit of its caption (before any tab)
// that is still free; when none is free it has no access key.
void MakeAccessKeysUnique(TMenuItem& level);
// Makes the access keys unique on every level, deepest first.
void MakeAllAccessKeysUnique(TMenuItem& root);
// The access key of a caption (upper case), or 0.
char32_t AccessKeyOf(std::string_view caption);

// Removes separators that stand first, last or doubled in the submenu (placeholder items of the
// dynamic lists count as absent).
void RemoveStraySeparators(TMenuItem& submenu);
bool IsListPlaceholder(int32_t tag);

// The vertical alignment of the selected cells and the horizontal alignment of their paragraphs:
// -1 when there is no table, else the value, or kUnset32 when the selection mixes values.
struct TCellAlignment {
    int32_t vertical = -1;
    int32_t horizontal = -1;
};
TCellAlignment GetSelectedCellAlignment(TCommandManager& commands);

} // namespace vel
