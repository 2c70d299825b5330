// The Unicode blocks of the Basic Multilingual Plane that the character-map and status texts name,
// from Basic Latin (starting at U+0020) to Halfwidth and Fullwidth Forms.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vel {

struct TUnicodeBlock {
    uint16_t first;
    uint16_t last;
    std::string_view name; // an interface text
};

inline constexpr int32_t kNoUnicodeBlock = int32_t(0x80000000u);

// The 120 blocks, sorted by code point.
std::span<const TUnicodeBlock> UnicodeBlocks();
// The index of the block holding the code point, kNoUnicodeBlock when none does (below U+0020,
// in a gap between blocks, above U+FFEF).
int32_t FindUnicodeBlock(uint32_t codePoint);

} // namespace vel
