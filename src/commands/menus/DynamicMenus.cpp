/*
 * Fills the run-time lists of a menu and carries out the clicks on recent documents and
 * favourites. FillDynamicSections finds the sections by their placeholder items, strips what an
 * earlier fill left and has each list put in again. A list item holds no path, just a click kind
 * and a tag encoding an index, which RecentFileClick and FavoriteClick turn back into a path; the
 * lists must therefore keep their order between fill and click. Favourites come from a cache
 * shared by fill and click, read again after MarkFavoritesChanged.
 */
#include "commands/menus/DynamicMenus.h"

#include "commands/CommandTexts.h"
#include "commands/manager/CommandManager.h"
#include "commands/menus/MenuUpdate.h"
#include "document/doc/Doc.h"
#include "find/SavedSearches.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/events/ProgramEvents.h"
#include "services/folders/FolderTree.h"
#include "services/links/DesktopLinks.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/FileLists.h"
#include "services/texts/UiTexts.h"

#include <algorithm>
#include <map>

namespace vel {

namespace {

// The program event of opening a document.
constexpr int kOpeningDocumentEvent = 2020;
// Recent and recently closed documents share one click kind, so the tag tells them apart: -3 is
// recent document 3, -258 is recently closed document 2. This holds as long as recent indexes stay
// below 256.
constexpr int32_t kClosedTagBase = 256;
// Favourites are desktop entries; older ones are symbolic links named NAME.lnk.
constexpr std::string_view kEntrySuffix = ".desktop";
constexpr std::string_view kLinkSuffix = ".lnk";

// The size checks turn away a name that is nothing but the suffix, which could leave an empty
// caption.
bool IsFavoriteFile(const fs::path& path)
{
    const std::string name = path.filename().string();
    return (name.ends_with(kEntrySuffix) && name.size() > kEntrySuffix.size())
        || (name.ends_with(kLinkSuffix) && name.size() > kLinkSuffix.size());
}

// Paths relative to the favourites folder, in the order they were found. A favourite's tag is its
// position here, so entries must not move while a menu built from them is in use.
std::vector<fs::path> gFavorites;
bool gFavoritesChanged = true;

// Escaping comes last, so that shortening measures and cuts the plain path and not its escaped
// form.
std::string Caption(const fs::path& path, bool full, const TMenuPathFit& fit)
{
    if (!fit.textWidth)
        return EscapeAmpersands(full ? path.string() : path.filename().string());
    return EscapeAmpersands(ShortenPathToWidth(path, fit.textWidth, fit.width, full, fit.showFullPaths));
}

// Items a fill inserted: list items and the placeholders that end a section. The spelling menu's
// suggestions are put in by its owner and stay.
bool IsListItem(const TMenuItem& item)
{
    return item.click == TMenuClick::RecentFile || item.click == TMenuClick::Favorite
        || item.click == TMenuClick::SavedSearch || item.click == TMenuClick::BatchFindReplace;
}

// The click kind is compared too, because the tags of list items mean something else: the first
// recent document has tag 0 and a favourites folder tag 1. When nothing matches the result is
// items.size(), which callers test for.
size_t IndexOfTag(const TMenuItem& submenu, int32_t tag)
{
    for (size_t i = 0; i < submenu.items.size(); ++i) {
        if (submenu.items[i]->tag == tag && submenu.items[i]->click == TMenuClick::Command)
            return i;
    }
    return submenu.items.size();
}

// Removes what an earlier fill put between a section's start placeholder and its end placeholder.
void RemoveSection(TMenuItem& submenu, int32_t startTag, int32_t endTag)
{
    // The start placeholder stays for the next fill; the end one goes, because the fill adds it
    // anew. With the start at 2 and the end at 7, items 3 to 7 are erased. Without an end
    // placeholder nothing is cut, as after a fill that found no favourites.
    const size_t start = IndexOfTag(submenu, startTag);
    const size_t end = IndexOfTag(submenu, endTag);
    if (start >= submenu.items.size() || end >= submenu.items.size() || end < start)
        return;
    submenu.items.erase(
        submenu.items.begin() + std::ptrdiff_t(start) + 1, submenu.items.begin() + std::ptrdiff_t(end) + 1);
}

bool IsOpen(TCommandManager& commands, const fs::path& path)
{
    for (TDoc* doc : commands.Host().OpenDocs()) {
        if (doc->GetFileName() == path)
            return true;
    }
    return false;
}

// One entry of the favourites tree, which is sorted before menu items are made from it: a folder
// with children, a link with its tag, or the marker inside an empty folder. Captions are stored
// already escaped.
struct TTreeNode {
    std::string caption;
    int32_t tag = 0;
    bool folder = false;
    bool empty = false; // an empty folder entry
    bool openable = true; // a link that leads to a local file
    std::vector<std::unique_ptr<TTreeNode>> children;
};

// Finds the subfolder or adds it, so that links sharing a folder land in one node. The name must
// be escaped like the stored captions, and case counts. The reference survives later additions,
// since nodes are held by pointer.
TTreeNode& FolderNode(TTreeNode& parent, const std::string& name)
{
    for (const auto& child : parent.children) {
        if (child->folder && child->caption == name)
            return *child;
    }
    auto node = std::make_unique<TTreeNode>();
    node->caption = name;
    node->folder = true;
    parent.children.push_back(std::move(node));
    return *parent.children.back();
}

// Bytes outside A to Z stay as they are, which keeps multi-byte UTF-8 characters whole; accented
// capitals are not folded.
std::string LowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

// Folders before links, then by caption ignoring case; neighbours are exchanged, so equal ones keep
// their order.
void SortTree(TTreeNode& node)
{
    auto before = [](const TTreeNode& a, const TTreeNode& b) {
        if (a.folder != b.folder)
            return a.folder;
        return LowerAscii(a.caption) < LowerAscii(b.caption);
    };
    std::stable_sort(node.children.begin(), node.children.end(),
        [&before](const auto& a, const auto& b) { return before(*a, *b); });
    for (const auto& child : node.children)
        SortTree(*child);
}

void AddTreeItems(TMenuItem& into, const TTreeNode& node)
{
    for (const auto& child : node.children) {
        if (child->empty) {
            into.Add(UiText(ctEmptyList), 0).enabled = false;
            continue;
        }
        // A folder gets tag 1, which FavoriteClick refuses, because the tags of links run from 0
        // downwards.
        TMenuItem& item = into.Add(child->caption, child->folder ? 1 : child->tag);
        item.click = TMenuClick::Favorite;
        if (child->folder)
            AddTreeItems(item, *child);
        else
            item.enabled = child->openable;
    }
}

} // namespace

void AddRecentFilesToMenu(
    TCommandManager& commands, TMenuItem& submenu, size_t position, const TMenuPathFit& fit)
{
    TFileLists& lists = FileLists();
    // The count includes the path itself, hence more than one. With /a/plan.txt and /b/plan.txt in
    // the list both ask for the full path, while a lone /a/notes.txt is shown by its file name.
    auto fullPathNeeded = [](const std::vector<fs::path>& entries, const fs::path& path) {
        return std::count_if(entries.begin(), entries.end(), [&path](const fs::path& p) {
            return p.filename() == path.filename();
        }) > 1;
    };
    if (!lists.recentDocs.entries.empty()) {
        size_t at = position;
        submenu.Insert(at++, "-", 0);
        const std::vector<fs::path>& recent = lists.recentDocs.entries;
        for (size_t i = 0; i < recent.size(); ++i) {
            TMenuItem& item = submenu.Insert(
                at++, Caption(recent[i], fullPathNeeded(recent, recent[i]), fit), -int32_t(i));
            // Without this the tag would be run as a command id, since Command is the default
            // click.
            item.click = TMenuClick::RecentFile;
        }
        submenu.Insert(at++, "-", 0);
        submenu.Insert(at++, UiText(ctRemoveObsolete), cmRemoveObsoleteRecent);
        submenu.Insert(at++, UiText(ctRemoveAll), cmRemoveAllRecent);
        submenu.Insert(at++, "-", 0);
        submenu.Insert(at, "?", cmRecentEnd);
        RemoveStraySeparators(submenu);
    }
    // The shared list itself is trimmed, before the tags below are numbered, so that
    // RecentFileClick later counts through the same entries.
    std::erase_if(
        lists.recentlyClosed.entries, [&commands](const fs::path& p) { return IsOpen(commands, p); });
    for (const std::unique_ptr<TMenuItem>& item : submenu.items) {
        if (item->tag != cmRecentlyClosed || item->click != TMenuClick::Command)
            continue;
        // FillDynamicSections removes list items from the top level only, so this nested submenu
        // has to be emptied here on each fill.
        item->Clear();
        const std::vector<fs::path>& closed = lists.recentlyClosed.entries;
        if (closed.empty()) {
            item->Add(UiText(ctEmptyList), 0).enabled = false;
            continue;
        }
        for (size_t i = 0; i < closed.size(); ++i) {
            TMenuItem& entry = item->Add(
                Caption(closed[i], fullPathNeeded(closed, closed[i]), fit), -(kClosedTagBase + int32_t(i)));
            entry.click = TMenuClick::RecentFile;
        }
    }
}

const std::vector<fs::path>& Favorites()
{
    // The flag drops before the folder is read, so a missing folder is also remembered, as an
    // empty list, until the favourites are marked changed.
    if (gFavoritesChanged) {
        gFavoritesChanged = false;
        gFavorites.clear();
        const fs::path folder = GetConfigMan().favoritesFolder;
        std::vector<fs::path> found;
        std::error_code ec;
        if (!folder.empty() && fs::is_directory(folder, ec))
            ListFilesRecursive(folder, "", found, lfEmptySubfolders);
        for (const fs::path& path : found) {
            const std::string text = path.string();
            const bool emptyFolder = !text.empty() && text.back() == '/';
            if (!emptyFolder && !IsFavoriteFile(path))
                continue;
            // A trailing slash lost in making the path relative is put back, because
            // AddFavoritesToMenu knows an empty folder by it.
            fs::path relative = path.lexically_relative(folder);
            if (emptyFolder)
                relative = fs::path(relative.string() + (relative.string().ends_with('/') ? "" : "/"));
            gFavorites.push_back(relative);
        }
    }
    return gFavorites;
}

void MarkFavoritesChanged()
{
    gFavoritesChanged = true;
}

std::string FavoriteCaption(const fs::path& link)
{
    const std::string name = link.filename().string();
    if (name.ends_with(kEntrySuffix)) {
        const TDesktopLink entry = ReadDesktopLink(link);
        if (!entry.name.empty())
            return entry.name;
        return name.substr(0, name.size() - kEntrySuffix.size());
    }
    return name.ends_with(kLinkSuffix) ? name.substr(0, name.size() - kLinkSuffix.size()) : name;
}

fs::path ResolveFavoriteLink(const fs::path& link)
{
    std::error_code ec;
    if (link.filename().string().ends_with(kEntrySuffix)) {
        // Only a desktop entry of its own counts: one linked in from elsewhere is not followed.
        if (!fs::is_regular_file(fs::symlink_status(link, ec)))
            return {};
        return ReadDesktopLink(link).target;
    }
    if (!fs::is_symlink(link, ec))
        return {};
    fs::path target = fs::read_symlink(link, ec);
    if (ec)
        return {};
    // A relative target counts from the link's own folder: /fav/work/plan.lnk pointing to
    // ../docs/plan.txt gives /fav/docs/plan.txt. Only one link is read, and the target's existence
    // is not checked here.
    return target.is_absolute() ? target : (link.parent_path() / target).lexically_normal();
}

void AddFavoritesToMenu(TMenuItem& submenu, size_t position)
{
    const std::vector<fs::path>& favorites = Favorites();
    if (favorites.empty())
        return;
    TTreeNode root;
    for (size_t i = 0; i < favorites.size(); ++i) {
        const std::string text = favorites[i].string();
        const bool emptyFolder = text.ends_with('/');
        const fs::path relative(emptyFolder ? text.substr(0, text.size() - 1) : text);
        TTreeNode* parent = &root;
        // An empty folder's own name belongs to the chain: "a/b/" makes folders a and b with the
        // marker inside b, while "a/x.desktop" makes folder a with the link in it.
        const fs::path folders = emptyFolder ? relative : relative.parent_path();
        for (const fs::path& part : folders)
            parent = &FolderNode(*parent, EscapeAmpersands(part.string()));
        auto leaf = std::make_unique<TTreeNode>();
        if (emptyFolder) {
            leaf->empty = true;
        } else {
            const fs::path file = GetConfigMan().favoritesFolder / relative;
            leaf->caption = EscapeAmpersands(FavoriteCaption(file));
            // A link that resolves to nothing is still listed, but disabled.
            leaf->openable = !ResolveFavoriteLink(file).empty();
            // The index is taken before sorting, so it matches the order of Favorites() wherever
            // the item ends up in the menu.
            leaf->tag = -int32_t(i);
        }
        parent->children.push_back(std::move(leaf));
    }
    SortTree(root);
    TMenuItem built;
    built.Add("-", 0);
    AddTreeItems(built, root);
    built.Add("?", cmFavoritesEnd);
    size_t at = std::min(position, submenu.items.size());
    for (std::unique_ptr<TMenuItem>& item : built.items) {
        // These items go in without Insert, so the parent is set by hand; it would otherwise point
        // at `built`, which ends with this call. Deeper items keep their parents, which move by
        // pointer.
        item->parent = &submenu;
        submenu.items.insert(submenu.items.begin() + std::ptrdiff_t(at++), std::move(item));
    }
    RemoveStraySeparators(submenu);
}

void AddWindowListToMenu(
    TCommandManager& commands, TMenuItem& submenu, size_t position, const TMenuPathFit& fit)
{
    const std::vector<TDoc*> docs = commands.Host().OpenDocs();
    if (docs.empty())
        return;
    TDoc* active = commands.Host().ActiveDoc();
    size_t at = position;
    submenu.Insert(at++, "-", 0);
    bool activeListed = false;
    for (size_t i = 0; i < docs.size() && i < 9; ++i) {
        std::string caption = commands.Host().WindowCaption(*docs[i]);
        if (fit.textWidth)
            caption
                = ShortenPathToWidth(fs::path(caption), fit.textWidth, fit.width, true, fit.showFullPaths);
        // The third window gets "&3" and the id cmActivateDocument1 + 2. The click kind stays
        // Command, so IsListItem does not recognise these items.
        TMenuItem& item = submenu.Insert(at++, "&" + std::to_string(i + 1) + " " + EscapeAmpersands(caption),
            cmActivateDocument1 + int32_t(i));
        item.checked = docs[i] == active;
        activeListed = activeListed || item.checked;
    }
    if (docs.size() > 9) {
        TMenuItem& other = submenu.Insert(at++, UiText(ctOtherWindows), cmActivateDocument);
        // With twelve documents open and the eleventh active, none of the nine items is checked,
        // so the mark goes here.
        other.checked = !activeListed && active;
    }
    submenu.Insert(at++, "-", 0);
    submenu.Insert(at, "?", cmWindowListEnd);
    RemoveStraySeparators(submenu);
}

void FillDynamicSections(TCommandManager& commands, TMenuItem& submenu, const TMenuPathFit& fit)
{
    // An earlier fill's items go first; the window list's items carry command ids, so its section is
    // cut between its placeholders.
    RemoveSection(submenu, cmRecentStart, cmRecentEnd);
    RemoveSection(submenu, cmFavoritesStart, cmFavoritesEnd);
    RemoveSection(submenu, cmWindowListStart, cmWindowListEnd);
    std::erase_if(submenu.items, [](const std::unique_ptr<TMenuItem>& item) { return IsListItem(*item); });
    // Each placeholder is looked up afresh, because the fill before may have shifted it. The first
    // three lists go in after their placeholder, saved searches and batches in front of theirs.
    if (const size_t at = IndexOfTag(submenu, cmRecentStart); at < submenu.items.size())
        AddRecentFilesToMenu(commands, submenu, at + 1, fit);
    if (const size_t at = IndexOfTag(submenu, cmFavoritesStart); at < submenu.items.size())
        AddFavoritesToMenu(submenu, at + 1);
    if (const size_t at = IndexOfTag(submenu, cmWindowListStart); at < submenu.items.size())
        AddWindowListToMenu(commands, submenu, at + 1, fit);
    if (const size_t at = IndexOfTag(submenu, cmSavedSearchesStart); at < submenu.items.size())
        AddSavedSearchesToMenu(submenu, at);
    if (const size_t at = IndexOfTag(submenu, cmBatchListStart); at < submenu.items.size())
        AddBatchesToMenu(submenu, at);
}

// Inserting at position + i keeps the list's order and pushes the placeholder down. Tags start at
// -1, so the third search is tagged -3.
void AddSavedSearchesToMenu(TMenuItem& submenu, size_t position)
{
    const std::vector<TSavedSearch>& searches = SavedSearches();
    for (size_t i = 0; i < searches.size(); ++i) {
        TMenuItem& item
            = submenu.Insert(position + i, EscapeAmpersands(Utf16ToUtf8(searches[i].Name)), -int32_t(i) - 1);
        item.click = TMenuClick::SavedSearch;
    }
}

// Numbered like the saved searches, from -1; the click kind alone tells the two lists apart.
void AddBatchesToMenu(TMenuItem& submenu, size_t position)
{
    const std::vector<std::u16string>& batches = GetConfigMan().General().bfr;
    for (size_t i = 0; i < batches.size(); ++i) {
        TMenuItem& item = submenu.Insert(
            position + i, EscapeAmpersands(Utf16ToUtf8(ParseBatch(batches[i]).Name)), -int32_t(i) - 1);
        item.click = TMenuClick::BatchFindReplace;
    }
}

bool RecentFileClick(TCommandManager& commands, int32_t tag)
{
    const int32_t index = -tag;
    const std::vector<fs::path>& list
        = index >= kClosedTagBase ? FileLists().recentlyClosed.entries : FileLists().recentDocs.entries;
    const size_t i = size_t(index >= kClosedTagBase ? index - kClosedTagBase : index);
    // A positive tag gives a negative index, and a list that shrank since the fill can leave the
    // index past its end; both open nothing.
    if (index < 0 || i >= list.size())
        return false;
    // Copied because `list` refers to the live list, which may change while the document opens.
    const fs::path path = list[i];
    if (!commands.Host().OpenDocument(path))
        return false;
    PlayEventSound(kOpeningDocumentEvent);
    return true;
}

bool FavoriteClick(TCommandManager& commands, int32_t tag)
{
    const std::vector<fs::path>& favorites = Favorites();
    const size_t i = size_t(-tag);
    if (tag > 0 || i >= favorites.size())
        return false;
    // The link is resolved again at the click, so one edited since the fill leads to its present
    // target.
    const fs::path target = ResolveFavoriteLink(GetConfigMan().favoritesFolder / favorites[i]);
    if (target.empty() || !commands.Host().OpenDocument(target))
        return false;
    PlayEventSound(kOpeningDocumentEvent);
    return true;
}

} // namespace vel
