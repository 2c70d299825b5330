// The underline styles a character format can hold (the underline codes of the Word binary format)
// and their descriptions.
#pragma once

#include <cstdint>
#include <string>

namespace vel {

inline constexpr int kUnderlineStyleCount = 18;

// The code at a position of the list, or -1.
int UnderlineCode(int index);
// The position of a code in the list, or -1 when the code is not one of the 18.
int UnderlineIndex(uint32_t code);
// The description of a code ("double underline"), or empty for an unknown code.
std::string UnderlineDescription(uint32_t code);

} // namespace vel
