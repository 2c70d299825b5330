// The search for a font that can draw a character typed or pasted in a font that cannot: the font
// itself, the fonts the document uses and the favourite fonts, a fixed list of common faces, and then
// every font the registry knows. Each font's coverage (the characters its character map covers) is
// read once per font entry and run.
#pragma once

#include "document/model/HandleRegistry.h"

#include <vector>

namespace vel {

class TDoc;
class TRegFont;

// The sorted characters the entry's face covers, read on first use and kept with the entry.
const std::vector<char32_t>& LoadFontCoverage(TRegFont& entry);
// Whether the entry draws the character; a symbol font drawing U+F0xx at its low byte changes the
// character to that byte.
bool FontFits(TRegFont& entry, char32_t& ch);
// The first entry that draws the character (`ch` may change as FontFits says), or null. With
// `fontsInUse`, the document's fonts and the favourite fonts are tried before the common faces.
TRegFont* FindFontForText(TDoc& doc, char32_t& ch, TRegFont* font, bool fontsInUse);
// The registry entry a character format's font slot stands for (the default font for nil).
TRegFont* FontEntryOf(TFontHandle font);

} // namespace vel
