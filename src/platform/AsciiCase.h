// Comparing names whose case does not matter for ASCII letters only (font, bookmark and style names
// from files are matched this way; other letters must match exactly).
#pragma once

#include <string>
#include <string_view>

namespace vel {

inline char16_t AsciiToLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

inline bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiToLower(a[i]) != AsciiToLower(b[i]))
            return false;
    }
    return true;
}

// The text with its ASCII capitals made small (a key for names compared without regard to case).
inline std::string AsciiLowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

} // namespace vel
