/*
 * Edits the command lists of a TToolbarSettings record for toolbar customisation. Each change
 * fetches a toolbar's list with CommandList, alters the copy, writes the whole list back to
 * Commands and sets Modified. All checks on a toolbar come before its list is written, so a
 * refused change leaves the record as it was. A drop from another toolbar runs through
 * RemoveToolbarCommand first and inserts only when that succeeds.
 */
#include "commands/toolbars/ToolbarEditing.h"

#include "commands/names/CommandGroups.h"
#include "commands/toolbars/ToolbarImages.h"
#include "services/CommandIds.h"

#include <algorithm>

namespace vel {

bool IsCustomToolbar(int toolbar)
{
    return toolbar >= kClassicBar && toolbar <= 9;
}

std::vector<int> CustomToolbarCategories()
{
    std::vector<int> categories;
    // The numbers returned are toolbar indices, which AvailableToolbarCommands takes as command
    // groups.
    for (int i = 0; i < kToolbarCount; ++i)
        if (!IsCustomToolbar(i) && i != kDocBarToolbar)
            categories.push_back(i);
    return categories;
}

std::vector<int> AvailableToolbarCommands(const TToolbarSettings& settings, int toolbar, int category)
{
    std::vector<int> offered;
    if (toolbar < 0 || toolbar >= kToolbarCount || toolbar == kDocBarToolbar)
        return offered;
    // The category counts for custom toolbars only; any other toolbar offers its own group.
    const int group = IsCustomToolbar(toolbar) ? category : toolbar;
    const std::vector<int> carried = settings.CommandList(toolbar);
    if (group >= 0 && group < kToolbarCount) {
        for (const int id : CommandGroup(group)) {
            if (std::find(carried.begin(), carried.end(), id) != carried.end())
                continue;
            // Combo boxes pass without an image, while a button without one would have nothing to
            // show.
            if (!IsComboCommand(id) && ToolbarImageName(id).empty())
                continue;
            offered.push_back(id);
        }
    }
    // Offered even when the category is out of range or the toolbar already has them, since both
    // may repeat.
    offered.push_back(cmToolbarSeparator);
    offered.push_back(cmToolbarRowBreak);
    return offered;
}

bool DropToolbarCommand(
    TToolbarSettings& settings, const TToolbarDragSource& source, int toolbar, int position)
{
    if (toolbar < 0 || toolbar >= kToolbarCount || toolbar == kDocBarToolbar || source.command == 0)
        return false;
    std::vector<int> list = settings.CommandList(toolbar);
    position = std::clamp(position, 0, int(list.size()));
    if (source.toolbar == toolbar) {
        const int from = source.position;
        // The place must still hold the dragged command; a source that no longer matches the list
        // is refused.
        if (from < 0 || from >= int(list.size()) || list[size_t(from)] != source.command)
            return false;
        // The gaps either side of the command itself leave it where it is.
        if (position == from || position == from + 1)
            return false;
        list.erase(list.begin() + from);
        // Erasing shifts later places down by one. In A B C D, moving B to position 3 leaves A C
        // D, so it goes in at 2 and gives A C B D.
        if (position > from)
            --position;
        list.insert(list.begin() + position, source.command);
        settings.Commands[size_t(toolbar)] = list;
        settings.Modified = true;
        return true;
    }
    // A command stands once on a toolbar; separators and row breaks as often as wanted.
    const bool layoutItem = source.command == cmToolbarSeparator || source.command == cmToolbarRowBreak;
    // Checked before the source is touched, so a refused duplicate does not vanish from the
    // toolbar it came from.
    if (!layoutItem && std::find(list.begin(), list.end(), source.command) != list.end())
        return false;
    // A palette source has toolbar -1 and nothing to remove. The target list copied above stays
    // valid, because the removal changes a different toolbar.
    if (source.toolbar >= 0 && !RemoveToolbarCommand(settings, source))
        return false;
    list.insert(list.begin() + position, source.command);
    settings.Commands[size_t(toolbar)] = list;
    settings.Modified = true;
    return true;
}

bool RemoveToolbarCommand(TToolbarSettings& settings, const TToolbarDragSource& source)
{
    if (source.toolbar < 0 || source.toolbar >= kToolbarCount)
        return false;
    std::vector<int> list = settings.CommandList(source.toolbar);
    // Place and command must both match: separators can occur several times, so the id alone would
    // not tell which one to take.
    if (source.position < 0 || source.position >= int(list.size())
        || list[size_t(source.position)] != source.command)
        return false;
    list.erase(list.begin() + source.position);
    settings.Commands[size_t(source.toolbar)] = list;
    settings.Modified = true;
    return true;
}

} // namespace vel
