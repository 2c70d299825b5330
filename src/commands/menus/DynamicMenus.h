// The menu sections that are lists changing at run time: recent and recently closed documents, the
// favourites (links in the favourites folder tree), the open document windows, and the saved searches
// and batches of the find panel's menu. The owner of a menu calls the fill routine with the position of
// the section's placeholder just before the menu drops down; then the ordinary update runs.
#pragma once

#include "commands/menus/Menu.h"
#include "services/files/FileRoutines.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vel {

class TCommandManager;

// How list items are shortened to the menu's width.
struct TMenuPathFit {
    TTextWidthFn textWidth; // null: paths are not shortened
    int width = 0;
    bool showFullPaths = false;
};

// Recent documents at the position (items tagged -i), then Remove Obsolete and Remove All; the
// "Recently Closed" submenus of the menu get the recently closed documents (tagged -(256 + i)) or a
// disabled "(Empty)". Documents open now leave the recently closed list first.
void AddRecentFilesToMenu(
    TCommandManager& commands, TMenuItem& submenu, size_t position, const TMenuPathFit& fit);
// The favourites as a folder tree: folders first, then links, each level sorted by caption.
void AddFavoritesToMenu(TMenuItem& submenu, size_t position);
// The first nine open documents ("&1 name" ... command 90105 + i, the active one checked), and
// "O&ther..." when more are open.
void AddWindowListToMenu(
    TCommandManager& commands, TMenuItem& submenu, size_t position, const TMenuPathFit& fit);
// The saved searches (in their name order) and the batches of saved searches, inserted before their
// placeholders (the find panel's menu); a click applies the search or runs the batch (FindListClick).
void AddSavedSearchesToMenu(TMenuItem& submenu, size_t position);
void AddBatchesToMenu(TMenuItem& submenu, size_t position);
// Fills every dynamic section the submenu holds (by its placeholders), removing the items an earlier
// fill inserted.
void FillDynamicSections(TCommandManager& commands, TMenuItem& submenu, const TMenuPathFit& fit);

// The click of a list item: opens the document behind it; false when nothing was opened.
bool RecentFileClick(TCommandManager& commands, int32_t tag);
bool FavoriteClick(TCommandManager& commands, int32_t tag);

// The favourites: paths relative to the favourites folder of every link ("NAME.desktop", a desktop
// entry of Type=Link; or, from older versions, "NAME.lnk", a symbolic link to the document) and of
// every empty subfolder (ending with "/"). Re-read when marked changed.
const std::vector<std::filesystem::path>& Favorites();
void MarkFavoritesChanged();
// The document a favourite leads to: a desktop entry's local file (Type=Link, a file URL of an
// absolute path), a symbolic link's target; "" for anything else.
std::filesystem::path ResolveFavoriteLink(const std::filesystem::path& link);
// The favourite's caption: a desktop entry's Name (its file name without ".desktop" when it has
// none), a link's file name without ".lnk".
std::string FavoriteCaption(const std::filesystem::path& link);

} // namespace vel
