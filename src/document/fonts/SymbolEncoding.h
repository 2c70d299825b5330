// Symbol-encoded fonts on systems without them: documents from other programs set bullets and text in
// "Symbol" or "Wingdings" at the private-use code points U+F020-U+F0FF (or at their low byte). A
// machine without those fonts resolves their names to ordinary Unicode faces, which have no glyph
// there, so the characters would show as blanks or boxes. The tables below give each code the
// Unicode character of the same shape, and a face wrapper draws and measures it with a Unicode face.
#pragma once

#include "platform/graphics/FontFace.h"

#include <array>
#include <string>

namespace vel {

// The Unicode character each byte 0x20-0xFF of one symbol encoding shows (0 where none fits).
using TSymbolTable = std::array<char32_t, 256>;

// The table of a symbol font family by its name ("Symbol", "Wingdings"; case ignored), or nullptr
// for any other name.
const TSymbolTable* SymbolTableOf(const std::u16string& family);

// The Unicode character a code of that encoding shows: codes U+F020-U+F0FF and 0x20-0xFF by their
// low byte; 0 for other codes and for bytes without a counterpart.
char32_t SymbolToUnicode(const TSymbolTable& table, char32_t code);

// A face that answers for the symbol codes with the glyphs of their Unicode counterparts in `face`;
// every other character, and everything else, is `face`'s own. One wrapper per face and table.
TFontFacePtr SymbolMappedFace(const TFontFacePtr& face, const TSymbolTable& table);

// How many characters of the table the face draws: picks the best of several candidate faces.
int32_t SymbolTableCoverage(const TFontFace& face, const TSymbolTable& table);

} // namespace vel
