/*
 * Connects toolbar command ids to their effects. RegisterToolbarHandlers installs one handler per
 * id range; some write a view setting and then notify the windows, others only pass the request on
 * to IToolbarWindows. The ids it returns are what UnregisterToolbarHandlers needs to undo the
 * registration.
 */
#include "commands/toolbars/ToolbarHandlers.h"

#include "commands/manager/CommandManager.h"
#include "commands/toolbars/ToolbarTables.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

#include <cstdint>
#include <utility>

namespace vel {

std::vector<int> RegisterToolbarHandlers(TCommandManager& commands, IToolbarWindows& windows)
{
    const TRegistrarScope scope(commands, TRegistrar::Toolbars);
    std::vector<int> registered;
    // One handler may serve a whole range and gets the actual id as its argument. Each id is noted
    // singly, because removal goes id by id.
    auto add = [&](int first, int last, TCommandHandler handler) {
        commands.RegisterHandler(first, last, std::move(handler));
        for (int id = first; id <= last; ++id)
            registered.push_back(id);
    };
    // The handlers copy this pointer and use it long after this function returns. Capturing the
    // reference by value would try to copy the abstract interface itself.
    IToolbarWindows* bars = &windows;
    // Fetches the settings anew on each call, so no handler holds a reference to them.
    auto view = []() -> TViewOptions& { return GetConfigMan().View(); };
    add(cmHideToolbars, cmAutohideToolbars, [=](int id) {
        // The stored value is the distance from the first id, so the ids of a range must stay
        // contiguous and in the order of the setting's values: the id after cmHideToolbars stores
        // 1.
        view().toolbars[0] = uint8_t(id - cmHideToolbars);
        bars->BarsChanged();
    });
    add(cmMainTop, cmMainRight, [=](int id) {
        view().toolbars[2] = uint8_t(id - cmMainTop);
        // The place and the style need the band built again, so these two ranges call
        // ApplyToolbarSettings where the others call BarsChanged.
        bars->ApplyToolbarSettings();
    });
    add(cmMainToolBands, cmMainClassicToolbars, [=](int id) {
        view().toolbars[1] = uint8_t(id - cmMainToolBands);
        bars->ApplyToolbarSettings();
    });
    add(cmDocumentBar, cmDocumentBar, [=](int) {
        // Toggles: any non-zero value counts as on and becomes 0.
        view().docBar[0] = view().docBar[0] ? 0 : 1;
        bars->BarsChanged();
    });
    add(cmDocBarEmbeddedInToolbars, cmDocBarRight, [=](int id) {
        view().docBar[1] = uint8_t(id - cmDocBarEmbeddedInToolbars);
        bars->BarsChanged();
    });
    add(cmDocBarFileExtensions, cmDocBarMaximumWidth, [=](int id) {
        // The exclusive or flips just the bits of this option and leaves the other flags alone.
        view().flags = int32_t(uint32_t(view().flags) ^ DocBarOptionFlag(id));
        bars->BarsChanged();
    });
    // The toolbar options (the Customize Toolbars dialog's options menu).
    add(cmCustomizeFirst, cmCustomizeLast, [bars](int id) { bars->ChangeToolbarOption(id); });
    // Tools > Customize > Toolbars and the Document Bar's own menu item open the same dialog.
    add(cmCustomizeToolbars, cmDocBarCustomizeToolbars, [bars](int) { bars->CustomizeToolbars(); });
    // The commands whose button drops a menu drop it, from their key or menu item too.
    for (const int id : { int(cmChangeCase), int(cmSplitSettings), int(cmUnderlineColor), int(cmCellShading),
             int(cmSpacingBeforeAfter), int(cmChangeSectionBreakType), int(cmPictureLayout),
             int(cmCellAlignmentSubmenu), int(cmReducePictureQuality), int(cmInsertItem), int(cmSelectItem),
             int(cmCellAlignment) })
        add(id, id, [bars](int id) { bars->DropButtonContent(id); });
    // The keys of the toolbar boxes give the box the focus with its list dropped.
    const std::pair<int, int> boxes[] = { { cmOpenZoomListBox, cmZoom }, { cmOpenStyleListBox, cmStyle },
        { cmOpenFontListBox, cmFont }, { cmOpenFontSizeListBox, cmFontSize } };
    // The init capture gives each handler its own copy of the box id, as the binding lasts for one
    // pass of the loop only.
    for (const auto& [key, box] : boxes)
        add(key, key, [bars, box = box](int) { bars->FocusToolbarBox(box); });
    return registered;
}

void UnregisterToolbarHandlers(TCommandManager& commands, const std::vector<int>& ids)
{
    // Run this before the windows go away, since the handlers keep a plain pointer to them.
    for (const int id : ids)
        commands.UnregisterHandler(id);
}

} // namespace vel
