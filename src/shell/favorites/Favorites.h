// The favourites: a folder tree of links to documents that the Favorites menu lists: desktop
// entries (NAME.desktop, Type=Link with the document's file URL), and symbolic links (NAME.lnk) that
// older versions made. Writing a favourite, listing the subfolders and removing favourites whose
// documents are gone; the menu is read again after each change.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vel {

// The favourite's file name for a document: its name with ".desktop"; never a path ("/" and ".."
// cannot occur), never hidden, no control characters, never empty.
std::string FavoriteLinkName(const std::filesystem::path& document);
// The subfolders of the favourites folder, relative, each ending with "/", the folder itself as an
// empty entry first; sorted.
std::vector<std::string> FavoriteSubfolders(const std::filesystem::path& folder);
// Writes the desktop entry for the document into the subfolder (made when missing), replacing no
// file: a favourite for the same document is kept, another one of that name makes the new one
// numbered. A subfolder that leads outside the favourites folder is refused. The favourite's path,
// or empty when nothing was written.
std::filesystem::path WriteFavoriteLink(const std::filesystem::path& folder,
    const std::filesystem::path& document, const std::filesystem::path& subfolder);
// Moves every favourite inside the folder whose local document no longer exists to the desktop's
// trash (by `toTrash`); other files, links to other places and anything outside the folder are left
// alone. The number moved.
int RemoveObsoleteFavorites(
    const std::filesystem::path& folder, const std::function<bool(const std::filesystem::path&)>& toTrash);

} // namespace vel
