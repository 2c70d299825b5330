// A hot key as one 32-bit value: byte 0 the shift state (1 Shift, 2 Alt, 4 Ctrl), byte 1 the key's
// virtual-key code, byte 2 the virtual-key code of the second stroke of a chord (0 for a single key),
// byte 3 zero. The key codes are the program's own, kept from the platform it was first written for
// (letters and digits are their upper-case ASCII codes, F1 is 0x70, the numeric keypad 0x60-0x6F);
// stored overrides and the built-in table use them, so they never change.
#pragma once

#include <cstdint>

namespace vel {

using THotKey = uint32_t;

enum TShiftBits : uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4 };

// Virtual-key codes the program names.
enum TVirtualKey : uint8_t {
    vkBack = 0x08,
    vkTab = 0x09,
    vkClear = 0x0C,
    vkReturn = 0x0D,
    vkShift = 0x10,
    vkControl = 0x11,
    vkMenu = 0x12, // Alt
    vkPause = 0x13,
    vkCapital = 0x14,
    vkEscape = 0x1B,
    vkSpace = 0x20,
    vkPrior = 0x21, // Page Up
    vkNext = 0x22, // Page Down
    vkEnd = 0x23,
    vkHome = 0x24,
    vkLeft = 0x25,
    vkUp = 0x26,
    vkRight = 0x27,
    vkDown = 0x28,
    vkInsert = 0x2D,
    vkDelete = 0x2E,
    vk0 = 0x30,
    vk9 = 0x39,
    vkA = 0x41,
    vkK = 0x4B,
    vkX = 0x58,
    vkZ = 0x5A,
    vkApps = 0x5D,
    vkNumpad0 = 0x60,
    vkNumpad5 = 0x65,
    vkNumpad9 = 0x69,
    vkMultiply = 0x6A,
    vkAdd = 0x6B,
    vkSeparator = 0x6C,
    vkSubtract = 0x6D,
    vkDecimal = 0x6E,
    vkDivide = 0x6F,
    vkF1 = 0x70,
    vkF4 = 0x73,
    vkF6 = 0x75,
    vkF10 = 0x79,
    vkF24 = 0x87,
    vkNumLock = 0x90,
    vkScroll = 0x91,
    vkOemSemicolon = 0xBA,
    vkOemPlus = 0xBB, // the "=" key
    vkOemComma = 0xBC,
    vkOemMinus = 0xBD,
    vkOemPeriod = 0xBE,
    vkOemSlash = 0xBF,
    vkOemTilde = 0xC0,
    vkOemOpenBracket = 0xDB,
    vkOemBackslash = 0xDC,
    vkOemCloseBracket = 0xDD,
    vkOemQuote = 0xDE,
};

constexpr THotKey MakeHotKey(uint8_t shift, uint8_t key, uint8_t second = 0)
{
    return THotKey(shift) | THotKey(key) << 8 | THotKey(second) << 16;
}
constexpr uint8_t HotKeyShift(THotKey k)
{
    return uint8_t(k);
}
constexpr uint8_t HotKeyKey(THotKey k)
{
    return uint8_t(k >> 8);
}
constexpr uint8_t HotKeySecond(THotKey k)
{
    return uint8_t(k >> 16);
}
constexpr THotKey WithSecondStroke(THotKey prefix, uint8_t second)
{
    return (prefix & 0xFFFF) | THotKey(second) << 16;
}

// The three chord prefixes: Ctrl+K, Ctrl+Shift+K and Shift+Alt+K.
inline constexpr THotKey kChordPrefixes[3] = {
    MakeHotKey(ssCtrl, vkK),
    MakeHotKey(ssCtrl | ssShift, vkK),
    MakeHotKey(ssShift | ssAlt, vkK),
};

constexpr bool IsChordPrefixKey(THotKey k)
{
    return k == kChordPrefixes[0] || k == kChordPrefixes[1] || k == kChordPrefixes[2];
}

// F1 with no shift state, as a hot key value.
inline constexpr THotKey kHelpKey = MakeHotKey(0, vkF1);

} // namespace vel
