// The favourites' commands: Add to Favorites (a favourite for the target document's file, in a
// subfolder the user picks when there are any), the command that writes one favourite with its
// argument, and Organize Favorites. The dialogs are asked through IFavoritesDialogs, which the
// program's windows install.
#pragma once

#include <optional>
#include <string>

namespace vel {

class TCommandManager;

class IFavoritesDialogs {
public:
    virtual ~IFavoritesDialogs() = default;
    // The subfolder for the new favourite (relative, "" for the folder itself); nullopt on Cancel.
    virtual std::optional<std::string> ChooseSubfolder() = 0;
    // The Organize Favorites dialog.
    virtual void OrganizeFavorites() = 0;
};

// Registers Add to Favorites, Add favorite link (with a TAddToFavoritesOptions argument) and Organize
// Favorites. The dialogs must outlive the manager's handlers.
void RegisterFavoriteHandlers(TCommandManager& commands, IFavoritesDialogs& dialogs);

} // namespace vel
