// The road of a typed character from the window to the document: one character typed through the
// command executor as one undo step that groups with its neighbours (a word with its space), typing
// over every range of a multi-range selection at once, the keystroke sound of the key, and the entry
// of a character by its code (Alt with the numeric keypad, Alt+X).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

class TDoc;

// The program event of the keystroke sound for a key value (the key's virtual-key code, or the
// character when no key press came before it).
int KeystrokeEvent(uint32_t keyValue);

// Types one character (32 or above) at the caret or over the selection; false when nothing was typed
// (a control character, or a read-only document, whose refusal the document shows).
bool TypeCharacter(TDoc& doc, char16_t ch);
// Types a text as one step (a committed input-method string, a character outside the basic plane);
// a single character takes TypeCharacter's road.
bool TypeCharacters(TDoc& doc, std::u16string_view text);

// The code pages a typed code is read in: the OEM one (mode 0) and the keyboard's ANSI one (mode 1).
struct TCharCodePages {
    int oem = 437;
    int ansi = 1252;
};

// The character a code typed with Alt on the numeric keypad stands for ("X" first reads the rest in
// hexadecimal; a leading "0" reads the ANSI code page, "00" Unicode; otherwise the OEM code page,
// whose codes 1-31 are its glyphs). None for an empty, unparsable or out-of-range code.
std::optional<char32_t> CharOfCode(std::string_view code, const TCharCodePages& pages = {});

// What InsertCharCode did.
enum class TCharCodeResult { Typed, Toggled, NoFont, Ignored };

// Inserts the character of a code (see CharOfCode), or with "X" alone toggles the character before
// the caret (or the selected one, or the hexadecimal digits ending at the caret) and its code.
// NoFont: no installed font draws the character; the caller tells the user with the code's text.
TCharCodeResult InsertCharCode(TDoc& doc, std::string_view code, const TCharCodePages& pages = {});

// A symbol's hot key: the character inserted as Insert > Symbol does, in its own font, one undo step.
void InsertSymbolOfKey(TDoc& doc, std::u16string_view font, char32_t code);

// The message for a character no font can draw.
std::string NoFontForCodeMessage(std::string_view code);

} // namespace vel
