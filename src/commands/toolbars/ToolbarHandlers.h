// The View menu's toolbar and Document Bar commands (hide or auto-hide the toolbars, their place and
// style, the Document Bar and its options), the toolbar options of the Customize Toolbars dialog, the
// commands that drop a toolbar button's menu or colour grid, and the keys that give a toolbar box the
// focus. The settings are changed here; the toolbars are reached through IToolbarWindows, which the
// program's toolbar manager implements.
#pragma once

#include <vector>

namespace vel {

class TCommandManager;

class IToolbarWindows {
public:
    virtual ~IToolbarWindows() = default;
    // The view settings of the bars changed: the main window brings its bars up to date.
    virtual void BarsChanged() = 0;
    // The toolbars' place or style changed: the band is built again.
    virtual void ApplyToolbarSettings() = 0;
    // Toggles or sets a toolbar option (the Customize Toolbars dialog's options) in the settings in use.
    virtual void ChangeToolbarOption(int id) = 0;
    // The Customize Toolbars dialog.
    virtual void CustomizeToolbars() = 0;
    // Drops the menu (Change case, Split settings) or the colour grid (Underline color, Cell shading)
    // of a toolbar button: from the button when a shown toolbar has it, else at the mouse.
    virtual void DropButtonContent(int id) = 0;
    // Gives the toolbar box of a command (zoom, style, font, font size) the focus with its list dropped.
    virtual void FocusToolbarBox(int boxId) = 0;
};

// Registers the commands and answers the ids registered, for UnregisterToolbarHandlers. The windows
// must outlive the handlers.
std::vector<int> RegisterToolbarHandlers(TCommandManager& commands, IToolbarWindows& windows);
void UnregisterToolbarHandlers(TCommandManager& commands, const std::vector<int>& ids);

} // namespace vel
