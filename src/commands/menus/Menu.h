// Menus as the program keeps them, without any window: a tree of items, each with its caption, its
// tag (a command id, or a negative index for the items of a dynamic list) and its state. Menus are
// built from their descriptions (MenuText.h), brought up to date before they drop down
// (MenuUpdate.h) and shown by the window layer, which mirrors the tree into its own menus.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// What a click on an item does.
enum class TMenuClick : uint8_t {
    Command, // runs the tag as a command id (items with tag 0 do nothing)
    RecentFile, // opens recent document -tag, or recently closed document -tag - 256
    Favorite, // opens favourite -tag
    Suggestion, // puts spelling suggestion -tag - 1 in place of the misspelt word
    AutocorrectSuggestion, // the same, and teaches AutoCorrect the pair word to suggestion
    SpellingLanguage, // gives the misspelt word the language -tag
    Language, // gives the selection the language -tag
    UserDictionary, // adds the word to user dictionary -tag - 1 (parent 816) or edits it (817)
    ClipHistory, // pastes clipboard-history entry -tag - 1
    SavedSearch, // applies saved search -tag - 1 to the find session
    BatchFindReplace, // runs batch find and replace -tag - 1
};

struct TMenuItem {
    std::string caption;
    int32_t tag = 0;
    TMenuClick click = TMenuClick::Command;
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    bool isDefault = false; // drawn in bold
    bool newColumn = false; // starts a new column of the menu
    TMenuItem* parent = nullptr;
    std::vector<std::unique_ptr<TMenuItem>> items;

    bool IsSeparator() const { return caption == "-"; }
    TMenuItem& Add(std::string_view caption, int32_t tag);
    TMenuItem& Insert(size_t position, std::string_view caption, int32_t tag);
    // The item's index among its parent's items, or -1.
    int IndexInParent() const;
    void Clear() { items.clear(); }
};

// A whole menu: the main-menu bar or a pop-up menu.
struct TMenu {
    std::string name;
    bool isMainMenu = false;
    TMenuItem root;
    // The main menu's access keys are made unique once per run.
    bool accessKeysFixed = false;
};

// Fills the menu from the description of that name: the language pack's "Menus/NAME.txt" when it has
// a valid one, else the built-in menu. An invalid pack menu is reported once per run and the
// built-in one is used. The items 3370 (Paste Options) and 16119 (Cell Alignment) get the items of
// the menus PASTEOPTIONS and CELLALIGN as their submenus, whatever the description put under them.
// False when there is no menu of that name.
bool LoadMenu(TMenu& menu, std::string_view name);
// The names of the built-in menus.
std::vector<std::string> BuiltInMenuNames();
// The description of a built-in menu ("" when there is none).
std::string_view BuiltInMenuDescription(std::string_view name);
// Builds a description into an item's submenu (after its existing items).
void BuildMenuItems(TMenuItem& parent, std::string_view description);
// Builds the named menu and moves its top-level items under the item, in order.
void AppendMenuItems(TMenuItem& item, std::string_view name);
// The item with that tag, depth first; within a level from the last item to the first, each item's
// submenu before the item itself. Null when none.
TMenuItem* FindMenuItemById(TMenuItem& root, int32_t id);

} // namespace vel
