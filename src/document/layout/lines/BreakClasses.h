// The character classes line breaking and justification test against.
#pragma once

namespace vel {

// Spaces: the internal no-break space (11), U+0020, U+00A0, U+1680, U+2000-U+200B, U+202F, U+205F,
// U+3000 and U+FEFF.
inline bool IsSpaceChar(char16_t c)
{
    return c == 0x0B || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F
        || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}
inline bool IsWhitespaceChar(char16_t c)
{
    return c == 9 || IsSpaceChar(c);
}
inline bool IsNoBreakSpaceChar(char16_t c)
{
    return c == 0x0B || c == 0xA0 || c == 0x202F || c == 0xFEFF;
}
// Hyphens: the non-breaking (12) and optional (15) hyphen codes and the Unicode hyphens and dashes.
inline bool IsHyphenChar(char16_t c)
{
    return c == 12 || c == 15 || c == 0x2D || c == 0x2010 || c == 0x2011 || c == 0x2013 || c == 0x2014
        || c == 0x2015;
}

} // namespace vel
