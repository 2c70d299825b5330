// Which 8-bit Windows code page can hold a character, for writers of texts in such code pages (the
// RTF and DOC writers choose a font character set by it).
#pragma once

#include <cstdint>

namespace vel {

// The class c of the code page 1249 + c that holds the character, tried in this order:
// 3 (1252 Western), 8 (1257 Baltic), 1 (1250 Central European), 5 (1254 Turkish), 4 (1253 Greek),
// 2 (1251 Cyrillic), 6 (1255 Hebrew), 7 (1256 Arabic); 0 when none does.
int CodePageClassOfChar(char16_t c);
inline int CodePageOfClass(int codePageClass)
{
    return codePageClass == 0 ? 0 : 1249 + codePageClass;
}

} // namespace vel
