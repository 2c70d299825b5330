// The lines of a page picture as its ink shows them: each band of rows holding ink, top to bottom.
#pragma once

#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vel::test {

// A band's first row and its leftmost and rightmost inked columns.
struct TInkBand {
    int32_t top, left, right;
};

inline std::vector<TInkBand> InkBands(const TBitmap& page)
{
    std::vector<TInkBand> bands;
    bool inBand = false;
    for (int32_t y = 0; y < page.Height(); ++y) {
        int32_t left = page.Width(), right = -1;
        for (int32_t x = 0; x < page.Width(); ++x)
            if ((page.Pixel(x, y) & 0xFF) < 0xA0) {
                left = std::min(left, x);
                right = x;
            }
        if (right < 0) {
            inBand = false;
            continue;
        }
        if (!inBand)
            bands.push_back({ y, left, right });
        inBand = true;
        bands.back().left = std::min(bands.back().left, left);
        bands.back().right = std::max(bands.back().right, right);
    }
    return bands;
}

} // namespace vel::test
