// Hot keys as text: "Ctrl+Shift+K", "Ctrl+K, Y". The same names are read back, so the built-in key
// table is written as text and menus, hints and the Hot Keys dialog show what the table says.
#pragma once

#include "commands/hotkeys/HotKeyValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace vel {

// The name of one key code ("A", "F5", "Page Up", "Num 5", "-"); a code no key sends is "Key 61".
std::string KeyName(uint8_t key);
// Modifier names and the key joined by "+" (Ctrl, Shift, Alt in that order); a chord adds ", " and
// the second key without shift state. The empty text for 0.
std::string HotKeyToText(THotKey key);
// The reverse of HotKeyToText; nothing for a text it does not understand.
std::optional<THotKey> TextToHotKey(std::string_view text);

// Keys that can never be given to a command: Escape, Page Up, Page Down, End, Home and the arrows
// without Alt, and Shift+F10, Ctrl+F6, Ctrl+F4, Alt+Space and Alt+F4 (a chord is judged by its
// prefix's shift state and its second key); and the keys the desktop keeps: Alt+Tab, Alt+Esc,
// Ctrl+Esc, Ctrl+Alt+Delete and Ctrl+Alt+Backspace (keys held with Super never reach the program).
bool IsReservedHotKey(THotKey key);

} // namespace vel
