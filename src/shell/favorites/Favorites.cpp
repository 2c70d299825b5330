#include "shell/favorites/Favorites.h"

#include "commands/menus/DynamicMenus.h"
#include "platform/Files.h"
#include "services/links/DesktopLinks.h"
#include "shell/mainwin/ShellFlags.h"

#include <algorithm>

namespace vel {

namespace fs = std::filesystem;

namespace {

// New favourites are desktop entries; older versions made symbolic links named NAME.lnk.
constexpr std::string_view kEntryExtension = ".desktop";
constexpr std::string_view kOldLinkExtension = ".lnk";
// Room for " (999)" and the extension within the 255 bytes of a file name.
constexpr size_t kMaxNameBytes = 200;

// The document's name made safe as one file name: no "/", no control characters, no "..", not
// hidden, not too long; never empty.
std::string SafeFavoriteName(const fs::path& document)
{
    std::string name = document.filename().string();
    for (char& c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '_';
    for (size_t at; (at = name.find("..")) != std::string::npos;)
        name.replace(at, 2, "_");
    if (!name.empty() && name.front() == '.')
        name.front() = '_';
    if (name.size() > kMaxNameBytes) {
        size_t cut = kMaxNameBytes;
        // Not inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return name.empty() ? std::string("Document") : name;
}

// Whether the favourite file already leads to the document.
bool LeadsTo(const fs::path& favorite, const fs::path& document)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(favorite, ec);
    if (fs::is_symlink(status))
        return fs::read_symlink(favorite, ec) == document;
    return fs::is_regular_file(status) && ReadDesktopLink(favorite).target == document;
}

bool IsFavoriteFile(const fs::path& path)
{
    return path.extension() == kEntryExtension || path.extension() == kOldLinkExtension;
}

bool IsInside(const fs::path& folder, const fs::path& path)
{
    const fs::path relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

void FavoritesChanged()
{
    EditRunFlags() |= erfFavoritesReread;
    MarkFavoritesChanged();
}

} // namespace

std::string FavoriteLinkName(const fs::path& document)
{
    return SafeFavoriteName(document) + std::string(kEntryExtension);
}

std::vector<std::string> FavoriteSubfolders(const fs::path& folder)
{
    std::vector<std::string> list { std::string() };
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            list.push_back(it->path().lexically_relative(folder).string() + "/");
    }
    std::sort(list.begin(), list.end());
    return list;
}

fs::path WriteFavoriteLink(const fs::path& folder, const fs::path& document, const fs::path& subfolder)
{
    if (folder.empty() || document.empty())
        return {};
    const fs::path target = (folder / subfolder).lexically_normal();
    if (target != folder.lexically_normal() && !IsInside(folder, target))
        return {};
    std::error_code ec;
    fs::create_directories(target, ec);
    const fs::path source = fs::absolute(document, ec).lexically_normal();
    const std::string base = SafeFavoriteName(document);
    // A favourite of an older version for the same document is kept as it is.
    if (LeadsTo(target / (base + std::string(kOldLinkExtension)), source))
        return target / (base + std::string(kOldLinkExtension));
    fs::path link = target / (base + std::string(kEntryExtension));
    // A favourite of that name for another document keeps its place; the new one gets a numbered name.
    for (int n = 2; fs::exists(fs::symlink_status(link, ec)); ++n) {
        if (LeadsTo(link, source))
            return link;
        if (n > 999)
            return {};
        link = target / (base + " (" + std::to_string(n) + ")" + std::string(kEntryExtension));
    }
    if (!WriteFileAtomic(link, DesktopLinkText(source, document.filename().string()), ec))
        return {};
    FavoritesChanged();
    return link;
}

int RemoveObsoleteFavorites(const fs::path& folder, const std::function<bool(const fs::path&)>& toTrash)
{
    std::vector<fs::path> dangling;
    std::error_code ec;
    // The walk does not follow linked folders: only what lies inside the favourites folder counts.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        if (!IsFavoriteFile(it->path()) || !IsInside(folder, it->path()))
            continue;
        if (it->path().extension() == kOldLinkExtension) {
            if (it->is_symlink(entryError) && !fs::exists(it->path(), entryError) && !entryError)
                dangling.push_back(it->path());
            continue;
        }
        // A desktop entry of a local file that is gone; links to anything else are the user's.
        if (!it->is_symlink(entryError) && it->is_regular_file(entryError)) {
            const fs::path document = ReadDesktopLink(it->path()).target;
            if (!document.empty() && !fs::exists(document, entryError) && !entryError)
                dangling.push_back(it->path());
        }
    }
    int moved = 0;
    for (const fs::path& link : dangling)
        moved += toTrash(link) ? 1 : 0;
    FavoritesChanged();
    return moved;
}

} // namespace vel
