/*
 * Builds menu trees from descriptions and searches them. LoadMenu picks the language pack's
 * description or the built-in one, BuildMenuItems turns it into items, and a last pass fills the
 * two shared submenus, which come through LoadMenu in their turn. Items are held by pointer and
 * point back to their parent: references to them stay good while lists grow, but code that moves
 * an item must set its parent anew.
 */
#include "commands/menus/Menu.h"

#include "commands/CommandTexts.h"
#include "commands/menus/MenuText.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/texts/LanguagePack.h"
#include "services/texts/UiTexts.h"
#include "velres/CommandResources.h"

#include <set>

namespace vel {

namespace {

// The pack menus already reported as invalid in this run.
std::set<std::string>& ReportedMenus()
{
    static std::set<std::string> reported;
    return reported;
}

// A name already in the set ends the call, so a menu loaded again and again warns once. The name
// replaces "%s" first, then the line number is formatted in.
void ReportInvalidPackMenu(std::string_view name, int line)
{
    if (!ReportedMenus().insert(std::string(name)).second)
        return;
    std::string text = UiText(ctMenuFileInvalid);
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, std::string(name));
    ShowWarningBox(FormatTextInt(text, line));
}

// Replaces an item's submenu by the items of a built-in menu and gives it its caption.
void GiveNamedSubmenu(TMenuItem& item, int captionText, std::string_view menuName)
{
    item.caption = UiText(captionText);
    item.Clear();
    AppendMenuItems(item, menuName);
}

// Submenus just replaced are not searched again, as LoadMenu has already run this pass on them.
// PASTEOPTIONS and CELLALIGN must therefore not contain either of these two tags in a way that
// leads back to themselves, or loading would never end.
void GiveNamedSubmenus(TMenuItem& parent)
{
    for (const std::unique_ptr<TMenuItem>& item : parent.items) {
        if (item->tag == cmPasteOptions)
            GiveNamedSubmenu(*item, ctPasteOptions, "PASTEOPTIONS");
        else if (item->tag == cmCellAlignmentSubmenu)
            GiveNamedSubmenu(*item, ctCellAlignment, "CELLALIGN");
        else
            GiveNamedSubmenus(*item);
    }
}

} // namespace

TMenuItem& TMenuItem::Add(std::string_view text, int32_t id)
{
    return Insert(items.size(), text, id);
}

// A position past the end appends.
TMenuItem& TMenuItem::Insert(size_t position, std::string_view text, int32_t id)
{
    auto item = std::make_unique<TMenuItem>();
    item->caption = std::string(text);
    item->tag = id;
    item->parent = this;
    TMenuItem& added = *item;
    items.insert(items.begin() + std::ptrdiff_t(std::min(position, items.size())), std::move(item));
    return added;
}

int TMenuItem::IndexInParent() const
{
    if (!parent)
        return -1;
    for (size_t i = 0; i < parent->items.size(); ++i) {
        if (parent->items[i].get() == this)
            return int(i);
    }
    return -1;
}

std::vector<std::string> BuiltInMenuNames()
{
    std::vector<std::string> names;
    for (size_t i = 0; i < res::kMenuCount; ++i)
        names.emplace_back(res::kMenus[i].name);
    return names;
}

std::string_view BuiltInMenuDescription(std::string_view name)
{
    for (size_t i = 0; i < res::kMenuCount; ++i) {
        if (name == res::kMenus[i].name)
            return { reinterpret_cast<const char*>(res::kMenus[i].bytes), res::kMenus[i].size };
    }
    return {};
}

void BuildMenuItems(TMenuItem& parent, std::string_view description)
{
    // levels[d] is the item the entries of depth d go under.
    std::vector<TMenuItem*> levels { &parent };
    for (const TMenuDescriptionItem& d : ReadMenuDescription(description)) {
        // An entry may go at most one level deeper than the one before; a bigger jump ends the
        // build and keeps the items made so far. Depths 0, 1, 1, 0 give an item with two children,
        // then a second top-level item.
        if (size_t(d.depth) >= levels.size())
            break;
        TMenuItem& item = levels[size_t(d.depth)]->Add(d.caption, d.id);
        levels.resize(size_t(d.depth) + 1);
        levels.push_back(&item);
    }
}

bool LoadMenu(TMenu& menu, std::string_view name)
{
    menu.name = std::string(name);
    menu.root.Clear();
    std::string description;
    std::string packText;
    if (ReadLanguagePackFile("Menus/" + std::string(name) + ".txt", packText)) {
        TMenuTranslation translated = TranslateTextMenu(packText);
        if (translated.description)
            description = std::move(*translated.description);
        else
            ReportInvalidPackMenu(name, translated.badLine);
    }
    // Reached without a pack menu, with an invalid one, or with one whose description is empty. If
    // there is no built-in menu either, the menu stays cleared.
    if (description.empty()) {
        const std::string_view builtIn = BuiltInMenuDescription(name);
        if (builtIn.empty())
            return false;
        description.assign(builtIn);
    }
    BuildMenuItems(menu.root, description);
    GiveNamedSubmenus(menu.root);
    return true;
}

void AppendMenuItems(TMenuItem& item, std::string_view name)
{
    // Built aside, so an unknown name leaves the item's existing children untouched.
    TMenu temporary;
    if (!LoadMenu(temporary, name))
        return;
    for (std::unique_ptr<TMenuItem>& child : temporary.root.items) {
        child->parent = &item;
        item.items.push_back(std::move(child));
    }
}

// The root's own tag is not compared. When several items share the tag, the search order decides
// which one is returned.
TMenuItem* FindMenuItemById(TMenuItem& root, int32_t id)
{
    for (size_t i = root.items.size(); i-- > 0;) {
        TMenuItem& item = *root.items[i];
        if (TMenuItem* inside = FindMenuItemById(item, id))
            return inside;
        if (item.tag == id)
            return &item;
    }
    return nullptr;
}

} // namespace vel
