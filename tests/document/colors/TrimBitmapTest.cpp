// Trimming a picture's rectangle to its drawing: the background around a drawn block goes, a margin
// of 5 pixels stays before it (4 after it), and a blank picture keeps at least 10 by 10 pixels.
#include "document/colors/TrimBitmap.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

struct TrimCase {
    const char* name;
    TRect ink; // drawn in black; empty: nothing drawn
    uint32_t background; // 0x00RRGGBB in the bitmap
    TRect expected;
};

class TrimBitmapTest : public ::testing::TestWithParam<TrimCase> { };

TEST_P(TrimBitmapTest, KeepsTheDrawingWithItsMargin)
{
    const TrimCase& c = GetParam();
    TBitmap bitmap(100, 80);
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 100; ++x) {
            const bool ink = x >= c.ink.left && x < c.ink.right && y >= c.ink.top && y < c.ink.bottom;
            bitmap.SetPixel(x, y, ink ? 0 : c.background);
        }
    // The blank colour is given as 0x00BBGGRR.
    const uint32_t bgr
        = ((c.background & 0xFF) << 16) | (c.background & 0xFF00) | ((c.background >> 16) & 0xFF);
    const TRect r = TrimBitmapMargins(bitmap, bgr);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimBitmapTest,
    ::testing::Values(TrimCase { "BlockInTheMiddle", { 30, 20, 50, 40 }, 0xFFFFFF, { 25, 15, 54, 44 } },
        TrimCase { "BlockOnAColouredPage", { 30, 20, 50, 40 }, 0x203040, { 25, 15, 54, 44 } },
        TrimCase { "BlockAtTheCorner", { 0, 0, 10, 10 }, 0xFFFFFF, { 0, 0, 14, 14 } },
        TrimCase { "BlankPicture", {}, 0xFFFFFF, { 90, 70, 100, 80 } },
        // Ink right of the columns the row test looks at (right - 9) does not hold the top edge.
        TrimCase { "InkOnlyAtTheRightEdge", { 95, 0, 100, 80 }, 0xFFFFFF, { 90, 70, 100, 80 } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel
