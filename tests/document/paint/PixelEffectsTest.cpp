#include "document/paint/view/PixelEffects.h"
#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

class PixelEffects : public ::testing::Test {
protected:
    TBitmap bitmap { 24, 8 };
    TPixelBuffer px;
    void SetUp() override
    {
        bitmap.Fill(0xFFFFFF);
        px = { bitmap.Row(0), bitmap.Width(), bitmap.Height(), bitmap.Stride() / 4 };
    }
    uint32_t At(int32_t x, int32_t y) { return bitmap.Pixel(x, y) & 0xFFFFFF; }
};

TEST_F(PixelEffects, DarkSelectionShowsItsColourOnPaperAndTurnsBlackTextWhite)
{
    bitmap.SetPixel(3, 3, 0x000000);
    const TColor navy = RGBColor(0x00, 0x00, 0x80);
    BlendHighlight(px, TRegion({ 0, 0, 8, 8 }), 0, navy, 0, 0);
    EXPECT_EQ(At(0, 0), 0x000080u);
    EXPECT_EQ(At(3, 3), 0xFFFFFFu);
    EXPECT_EQ(At(8, 0), 0xFFFFFFu); // outside the region
}

TEST_F(PixelEffects, LightSelectionDarkensAndLayersPatternTheirPixels)
{
    const TColor light = RGBColor(0xA0, 0xC0, 0xF0); // sum 688: light
    bitmap.SetPixel(0, 1, 0x000000);
    BlendHighlight(px, TRegion({ 0, 0, 2, 2 }), 0, light, 0, 0);
    EXPECT_EQ(At(0, 0), 0xA0C0F0u); // white takes the colour
    EXPECT_EQ(At(0, 1), 0x001646u); // h - 255 x 2 / 3, not below 0

    bitmap.Fill(0xFFFFFF);
    // Find hits (layer 3): a checkerboard by x + y + scroll, so half the pixels stay as they were.
    BlendHighlight(px, TRegion({ 0, 0, 4, 4 }), 3, light, 0, 0);
    EXPECT_EQ(At(0, 0), 0xFFFFFFu);
    EXPECT_NE(At(1, 0), 0xFFFFFFu);
    EXPECT_EQ(At(1, 1), 0xFFFFFFu);
    bitmap.Fill(0xFFFFFF);
    BlendHighlight(px, TRegion({ 0, 0, 4, 4 }), 3, light, 1, 0);
    EXPECT_NE(At(0, 0), 0xFFFFFFu);
    // Secondary ranges (layer 1): stripes where the sum modulo 6 is 0 or 1.
    bitmap.Fill(0xFFFFFF);
    BlendHighlight(px, TRegion({ 0, 0, 8, 1 }), 1, light, 0, 0);
    EXPECT_NE(At(0, 0), 0xFFFFFFu);
    EXPECT_NE(At(1, 0), 0xFFFFFFu);
    EXPECT_EQ(At(2, 0), 0xFFFFFFu);
    EXPECT_NE(At(6, 0), 0xFFFFFFu);
    EXPECT_EQ(HighlightLayerColor(RGBColor(0, 0, 0x80), 1), RGBColor(208, 208, 208));
}

TEST_F(PixelEffects, SpotlightGreysOutsideTheBandAndBlurSoftensIt)
{
    bitmap.SetPixel(10, 0, 0x000000);
    DimOutsideBand(px, { 0, 0, 24, 8 }, { 0, 4, 24, 8 }, SpotlightLevel(0x10), false);
    EXPECT_EQ(At(0, 0), 0x555555u); // (6 - 4) x 765 / 18 = 85
    EXPECT_EQ(At(10, 0), 0u);
    EXPECT_EQ(At(0, 5), 0xFFFFFFu); // the band stays sharp

    bitmap.Fill(0xFFFFFF);
    bitmap.SetPixel(10, 0, 0x000000);
    DimOutsideBand(px, { 0, 0, 24, 8 }, { 0, 4, 24, 8 }, 0, true);
    // A black pixel among white ones spreads over its 11-pixel window.
    EXPECT_EQ(At(10, 0), 0xE7E7E7u); // 6 x 10 x 765 / 198 = 231
    EXPECT_EQ(At(5, 0), 0xE7E7E7u);
    EXPECT_EQ(At(4, 0), 0xFFFFFFu);
    EXPECT_EQ(At(0, 1), 0xFFFFFFu); // white beyond the ends keeps white white
    EXPECT_EQ(SpotlightLevel(0x08 | 0x02), 3);
    EXPECT_EQ(SpotlightLevel(0), 0);
}

TEST_F(PixelEffects, InactivePaneDimsEachByteByFiveSixths)
{
    bitmap.SetPixel(1, 1, 0x0C0600);
    DimPixels(px, { 0, 0, 2, 2 });
    EXPECT_EQ(At(0, 0), 0xD4D4D4u); // 255 -> 212
    EXPECT_EQ(At(1, 1), 0x0A0500u);
    EXPECT_EQ(At(2, 2), 0xFFFFFFu);
}

} // namespace
} // namespace vel
