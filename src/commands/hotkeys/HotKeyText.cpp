/*
 * Converts key values to readable names and parses those names back, and decides which keys a
 * command may not have. Both directions share two constant tables, one of key names and one of
 * modifier names; letters, digits, F-keys and keypad digits follow arithmetic rules that must stay
 * each other's inverse. Parsing splits a chord at its comma, strips modifiers from each stroke and
 * looks up what remains, so one part that can't be read fails the whole text. The reserved-key
 * test works on the packed value alone and needs no text.
 */
#include "commands/hotkeys/HotKeyText.h"

#include <array>
#include <cstdio>

namespace vel {

namespace {

// Searched by code when writing and by exact, case-sensitive name when reading; the first match
// wins, so codes and names must both stay unique. The array's count must equal its rows: a spare
// entry would have an empty name, and an empty text would then read as key 0.
struct TKeyNameEntry {
    uint8_t key;
    std::string_view name;
};

// Keys whose names are not their own character. Letters, digits and F-keys are built by rule.
constexpr std::array<TKeyNameEntry, 41> kKeyNames = { {
    { vkBack, "Backspace" },
    { vkTab, "Tab" },
    { vkClear, "Clear" },
    { vkReturn, "Enter" },
    { vkPause, "Pause" },
    { vkEscape, "Esc" },
    { vkSpace, "Space" },
    { vkPrior, "Page Up" },
    { vkNext, "Page Down" },
    { vkEnd, "End" },
    { vkHome, "Home" },
    { vkLeft, "Left" },
    { vkUp, "Up" },
    { vkRight, "Right" },
    { vkDown, "Down" },
    { vkInsert, "Insert" },
    { vkDelete, "Delete" },
    { vkApps, "Menu" },
    { vkMultiply, "Num *" },
    { vkAdd, "Num +" },
    { vkSeparator, "Num ," },
    { vkSubtract, "Num -" },
    { vkDecimal, "Num ." },
    { vkDivide, "Num /" },
    { vkNumLock, "Num Lock" },
    { vkScroll, "Scroll Lock" },
    { vkOemSemicolon, ";" },
    { vkOemPlus, "=" },
    { vkOemComma, "," },
    { vkOemMinus, "-" },
    { vkOemPeriod, "." },
    { vkOemSlash, "/" },
    { vkOemTilde, "`" },
    { vkOemOpenBracket, "[" },
    { vkOemBackslash, "\\" },
    { vkOemCloseBracket, "]" },
    { vkOemQuote, "'" },
    { vkShift, "Shift" },
    { vkControl, "Ctrl" },
    { vkMenu, "Alt" },
    { vkCapital, "Caps Lock" },
} };

struct TModifierName {
    uint8_t bit;
    std::string_view name;
};
// The order here is the order in which modifiers are written. Reading accepts them in any order,
// so "Shift+Ctrl+K" gives the same value as "Ctrl+Shift+K".
constexpr std::array<TModifierName, 3> kModifiers = { {
    { ssCtrl, "Ctrl" },
    { ssShift, "Shift" },
    { ssAlt, "Alt" },
} };

// Tries single letters and digits, then the name table, then the numbered forms; nothing when none
// fits.
std::optional<uint8_t> KeyOfName(std::string_view name)
{
    if (name.size() == 1) {
        const char c = name[0];
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return uint8_t(c);
        // Key codes of letters are upper-case ASCII, so "k" and "K" both give 0x4B.
        if (c >= 'a' && c <= 'z')
            return uint8_t(c - 'a' + 'A');
    }
    for (const TKeyNameEntry& e : kKeyNames) {
        if (e.name == name)
            return e.key;
    }
    if (name.size() >= 2 && name[0] == 'F') {
        int n = 0;
        for (size_t i = 1; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9')
                return std::nullopt;
            n = n * 10 + (name[i] - '0');
        }
        // F12 gives 0x70 + 12 - 1 = 0x7B; F0 and F25 are refused.
        if (n >= 1 && n <= 24)
            return uint8_t(vkF1 + n - 1);
        return std::nullopt;
    }
    if (name.size() == 5 && name.substr(0, 4) == "Num " && name[4] >= '0' && name[4] <= '9')
        return uint8_t(vkNumpad0 + (name[4] - '0'));
    // At most three digits pass the length test, so the value can't exceed 999 before the range
    // check below.
    if (name.size() > 4 && name.size() <= 7 && name.substr(0, 4) == "Key ") {
        unsigned value = 0;
        for (size_t i = 4; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9')
                return std::nullopt;
            value = value * 10 + unsigned(name[i] - '0');
        }
        // Zero is refused because a zero second-stroke byte means "no chord".
        return value == 0 || value > 255 ? std::nullopt : std::optional<uint8_t>(uint8_t(value));
    }
    // Two hexadecimal digits are accepted on reading only: "0x3D" is 3 * 16 + 13 = 61, the key
    // KeyName writes as "Key 61".
    if (name.size() == 4 && name.substr(0, 2) == "0x") {
        unsigned value = 0;
        for (size_t i = 2; i < 4; ++i) {
            const char c = name[i];
            const int digit = c >= '0' && c <= '9' ? c - '0'
                : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                : c >= 'a' && c <= 'f'             ? c - 'a' + 10
                                                   : -1;
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + unsigned(digit);
        }
        return value == 0 ? std::nullopt : std::optional<uint8_t>(uint8_t(value));
    }
    return std::nullopt;
}

// One stroke: modifiers joined by "+" and a key name. A name may itself be "+" ("Num +") or end in
// "+", so the text is split only at a "+" that follows a modifier name.
std::optional<THotKey> ParseStroke(std::string_view text, bool allowShift)
{
    uint8_t shift = 0;
    for (;;) {
        bool matched = false;
        for (const TModifierName& m : kModifiers) {
            // Something must follow the "+", so "Ctrl+" alone is not stripped and then fails as a
            // key name. In "Ctrl+Num +" only "Ctrl+" goes, leaving "Num +" for the table.
            if (text.size() > m.name.size() + 1 && text.substr(0, m.name.size()) == m.name
                && text[m.name.size()] == '+') {
                // Refuses a repeated modifier, and any modifier on a chord's second stroke, which
                // has no place to store one.
                if (!allowShift || (shift & m.bit))
                    return std::nullopt;
                shift |= m.bit;
                text.remove_prefix(m.name.size() + 1);
                matched = true;
                break;
            }
        }
        if (!matched)
            break;
    }
    const std::optional<uint8_t> key = KeyOfName(text);
    if (!key)
        return std::nullopt;
    return MakeHotKey(shift, *key);
}

} // namespace

std::string KeyName(uint8_t key)
{
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return std::string(1, char(key));
    if (key >= vkF1 && key <= vkF24)
        return "F" + std::to_string(key - vkF1 + 1);
    if (key >= vkNumpad0 && key <= vkNumpad9)
        return "Num " + std::to_string(key - vkNumpad0);
    for (const TKeyNameEntry& e : kKeyNames) {
        if (e.key == key)
            return std::string(e.name);
    }
    // A code no key of the keyboard sends (only a settings file written elsewhere holds one) still
    // gets a readable name that reads back.
    return "Key " + std::to_string(unsigned(key));
}

// For example, 0x594B04 has shift state 4, key 0x4B and second key 0x59, and becomes "Ctrl+K, Y".
std::string HotKeyToText(THotKey key)
{
    if (key == 0)
        return {};
    std::string text;
    for (const TModifierName& m : kModifiers) {
        if (HotKeyShift(key) & m.bit) {
            text += m.name;
            text += '+';
        }
    }
    text += KeyName(HotKeyKey(key));
    if (HotKeySecond(key) != 0)
        text += ", " + KeyName(HotKeySecond(key));
    return text;
}

std::optional<THotKey> TextToHotKey(std::string_view text)
{
    // The space is part of the separator, so a comma key at the end, as in "Ctrl+,", is not taken
    // for a chord.
    const size_t comma = text.find(", ");
    if (comma == std::string_view::npos || comma == 0)
        return ParseStroke(text, true);
    const std::optional<THotKey> first = ParseStroke(text.substr(0, comma), true);
    const std::optional<THotKey> second = ParseStroke(text.substr(comma + 2), false);
    if (!first || !second)
        return std::nullopt;
    // Any first stroke is accepted here; whether it is one of the chord prefixes is not checked.
    return WithSecondStroke(*first, HotKeyKey(*second));
}

bool IsReservedHotKey(THotKey key)
{
    const uint8_t shift = HotKeyShift(key);
    const uint8_t code = HotKeySecond(key) != 0 ? HotKeySecond(key) : HotKeyKey(key);
    // Ctrl and Shift make no difference here: Ctrl+Left and Shift+Home are reserved like the bare
    // keys, and so is Ctrl+K followed by Left.
    if (!(shift & ssAlt)) {
        switch (code) {
        case vkEscape:
        case vkPrior:
        case vkNext:
        case vkEnd:
        case vkHome:
        case vkLeft:
        case vkUp:
        case vkRight:
        case vkDown:
            return true;
        default:
            break;
        }
    }
    // Rebuilt without a second stroke, so that a chord such as Ctrl+K, F4 compares equal to
    // Ctrl+F4 below.
    const THotKey judged = MakeHotKey(shift, code);
    // Keys the desktop keeps for itself never reach the program: switching windows and the
    // session's own keys.
    if ((shift & ssAlt) && (code == vkTab || code == vkEscape) && !(shift & ssCtrl))
        return true;
    if ((shift & (ssCtrl | ssAlt)) == (ssCtrl | ssAlt) && (code == vkDelete || code == vkBack))
        return true;
    if ((shift & ssCtrl) && !(shift & ssAlt) && code == vkEscape)
        return true;
    // These compare the whole shift state, so an extra modifier lifts the reservation:
    // Ctrl+Shift+F4 is allowed, Ctrl+F4 is not.
    return judged == MakeHotKey(ssShift, vkF10) || judged == MakeHotKey(ssCtrl, vkF6)
        || judged == MakeHotKey(ssCtrl, vkF4) || judged == MakeHotKey(ssAlt, vkSpace)
        || judged == MakeHotKey(ssAlt, vkF4);
}

} // namespace vel
