// The changes toolbar customisation makes to a toolbar settings record: which commands a toolbar
// offers that it does not carry yet, and a command dropped onto a toolbar, moved within or between
// toolbars, or dragged off one. The windows only translate mouse positions into these calls.
#pragma once

#include "commands/toolbars/ToolbarSettings.h"

#include <vector>

namespace vel {

// The commands a toolbar may take and does not carry: its command group (for the Custom toolbars
// 7-9 the group of the chosen category) minus its list, only commands with an image or a combo
// box, then a separator and a row break.
std::vector<int> AvailableToolbarCommands(const TToolbarSettings& settings, int toolbar, int category);
// The categories the Custom toolbars offer: every toolbar but 7-9 and the Document Bar.
std::vector<int> CustomToolbarCategories();
bool IsCustomToolbar(int toolbar);

// Where a dragged command comes from: a toolbar and its place in the list, or the palette (-1).
struct TToolbarDragSource {
    int toolbar = -1;
    int position = -1;
    int command = 0;
};

// Puts the command at `position` of the toolbar's list (moved when it came from a place of the
// same list). False when nothing changed (a drop on its own gap); else the settings are Modified.
bool DropToolbarCommand(
    TToolbarSettings& settings, const TToolbarDragSource& source, int toolbar, int position);
// Takes the command at the place off its toolbar; false when the place holds another command.
bool RemoveToolbarCommand(TToolbarSettings& settings, const TToolbarDragSource& source);

} // namespace vel
