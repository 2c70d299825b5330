/*
 * Does the work behind choosing hot keys: it lists what can have a key, finds who owns a key, and
 * assigns, removes and restores keys. The state lives in THotKeyManager: command overrides, four
 * complex lists (font, size, font colour, highlight) with lines of "value, tab, key", and symbol
 * lines of "font, tab, code, tab, key". AssignHotKey does not look for an earlier owner itself, so
 * a caller first asks AssignRefusal and FindHotKeyOwner, and frees the key with TakeHotKey. An
 * owner's line number is only good until those lists change.
 */
#include "commands/hotkeys/HotKeyEditing.h"

#include "commands/hotkeys/HotKeyText.h"
#include "commands/manager/CommandManager.h"
#include "commands/names/CommandGroups.h"
#include "commands/toolbars/ToolbarTables.h"
#include "document/colors/ColorManager.h"
#include "document/fonts/FontManager.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>
#include <tuple>

namespace vel {

namespace {

// The automatic colour of font colours and the "no colour" of highlights.
constexpr int32_t kAutoColorValue = int32_t(0xFF000000u);
// CategoryItems leaves out commands from this id up. AssignedHotKeys does not apply the limit, so
// a key on such a command can still appear there.
constexpr int kFirstArgumentCommand = 200000;

// The sizes the font-size box and the Grow/Shrink commands step through, in points.
constexpr double kPredefinedSizes[] = { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 };

// Empty parts are kept, so a line with n tabs gives n + 1 parts and an empty line gives one.
// Callers use the count to reject malformed lines. The parts are views into the line and must not
// be used after it is changed or erased.
std::vector<std::string_view> SplitTabs(std::string_view line)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        parts.push_back(
            line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return parts;
        start = tab + 1;
    }
}

// The whole text has to be a decimal number: "-5" is read, while "", " 5", "12x" and a value too
// large for 64 bits give nullopt.
std::optional<int64_t> HotKeyEditingToNumber(std::string_view text)
{
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Fills the "%s" marks from left to right. The search goes on behind each inserted text, so a font
// or command name that itself contains "%s" is not filled in again. Surplus arguments are dropped
// and surplus marks stay.
std::string Replace(std::string text, std::initializer_list<std::string_view> args)
{
    size_t at = 0;
    for (const std::string_view arg : args) {
        at = text.find("%s", at);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, arg);
        at += arg.size();
    }
    return text;
}

// "12", "10.5", "10.25": up to two decimals, no trailing zeros.
std::string SizeText(double points)
{
    // Two decimals are always printed, so the zeros stripped here come after the point: "10.00"
    // becomes "10." and then "10", and "10.50" becomes "10.5".
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", points);
    std::string text = buf;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

std::string ColorName(int list, int32_t color)
{
    if (color == kAutoColorValue)
        return list == clFontColor ? "Auto" : "(None)";
    if (const TColorManager* colors = ColorManager())
        return colors->GetColorName(TColor(color));
    // Without a colour manager the name is built from the bytes, red lowest: 0x00FF8000 gives
    // "RGB(0,128,255)".
    char buf[32];
    const uint32_t c = uint32_t(color);
    std::snprintf(buf, sizeof buf, "RGB(%u,%u,%u)", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return buf;
}

std::string CommandName(int id)
{
    TCommandManager* commands = GetCommandManager();
    return commands ? commands->GetCommandName(id) : std::to_string(id);
}

// The item a complex line stands for, for its name.
THotKeyItem ComplexItem(int list, std::string_view value)
{
    // The value is kept exactly as text, because it is what stored lines are compared with; the
    // name is for display only. A colour value that is not a number is treated as colour 0.
    THotKeyItem item;
    item.list = list;
    item.value = std::string(value);
    if (list == clFontColor || list == clHighlight) {
        item.color = int32_t(HotKeyEditingToNumber(value).value_or(0));
        item.name = ColorName(list, item.color);
    } else {
        item.name = std::string(value);
    }
    return item;
}

std::string SymbolName(std::string_view font, int64_t code)
{
    return Replace("'%s' symbol #", { font }) + std::to_string(code);
}

void DeleteComplexLine(THotKeyManager& manager, const THotKeyItem& item)
{
    // The list number is used as an index unchecked, so callers make sure it is 0 to 3. All lines
    // with this value go, whatever their key; lines that do not have exactly two parts are left in
    // place.
    std::vector<std::string>& lines = manager.ComplexLists()[size_t(item.list)];
    std::erase_if(lines, [&](const std::string& line) {
        const std::vector<std::string_view> parts = SplitTabs(line);
        return parts.size() == 2 && parts[0] == item.value;
    });
}

} // namespace

std::vector<THotKeyCategory> HotKeyCategories()
{
    std::vector<THotKeyCategory> categories;
    for (int group = 0; group <= kHelpToolbar; ++group) {
        // Groups from kClassicBar to 9 are not offered as categories. The other group numbers
        // serve as the category itself, which CategoryItems turns into a group bit.
        if (group >= kClassicBar && group <= 9)
            continue;
        categories.push_back({ ToolbarOneLineName(group), group });
    }
    categories.push_back({ "All Commands", kAllCommandsCategory });
    categories.push_back({ "Fonts", kFontsCategory });
    categories.push_back({ "Font Sizes", kFontSizesCategory });
    categories.push_back({ "Font Colors", kFontColorsCategory });
    categories.push_back({ "Highlight Colors", kHighlightColorsCategory });
    return categories;
}

std::vector<THotKeyItem> CategoryItems(int category)
{
    std::vector<THotKeyItem> items;
    // Categories from 0 up hold commands, and a single group is asked for by its bit: category 3
    // gives 0x8. All Commands is tested first, since its number is not a bit position.
    if (category >= 0) {
        TCommandManager* commands = GetCommandManager();
        if (!commands)
            return items;
        std::vector<std::pair<std::string, int>> list;
        const uint32_t bits = category == kAllCommandsCategory ? 0x7FFFFFFFu : 1u << category;
        commands->AddGroupCommands(list, bits);
        std::erase_if(list, [](const auto& e) {
            return e.second >= kFirstArgumentCommand || IsLayoutItemId(e.second) || e.first.empty();
        });
        // Only the full list is sorted by name; a single group keeps the order in which the
        // manager supplied it.
        if (category == kAllCommandsCategory)
            std::stable_sort(
                list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [name, id] : list) {
            THotKeyItem item;
            item.name = name;
            item.command = id;
            items.push_back(std::move(item));
        }
        return items;
    }
    const int list = ComplexListOfCategory(category);
    switch (list) {
    case clFont:
        if (const TFontManager* fonts = FontManager()) {
            for (const auto& [name, font] : fonts->GetFontNames(false))
                items.push_back(ComplexItem(list, Utf16ToUtf8(name)));
        }
        break;
    case clFontSize:
        for (const double size : kPredefinedSizes) {
            // The value stays the bare "12" that stored lines hold, and only the displayed name
            // becomes "12 pt".
            THotKeyItem item = ComplexItem(list, SizeText(size));
            item.name = item.value + " pt";
            items.push_back(std::move(item));
        }
        break;
    case clFontColor:
    case clHighlight: {
        items.push_back(ComplexItem(list, std::to_string(kAutoColorValue)));
        if (TColorManager* colors = ColorManager()) {
            // The automatic colour is already in the list and so counts as seen; a palette that
            // contains it, or repeats a colour, adds no second item.
            std::set<int32_t> seen { kAutoColorValue };
            for (const TPaletteColor& entry : colors->CurrentPalette().Entries) {
                if (seen.insert(int32_t(entry.Color)).second)
                    items.push_back(ComplexItem(list, std::to_string(int32_t(entry.Color))));
            }
        }
        break;
    }
    default:
        break;
    }
    return items;
}

// Fonts and sizes are captioned by their value, colours by their name, because a colour's value is
// just a number: the automatic font colour is stored as -16777216 but reads "Font color (Auto)".
std::string HotKeyItemCaption(const THotKeyItem& item)
{
    if (item.IsCommand())
        return CommandName(item.command);
    switch (item.list) {
    case clFont:
        return Replace("Font (%s)", { item.value });
    case clFontSize:
        return Replace("Font size (%s pt)", { item.value });
    case clFontColor:
        return Replace("Font color (%s)", { item.name });
    case clHighlight:
        return Replace("Highlight color (%s)", { item.name });
    default:
        return item.name;
    }
}

// Looks through commands, complex lists, symbols and the Format Palette in that order and reports
// the first owner only. A FindCommand result of 0 or less does not count as an owner here.
THotKeyOwner FindHotKeyOwner(THotKeyManager& manager, THotKey key)
{
    THotKeyOwner owner;
    if (const int id = manager.FindCommand(key); id > 0) {
        owner.kind = THotKeyOwner::Command;
        owner.command = id;
        owner.name = CommandName(id);
        return owner;
    }
    if (const std::optional<TComplexCommand> complex = manager.FindComplexCommand(key)) {
        owner.kind = THotKeyOwner::Complex;
        owner.list = complex->list;
        owner.line = complex->line;
        owner.name = HotKeyItemCaption(ComplexItem(complex->list, complex->value));
        return owner;
    }
    const std::vector<std::string>& symbols = manager.SymbolHotKeys();
    for (size_t i = 0; i < symbols.size(); ++i) {
        const std::vector<std::string_view> parts = SplitTabs(symbols[i]);
        const std::optional<int64_t> code
            = parts.size() == 3 ? HotKeyEditingToNumber(parts[1]) : std::nullopt;
        const std::optional<int64_t> k = parts.size() == 3 ? HotKeyEditingToNumber(parts[2]) : std::nullopt;
        // Both numbers must be readable for the line to count; a damaged line is passed over, but
        // still takes part in the numbering, so that `line` is the real index.
        if (code && k && THotKey(*k) == key) {
            owner.kind = THotKeyOwner::Symbol;
            owner.line = int(i);
            owner.name = SymbolName(parts[0], *code);
            return owner;
        }
    }
    if (IHotKeyActions* actions = manager.Actions()) {
        if (const int entry = actions->PaletteEntryOfKey(key); entry >= 0) {
            owner.kind = THotKeyOwner::Palette;
            owner.paletteEntry = entry;
            owner.name = Replace("Format Palette item (%s)", { actions->PaletteEntryName(entry) });
        }
    }
    return owner;
}

// Expects an owner just returned by FindHotKeyOwner. The bounds checks catch an index past the
// end, but after the list has changed an index still in range would erase some other line. The key
// itself is needed only for commands, as the other kinds are found by line or entry.
void TakeHotKey(THotKeyManager& manager, const THotKeyOwner& owner, THotKey key)
{
    switch (owner.kind) {
    case THotKeyOwner::Command:
        manager.RemoveHotKey(owner.command, key);
        break;
    case THotKeyOwner::Complex: {
        std::vector<std::string>& lines = manager.ComplexLists()[size_t(owner.list)];
        if (owner.line >= 0 && size_t(owner.line) < lines.size())
            lines.erase(lines.begin() + owner.line);
        break;
    }
    case THotKeyOwner::Symbol: {
        std::vector<std::string>& lines = manager.SymbolHotKeys();
        if (owner.line >= 0 && size_t(owner.line) < lines.size())
            lines.erase(lines.begin() + owner.line);
        break;
    }
    case THotKeyOwner::Palette:
        if (IHotKeyActions* actions = manager.Actions())
            actions->ClearPaletteHotKey(owner.paletteEntry);
        break;
    case THotKeyOwner::None:
        break;
    }
}

// A command can have several keys, while a font, size or colour has at most one. A key of 0 from
// the lookup means there is none.
std::vector<THotKey> ItemHotKeys(THotKeyManager& manager, const THotKeyItem& item)
{
    if (item.IsCommand())
        return manager.GetCommandHotKeys(item.command);
    if (item.list < 0 || item.list > 3)
        return {};
    if (const THotKey key = manager.FindComplexHotKey(item.list, item.value))
        return { key };
    return {};
}

std::vector<THotKey> ItemDefaultKeys(THotKeyManager& manager, const THotKeyItem& item)
{
    return item.IsCommand() ? manager.GetDefaultHotKeys(item.command) : std::vector<THotKey> {};
}

TAssignRefusal AssignRefusal(const THotKeyItem& item, THotKey key)
{
    // Show Next Misspelling is also a system-wide key, and a chord cannot be one.
    if (item.command == cmShowNextMisspelling && HotKeySecond(key) != 0)
        return TAssignRefusal::ChordForGlobalCommand;
    // A chord prefix pressed alone is refused as well, since it only begins a two-stroke key.
    if (IsReservedHotKey(key) || THotKeyManager::IsChordPrefix(key))
        return TAssignRefusal::Reserved;
    return TAssignRefusal::None;
}

std::string AssignRefusalText(TAssignRefusal refusal, const THotKeyItem& item, THotKey key)
{
    switch (refusal) {
    case TAssignRefusal::ChordForGlobalCommand: {
        // The message lists every chord prefix on a line of its own, separated by "\r".
        std::string prefixes;
        for (const THotKey prefix : kChordPrefixes) {
            if (!prefixes.empty())
                prefixes += "\r";
            prefixes += HotKeyToText(prefix);
        }
        return Replace(
            "The \"%s\" command cannot be associated with a hot key containing any of the following "
            "components:\r\r%s",
            { HotKeyItemCaption(item), prefixes });
    }
    case TAssignRefusal::Reserved:
        return Replace(
            "The \"%s\" hot key is reserved. Please choose another hot key.", { HotKeyToText(key) });
    case TAssignRefusal::None:
        break;
    }
    return {};
}

std::string ReassignQuestion(THotKey key, const std::string& ownerName, const std::string& newName)
{
    return Replace(
        "The \"%s\" hot key is already assigned to the \"%s\" command.\rWould you like to reassign "
        "this hot key to the \"%s\" command?",
        { HotKeyToText(key), ownerName, newName });
}

// For a command the key is added to those it has. For a font, size or colour it replaces the old
// one: the earlier line is deleted first, as otherwise the value would have two lines.
void AssignHotKey(THotKeyManager& manager, const THotKeyItem& item, THotKey key)
{
    if (item.IsCommand()) {
        manager.AddHotKey(item.command, key);
        return;
    }
    if (item.list < 0 || item.list > 3)
        return;
    DeleteComplexLine(manager, item);
    manager.AddComplexHotKey(item.list, item.value, key);
}

// For a font, size or colour the key is not compared; its line is deleted whichever key it holds.
void RemoveItemHotKey(THotKeyManager& manager, const THotKeyItem& item, THotKey key)
{
    if (item.IsCommand())
        manager.RemoveHotKey(item.command, key);
    else if (item.list >= 0 && item.list <= 3)
        DeleteComplexLine(manager, item);
}

void RestoreOriginalHotKeys(THotKeyManager& manager, const THotKeyItem& item)
{
    if (!item.IsCommand()) {
        if (item.list >= 0 && item.list <= 3)
            DeleteComplexLine(manager, item);
        return;
    }
    // Default keys that now belong to something else are taken back before the override is
    // dropped. The order matters because FindHotKeyOwner looks at commands first: once the
    // defaults were back, it could name this command and hide a font or symbol line with the same
    // key. The owner is looked up anew for each key, since TakeHotKey may shift the line numbers.
    for (const THotKey key : manager.GetDefaultHotKeys(item.command)) {
        const THotKeyOwner owner = FindHotKeyOwner(manager, key);
        if (owner.kind != THotKeyOwner::None
            && !(owner.kind == THotKeyOwner::Command && owner.command == item.command))
            TakeHotKey(manager, owner, key);
    }
    manager.DeleteOverride(item.command);
}

void RestoreAllHotKeys(THotKeyManager& manager)
{
    manager.LoadOverrideBlock({ 0, 0, 0, 0 });
    // Only the overrides and the four complex lists are reset; symbol hot keys stay as they are.
    for (std::vector<std::string>& list : manager.ComplexLists())
        list.clear();
}

THotKeySnapshot TakeHotKeySnapshot(THotKeyManager& manager)
{
    // The lists are copied, so later assignments do not alter the snapshot. Keys of the Format
    // Palette are kept behind Actions() and are not part of it.
    return { manager.OverrideBlock(), manager.ComplexLists(), manager.SymbolHotKeys() };
}

void RestoreHotKeySnapshot(THotKeyManager& manager, const THotKeySnapshot& snapshot)
{
    manager.LoadOverrideBlock(snapshot.overrides);
    manager.ComplexLists() = snapshot.complex;
    manager.SymbolHotKeys() = snapshot.symbols;
}

bool TAssignedHotKey::operator<(const TAssignedHotKey& other) const
{
    // Orders by the key's text, not its code, so "Ctrl+F10" comes before "Ctrl+F2"; rows with the
    // same key are ordered by name.
    return std::tie(keyText, name) < std::tie(other.keyText, other.name);
}

std::vector<TAssignedHotKey> AssignedHotKeys(THotKeyManager& manager)
{
    std::vector<TAssignedHotKey> rows;
    // The same command can turn up more than once in the list, so each pair of key and command
    // gives one row. Two different commands with the same key both get theirs.
    std::set<std::pair<THotKey, int>> seen;
    if (TCommandManager* commands = GetCommandManager()) {
        std::vector<std::pair<std::string, int>> list;
        commands->AddGroupCommands(list, 0xFFFFFFFFu);
        for (const auto& [name, id] : list) {
            if (id <= 0 || IsLayoutItemId(id))
                continue;
            const std::vector<THotKey> defaults = manager.GetDefaultHotKeys(id);
            for (const THotKey key : manager.GetCommandHotKeys(id)) {
                if (!seen.insert({ key, id }).second)
                    continue;
                // A key that is not among the command's defaults was set by the user. The complex
                // and symbol rows below have no defaults and are marked so throughout.
                const bool user = std::find(defaults.begin(), defaults.end(), key) == defaults.end();
                rows.push_back({ HotKeyToText(key), name.empty() ? CommandName(id) : name, user });
            }
        }
    }
    for (int list = 0; list < 4; ++list) {
        for (const std::string& line : manager.ComplexLists()[size_t(list)]) {
            const std::vector<std::string_view> parts = SplitTabs(line);
            // A line without exactly two parts or with an unreadable key gets no row.
            const std::optional<int64_t> key
                = parts.size() == 2 ? HotKeyEditingToNumber(parts[1]) : std::nullopt;
            if (key)
                rows.push_back(
                    { HotKeyToText(THotKey(*key)), HotKeyItemCaption(ComplexItem(list, parts[0])), true });
        }
    }
    for (const std::string& line : manager.SymbolHotKeys()) {
        const std::vector<std::string_view> parts = SplitTabs(line);
        const std::optional<int64_t> code
            = parts.size() == 3 ? HotKeyEditingToNumber(parts[1]) : std::nullopt;
        const std::optional<int64_t> key = parts.size() == 3 ? HotKeyEditingToNumber(parts[2]) : std::nullopt;
        if (code && key)
            rows.push_back({ HotKeyToText(THotKey(*key)), SymbolName(parts[0], *code), true });
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::string AssignedHotKeysText(const std::vector<TAssignedHotKey>& rows)
{
    // One line per row, key and name separated by a tab. The user mark is not written, and no rows
    // give an empty text.
    std::string text;
    for (const TAssignedHotKey& row : rows)
        text += row.keyText + "\t" + row.name + "\n";
    return text;
}

std::vector<THotKey> FreeHotKeys(THotKeyManager& manager, bool withChords)
{
    // Alt by itself is not among these states, so no Alt+letter or Alt+function key is suggested.
    static constexpr uint8_t kShiftStates[]
        = { 0, ssCtrl, ssShift, ssCtrl | ssShift, ssCtrl | ssAlt, ssShift | ssAlt, ssCtrl | ssShift | ssAlt };
    const auto isFree = [&](THotKey key) {
        // Having no owner is not enough: a key for which FindCommand gives exactly 0 is left out
        // too, although FindHotKeyOwner reports nobody for it.
        return !IsReservedHotKey(key) && !THotKeyManager::IsChordPrefix(key)
            && FindHotKeyOwner(manager, key).kind == THotKeyOwner::None && manager.FindCommand(key) != 0;
    };
    std::vector<THotKey> free;
    for (const uint8_t shift : kShiftStates) {
        // Letters alone, with Shift or with AltGr's Ctrl+Alt type text.
        if (shift != 0 && shift != ssShift && shift != (ssCtrl | ssAlt)) {
            for (uint8_t c = 'A'; c <= 'Z'; ++c)
                if (isFree(MakeHotKey(shift, c)))
                    free.push_back(MakeHotKey(shift, c));
        }
        // Digits are suggested with Ctrl alone, function keys F1 to F12 with every state in the
        // table, including none.
        if (shift == ssCtrl) {
            for (uint8_t c = '0'; c <= '9'; ++c)
                if (isFree(MakeHotKey(shift, c)))
                    free.push_back(MakeHotKey(shift, c));
        }
        for (uint8_t f = vkF1; f < vkF1 + 12; ++f)
            if (isFree(MakeHotKey(shift, f)))
                free.push_back(MakeHotKey(shift, f));
    }
    if (withChords) {
        for (const THotKey prefix : kChordPrefixes) {
            // The second strokes are 26 letters, 10 digits and 12 function keys, so each prefix
            // offers at most 48 chords. They pass the same test as single keys.
            std::vector<uint8_t> seconds;
            for (uint8_t c = 'A'; c <= 'Z'; ++c)
                seconds.push_back(c);
            for (uint8_t c = '0'; c <= '9'; ++c)
                seconds.push_back(c);
            for (uint8_t f = vkF1; f < vkF1 + 12; ++f)
                seconds.push_back(f);
            for (const uint8_t second : seconds) {
                const THotKey key = WithSecondStroke(prefix, second);
                if (isFree(key))
                    free.push_back(key);
            }
        }
    }
    return free;
}

} // namespace vel
