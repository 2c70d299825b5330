/*
 * Maps highlight indexes to colours and any colour to its closest table entry. Indexes count from
 * 1, because 0 is kept for "no highlight colour"; the table order therefore fixes the index
 * values.
 */
#include "document/descriptions/HighlightColors.h"

#include <climits>
#include <cstdlib>

namespace vel {

namespace {

constexpr uint32_t kHighlightColors[kHighlightColorCount] = {
    0x000000, // black
    0xFF0000, // blue
    0xFFFF00, // cyan
    0x00FF00, // green
    0xFF00FF, // magenta
    0x0000FF, // red
    0x00FFFF, // yellow
    0xFFFFFF, // white
    0x800000, // dark blue
    0x808000, // teal
    0x008000, // dark green
    0x800080, // violet
    0x000080, // dark red
    0x008080, // dark yellow
    0x808080, // grey 50 %
    0xC0C0C0, // grey 25 %
};

int ColorDistance(uint32_t a, uint32_t b)
{
    // The loop stops at bit 24, so the top byte never counts.
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8)
        sum += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
    return sum;
}

} // namespace

uint32_t HighlightColor(int index)
{
    return index >= 1 && index <= kHighlightColorCount ? kHighlightColors[index - 1] : 0;
}

int NearestHighlightColor(uint32_t color, uint32_t excluded)
{
    if (color == uint32_t(kAutoColor))
        return 0;
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < kHighlightColorCount; ++i) {
        const uint32_t standard = kHighlightColors[i];
        if (standard == excluded && standard != color)
            continue;
        const int d = ColorDistance(color, standard);
        // The strict comparison lets the earlier entry win a tie. 0x0000F0 is 15 away from red and
        // 112 from dark red, so it answers 6.
        if (d < bestDistance) {
            bestDistance = d;
            best = i + 1;
        }
    }
    return best;
}

bool IsNonStandardHighlight(uint32_t color)
{
    // A table colour is its own nearest entry at distance 0, so only other colours differ here.
    const int nearest = NearestHighlightColor(color);
    return nearest == 0 ? false : HighlightColor(nearest) != color;
}

} // namespace vel
