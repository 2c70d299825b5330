/*
 * Connects the favorites commands to their handlers; adding takes two stages, where the
 * interactive handler checks that the target document has a file and settles the subfolder, then
 * passes both to a second command that writes the link without asking.
 */
#include "shell/favorites/FavoriteCommands.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/ProgramTrace.h"
#include "shell/favorites/Favorites.h"

#include <filesystem>

namespace vel {

namespace fs = std::filesystem;

void RegisterFavoriteHandlers(TCommandManager& commands, IFavoritesDialogs& dialogs)
{
    const TRegistrarScope scope(commands, TRegistrar::Favorites);
    TCommandManager* manager = &commands;
    IFavoritesDialogs* ask = &dialogs;
    commands.RegisterArgHandler<cmAddFavoriteLink>([](int, const TAddToFavoritesOptions& options) {
        const fs::path link
            = WriteFavoriteLink(GetConfigMan().favoritesFolder, options.document, options.subfolder);
        Trace(link.empty() ? "favorites: no link for " + options.document.string()
                           : "favorites: added " + link.string());
    });
    commands.RegisterHandler(cmAddToFavorites, [manager, ask](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        std::error_code ec;
        // With the error code overload a failed lookup counts as a missing file instead of
        // throwing.
        if (doc->FileName.empty() || !fs::exists(doc->FileName, ec)) {
            ShowInfoBox("Save the document first: a favorite links to a document's file.");
            return;
        }
        std::string subfolder;
        // The list always holds the favorites folder itself as an empty entry, so only a size
        // above 1 leaves something to choose; otherwise the subfolder stays empty and the link
        // goes directly into that folder.
        if (FavoriteSubfolders(GetConfigMan().favoritesFolder).size() > 1) {
            const std::optional<std::string> chosen = ask->ChooseSubfolder();
            if (!chosen)
                return;
            subfolder = *chosen;
        }
        RunCommandWithArg<cmAddFavoriteLink>(TAddToFavoritesOptions { doc->FileName, subfolder });
    });
    commands.RegisterHandler(cmOrganizeFavorites, [ask](int) { ask->OrganizeFavorites(); });
}

} // namespace vel
