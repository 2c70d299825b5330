// Comparing names whose case does not matter for ASCII letters only (font, bookmark and style names
// from files are matched this way; other letters must match exactly).
#pragma once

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

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiToLower(char16_t(static_cast<unsigned char>(a[i])))
            != AsciiToLower(char16_t(static_cast<unsigned char>(b[i]))))
            return false;
    }
    return true;
}

} // namespace vel
