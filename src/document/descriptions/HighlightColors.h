// The 16 standard highlight colours (the highlight table of the Word binary format).
#pragma once

#include "document/model/CharFormat.h"

#include <cstdint>

namespace vel {

inline constexpr int kHighlightColorCount = 16;

// The colour (0x00BBGGRR) of a highlight index 1..16; 0 for any other index.
uint32_t HighlightColor(int index);

// The standard colour nearest to `color` by the sum of the red, green and blue differences (the
// first wins a tie). A standard colour equal to `excluded` is passed over unless it is the colour
// itself. The automatic colour answers 0.
int NearestHighlightColor(uint32_t color, uint32_t excluded = uint32_t(kAutoColor));

// The colour is not one of the standard highlight colours.
bool IsNonStandardHighlight(uint32_t color);

} // namespace vel
