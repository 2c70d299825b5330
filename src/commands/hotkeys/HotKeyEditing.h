// What the hot-key dialogs do to the hot-key manager, without their windows: the categories and the
// items they list, who owns a key, assigning, removing and restoring keys with the program's rules
// (reserved keys, the chord limit of Show Next Misspelling), the list of every assigned key and the
// list of free keys. The dialogs only show these results and ask the user the questions.
#pragma once

#include "commands/hotkeys/HotKeyManager.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vel {

// Category numbers besides the command groups 0-30.
inline constexpr int kAllCommandsCategory = 32;
inline constexpr int kFontsCategory = -1;
inline constexpr int kFontSizesCategory = -2;
inline constexpr int kFontColorsCategory = -3;
inline constexpr int kHighlightColorsCategory = -4;
// The complex list of a complex category (-1..-4 -> 0..3).
constexpr int ComplexListOfCategory(int category)
{
    return -category - 1;
}

struct THotKeyCategory {
    std::string name;
    int group = 0; // 0-30, kAllCommandsCategory, or -1..-4
};
// Groups 0-6 and 10-30 by name, All Commands, then Fonts, Font Sizes, Font Colors, Highlight Colors.
std::vector<THotKeyCategory> HotKeyCategories();

// One row of a category: a command, or a value of a complex list.
struct THotKeyItem {
    std::string name; // what the row shows
    int command = 0; // the command id, 0 for a value
    int list = -1; // the complex list of a value
    std::string value; // the value as the complex list stores it
    int32_t color = 0; // colour rows: the colour
    bool IsCommand() const { return command > 0; }
};
// The rows of a category: its group's commands (All Commands: groups 0-30, once each, by name,
// without the commands that take an argument), or the fonts, sizes and colours.
std::vector<THotKeyItem> CategoryItems(int category);

// Who holds a key now.
struct THotKeyOwner {
    enum TKind { None, Command, Complex, Symbol, Palette } kind = None;
    int command = 0;
    int list = -1;
    int line = -1; // the complex or symbol line
    int paletteEntry = -1;
    std::string name; // the owner's name as the reassignment question says it
};
THotKeyOwner FindHotKeyOwner(THotKeyManager& manager, THotKey key);
// Takes the key from its owner (the command loses it, the complex or symbol line goes).
void TakeHotKey(THotKeyManager& manager, const THotKeyOwner& owner, THotKey key);

// The name of an item as the dialogs say it: the command's name, or "Font (%s)" and its kin.
std::string HotKeyItemCaption(const THotKeyItem& item);
// The current and the built-in keys of an item (a value has no built-in keys).
std::vector<THotKey> ItemHotKeys(THotKeyManager& manager, const THotKeyItem& item);
std::vector<THotKey> ItemDefaultKeys(THotKeyManager& manager, const THotKeyItem& item);

// Why a key cannot be assigned to an item, or nothing.
enum class TAssignRefusal { None, ChordForGlobalCommand, Reserved };
TAssignRefusal AssignRefusal(const THotKeyItem& item, THotKey key);
// The refusal's message.
std::string AssignRefusalText(TAssignRefusal refusal, const THotKeyItem& item, THotKey key);
// "The "%s" hot key is already assigned to the "%s" command.\rWould you like to reassign ..."
std::string ReassignQuestion(THotKey key, const std::string& ownerName, const std::string& newName);

// Binds the key to the item (a value's previous line goes first). The key must be free.
void AssignHotKey(THotKeyManager& manager, const THotKeyItem& item, THotKey key);
// Removes one key of a command, or a value's line.
void RemoveItemHotKey(THotKeyManager& manager, const THotKeyItem& item, THotKey key);
// The built-in keys again: taken back from commands that hold them now; a value loses its line.
void RestoreOriginalHotKeys(THotKeyManager& manager, const THotKeyItem& item);
// Drops every change of the user: no overrides, empty complex lists.
void RestoreAllHotKeys(THotKeyManager& manager);

// The state the Hot Keys dialog restores on Cancel: overrides, complex lists and the symbol keys a
// reassignment may have taken.
struct THotKeySnapshot {
    std::vector<uint8_t> overrides;
    std::array<std::vector<std::string>, 4> complex;
    std::vector<std::string> symbols;
};
THotKeySnapshot TakeHotKeySnapshot(THotKeyManager& manager);
void RestoreHotKeySnapshot(THotKeyManager& manager, const THotKeySnapshot& snapshot);

// One row of the Assigned Hot Keys list.
struct TAssignedHotKey {
    std::string keyText;
    std::string name;
    bool userAssigned = false;
    bool operator<(const TAssignedHotKey& other) const;
};
std::vector<TAssignedHotKey> AssignedHotKeys(THotKeyManager& manager);
// The list as text for the clipboard: key, a tab, the name, one row per line.
std::string AssignedHotKeysText(const std::vector<TAssignedHotKey>& rows);

// Every candidate key nobody holds, in the order the Choose Hot Key list shows them.
std::vector<THotKey> FreeHotKeys(THotKeyManager& manager, bool withChords);

} // namespace vel
