/*
 * Turns a Qt key event into a TKeyStroke, the program's own key code plus shift bits and flags.
 * KeyStrokeOf first turns away desktop keys, then has VirtualKeyOfQtKey find the code and adds the
 * modifiers around it. The lookup tries the keypad codes first, then the ranges that can be
 * computed, then two constant tables. A code of 0 means no match throughout and ends as an empty
 * optional, so a returned stroke has a nonzero key.
 */
#include "ui/commands/hotkeys/QtKeyMap.h"

#include "commands/hotkeys/HotKeyValue.h"

#include <QKeyEvent>

namespace vel {

namespace {

// Pairs a typed character with its key code. Two characters of one key share a code, so the shift
// state has to come from the event's modifiers: Ctrl+Shift+1 arriving as Key_Exclam gives '1',
// with ssShift set in KeyStrokeOf.
struct TSymbolKey {
    int qtKey;
    uint8_t key;
};

// Symbols and the key that types them on the US layout, shifted or not.
constexpr TSymbolKey kSymbolKeys[] = {
    { Qt::Key_Semicolon, vkOemSemicolon },
    { Qt::Key_Colon, vkOemSemicolon },
    { Qt::Key_Equal, vkOemPlus },
    { Qt::Key_Plus, vkOemPlus },
    { Qt::Key_Comma, vkOemComma },
    { Qt::Key_Less, vkOemComma },
    { Qt::Key_Minus, vkOemMinus },
    { Qt::Key_Underscore, vkOemMinus },
    { Qt::Key_Period, vkOemPeriod },
    { Qt::Key_Greater, vkOemPeriod },
    { Qt::Key_Slash, vkOemSlash },
    { Qt::Key_Question, vkOemSlash },
    { Qt::Key_QuoteLeft, vkOemTilde },
    { Qt::Key_AsciiTilde, vkOemTilde },
    { Qt::Key_BracketLeft, vkOemOpenBracket },
    { Qt::Key_BraceLeft, vkOemOpenBracket },
    { Qt::Key_Backslash, vkOemBackslash },
    { Qt::Key_Bar, vkOemBackslash },
    { Qt::Key_BracketRight, vkOemCloseBracket },
    { Qt::Key_BraceRight, vkOemCloseBracket },
    { Qt::Key_Apostrophe, vkOemQuote },
    { Qt::Key_QuoteDbl, vkOemQuote },
    { Qt::Key_Exclam, '1' },
    { Qt::Key_At, '2' },
    { Qt::Key_NumberSign, '3' },
    { Qt::Key_Dollar, '4' },
    { Qt::Key_Percent, '5' },
    { Qt::Key_AsciiCircum, '6' },
    { Qt::Key_Ampersand, '7' },
    { Qt::Key_Asterisk, '8' },
    { Qt::Key_ParenLeft, '9' },
    { Qt::Key_ParenRight, '0' },
};

struct TNamedKey {
    int qtKey;
    uint8_t key;
};

// Several Qt keys may share one code here. Key_Backtab becomes plain vkTab, which loses the Shift,
// and KeyStrokeOf puts it back.
constexpr TNamedKey kNamedKeys[] = {
    { Qt::Key_Backspace, vkBack },
    { Qt::Key_Tab, vkTab },
    { Qt::Key_Backtab, vkTab },
    { Qt::Key_Clear, vkClear },
    { Qt::Key_Return, vkReturn },
    { Qt::Key_Enter, vkReturn },
    { Qt::Key_Shift, vkShift },
    { Qt::Key_Control, vkControl },
    { Qt::Key_Alt, vkMenu },
    { Qt::Key_AltGr, vkMenu },
    { Qt::Key_Pause, vkPause },
    { Qt::Key_CapsLock, vkCapital },
    { Qt::Key_Escape, vkEscape },
    { Qt::Key_Space, vkSpace },
    { Qt::Key_PageUp, vkPrior },
    { Qt::Key_PageDown, vkNext },
    { Qt::Key_End, vkEnd },
    { Qt::Key_Home, vkHome },
    { Qt::Key_Left, vkLeft },
    { Qt::Key_Up, vkUp },
    { Qt::Key_Right, vkRight },
    { Qt::Key_Down, vkDown },
    { Qt::Key_Insert, vkInsert },
    { Qt::Key_Delete, vkDelete },
    { Qt::Key_Menu, vkApps },
    { Qt::Key_NumLock, vkNumLock },
    { Qt::Key_ScrollLock, vkScroll },
};

// Keys of the numeric keypad that differ from their main-keyboard twins.
uint8_t KeypadKey(int qtKey)
{
    // Relies on both digit ranges being contiguous: Key_7 gives vkNumpad0 + 7.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return uint8_t(vkNumpad0 + (qtKey - Qt::Key_0));
    switch (qtKey) {
    case Qt::Key_Asterisk:
        return vkMultiply;
    case Qt::Key_Plus:
        return vkAdd;
    case Qt::Key_Minus:
        return vkSubtract;
    // The keypad's decimal key types a comma on some layouts, so both characters give the same
    // code.
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return vkDecimal;
    case Qt::Key_Slash:
        return vkDivide;
    case Qt::Key_Clear:
        return vkClear;
    default:
        // Not a final answer: the caller goes on to the general lookup, which is how keypad Enter
        // becomes vkReturn.
        return 0;
    }
}

} // namespace

uint8_t VirtualKeyOfQtKey(int qtKey, bool keypad)
{
    // Must come before the digit range below, or a keypad 7 would return the code of the main-row
    // 7.
    if (keypad) {
        if (const uint8_t key = KeypadKey(qtKey))
            return key;
    }
    // Qt numbers these keys by their ASCII capitals and digits, so the value fits a byte and
    // serves as the code unchanged.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return uint8_t(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return uint8_t(vkF1 + (qtKey - Qt::Key_F1));
    for (const TNamedKey& k : kNamedKeys) {
        if (k.qtKey == qtKey)
            return k.key;
    }
    for (const TSymbolKey& k : kSymbolKeys) {
        if (k.qtKey == qtKey)
            return k.key;
    }
    return 0;
}

std::optional<TKeyStroke> KeyStrokeOf(const QKeyEvent& event)
{
    TKeyStroke stroke;
    const Qt::KeyboardModifiers mods = event.modifiers();
    // Keys held with Super belong to the desktop (workspaces, launchers): never the program's.
    if ((mods & Qt::MetaModifier) || event.key() == Qt::Key_Super_L || event.key() == Qt::Key_Super_R
        || event.key() == Qt::Key_Meta)
        return std::nullopt;
    // Set before the lookup, which needs it to tell keypad keys from their main-keyboard twins.
    stroke.keypad = mods & Qt::KeypadModifier;
    stroke.key = VirtualKeyOfQtKey(event.key(), stroke.keypad);
    if (stroke.key == 0)
        return std::nullopt;
    if (mods & Qt::ShiftModifier)
        stroke.shift |= ssShift;
    if (mods & Qt::AltModifier)
        stroke.shift |= ssAlt;
    if (mods & Qt::ControlModifier)
        stroke.shift |= ssCtrl;
    // Shift+Tab arrives as its own key.
    if (event.key() == Qt::Key_Backtab)
        stroke.shift |= ssShift;
    // Judged by the resulting code: keypad 7 gives vkNumpad0 + 7 and sets the flag, while the same
    // key arriving as Key_Home gives vkHome and leaves it clear.
    stroke.numLock = stroke.keypad && stroke.key >= vkNumpad0 && stroke.key <= vkNumpad9;
    stroke.rightAlt = (mods & Qt::GroupSwitchModifier) || event.key() == Qt::Key_AltGr;
    return stroke;
}

} // namespace vel
