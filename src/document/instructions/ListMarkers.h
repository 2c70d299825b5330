// Small routines of the list code: bullet formats, the level-numbers form of a level's number text,
// and the recognition of a number marker typed at the start of a paragraph ("1.", "(iv)", "b)").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// List number format codes used here (the RTF level number types).
enum TListNumberFormat : int {
    lnfDecimal = 0,
    lnfUpperRoman = 1,
    lnfLowerRoman = 2,
    lnfUpperLetter = 3,
    lnfLowerLetter = 4,
    lnfDecimalZero = 22,
    lnfBullet = 23,
    lnfNone = 255,
};

bool IsBulletFormat(int format);
bool IsNotBulletFormat(int format);

// For levels 0 to 8, when the level's placeholder (the character with the level's code) occurs in
// the number text, the character whose code is its 1-based position: the RTF level-numbers form.
std::string BuildLevelNumbers(std::u16string_view levelText);

// Recognises a typed list marker. On success the candidates (format code, start value) are appended
// to the two lists and numberText is the marker with its number replaced by the level-0 placeholder.
bool ParseListNumberMarker(std::u16string_view text, std::u16string& numberText, std::vector<int>& formats,
    std::vector<int32_t>& starts);

} // namespace vel
