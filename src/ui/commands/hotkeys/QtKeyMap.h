// The one place where Qt's key events become the program's key codes (commands/hotkeys/HotKeyValue.h).
// Keys are named by their place on the US keyboard, as the built-in hot keys and stored overrides
// expect: a shifted symbol is the key that types it ("Ctrl+Shift+=" arrives as Key_Plus), and the
// numeric keypad has codes of its own.
#pragma once

#include <cstdint>
#include <optional>

class QKeyEvent;

namespace vel {

struct TKeyStroke {
    uint8_t shift = 0; // TShiftBits
    uint8_t key = 0; // TVirtualKey
    bool keypad = false; // typed on the numeric keypad
    bool numLock = false; // a keypad digit (Num Lock is on)
    bool rightAlt = false; // AltGr is held (the key types a character, it is no hot key)
};

// The stroke of a key press or release; nothing for keys the program has no code for.
std::optional<TKeyStroke> KeyStrokeOf(const QKeyEvent& event);
// The key code of a Qt key (without modifiers), 0 when none.
uint8_t VirtualKeyOfQtKey(int qtKey, bool keypad);

} // namespace vel
