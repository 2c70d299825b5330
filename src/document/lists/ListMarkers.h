// Small routines of the list code: bullet formats, the level-numbers form of a level's number text,
// and the recognition of a number marker typed at the start of a paragraph ("1.", "(iv)", "b)").
#pragma once

#include "document/lists/AutoList.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// IsBulletFormat (codes 23 and above, other than 255) lives with the list definitions.
bool IsNotBulletFormat(int32_t format);

// For levels 0 to 8, when the level's placeholder (the character with the level's code) occurs in
// the number text, the character whose code is its 1-based position: the RTF level-numbers form.
std::string BuildLevelNumbers(std::u16string_view levelText);

// Recognises a typed list marker. On success the candidates (format code, start value) are appended
// to the two lists and numberText is the marker with its number replaced by the level-0 placeholder.
bool ParseListNumberMarker(std::u16string_view text, std::u16string& numberText, std::vector<int>& formats,
    std::vector<int32_t>& starts);

} // namespace vel
