// Colour reduction: palette bitmaps that hold exactly a picture's colours, and quantising to 2..256
// colours with and without dithering.
#include "containers/pictures/ColorReduction.h"

#include <gtest/gtest.h>

#include <set>

namespace vel::test {
namespace {

// A 32-bit bitmap whose pixel (x, y) has the colour the function gives.
template <class F> TRaster Painted(int32_t width, int32_t height, F color)
{
    TRaster bitmap;
    bitmap.Allocate(width, height, TPixelFormat::Rgb24);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            bitmap.Row32(y)[x] = 0xFF000000u | color(x, y);
    return bitmap;
}

// The top byte is masked off, so bitmaps of different formats can be compared by their colours
// alone.
std::set<uint32_t> ColorsOf(const TRaster& bitmap)
{
    std::set<uint32_t> colors;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x)
            colors.insert(bitmap.ColorAt(x, y) & 0xFFFFFF);
    return colors;
}

struct TPaletteCase {
    int Colors;
    TPixelFormat Expected;
};

class PaletteBitmapTest : public ::testing::TestWithParam<TPaletteCase> { };

TEST_P(PaletteBitmapTest, FewColoursTakeTheSmallestPalette)
{
    const int n = GetParam().Colors;
    // The 400 pixels are enough for up to 256 colours to occur. The multiplier is odd, so the
    // products stay distinct in their low 24 bits: for 255 the product is 0x10100FD, whose extra
    // bit disappears in the FF of the top byte and leaves 0x0100FD.
    TRaster bitmap
        = Painted(20, 20, [n](int32_t x, int32_t y) { return uint32_t((y * 20 + x) % n) * 0x010203u; });
    const std::set<uint32_t> before = ColorsOf(bitmap);
    ASSERT_TRUE(ConvertToPaletteBitmap(bitmap));
    EXPECT_EQ(bitmap.Format(), GetParam().Expected);
    EXPECT_EQ(int(bitmap.Palette().size()), n);
    EXPECT_EQ(ColorsOf(bitmap), before);
}

INSTANTIATE_TEST_SUITE_P(Depths, PaletteBitmapTest,
    ::testing::Values(TPaletteCase { 2, TPixelFormat::Indexed1 }, TPaletteCase { 16, TPixelFormat::Indexed4 },
        TPaletteCase { 17, TPixelFormat::Indexed8 }, TPaletteCase { 256, TPixelFormat::Indexed8 }));

TEST(ColorReductionTest, ManyColoursStayAndTransparencyBecomesWhite)
{
    // Every one of the 400 pixels has its own colour, more than the 256 a palette can hold, so the
    // conversion must refuse and leave the format as it was.
    TRaster many = Painted(20, 20, [](int32_t x, int32_t y) { return uint32_t(y * 20 + x) * 0x010101u; });
    EXPECT_FALSE(ConvertToPaletteBitmap(many));
    EXPECT_EQ(many.Format(), TPixelFormat::Rgb24);

    TRaster transparent;
    transparent.Allocate(2, 1, TPixelFormat::Argb32);
    // A fully transparent pixel whose colour bits are black. It has to come out white, while the
    // opaque blue one beside it keeps its colour.
    transparent.Row32(0)[0] = 0x00000000u;
    transparent.Row32(0)[1] = 0xFF0000FFu;
    ASSERT_TRUE(ConvertToPaletteBitmap(transparent));
    EXPECT_EQ(ColorsOf(transparent), (std::set<uint32_t> { 0xFFFFFF, 0x0000FF }));
}

TEST(ColorReductionTest, QuantisingKeepsFewColoursAndReducesMany)
{
    // A photograph-like gradient: black and white at level 0.
    const TRaster photo = Painted(
        64, 48, [](int32_t x, int32_t y) { return uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | 0x40; });
    // The gradient has 64 * 48 = 3072 different colours. Level 0 brings them down to pure black
    // and white, yet the result still uses the 8-bit palette format.
    const TRaster bw = QuantizeBitmap(photo, 0);
    EXPECT_EQ(bw.Format(), TPixelFormat::Indexed8);
    EXPECT_EQ(ColorsOf(bw).size(), 2u);
    EXPECT_TRUE(ColorsOf(bw).count(0x000000) && ColorsOf(bw).count(0xFFFFFF));
    // At most 2^(N+1) colours, dithered or not.
    for (const int level : { 2, 5, 7 }) {
        const TRaster reduced = QuantizeBitmap(photo, level);
        // The limits are 8, 64 and 256 colours for the levels 2, 5 and 7.
        EXPECT_LE(int(ColorsOf(reduced).size()), 1 << (level + 1)) << level;
        EXPECT_GE(int(ColorsOf(reduced).size()), 2) << level;
    }
    // A picture with few enough colours keeps them exactly.
    const TRaster four = Painted(16, 16, [](int32_t x, int32_t y) {
        static const uint32_t colors[] = { 0xFF0000, 0x00FF00, 0x0000FF, 0x808080 };
        // Blocks of 4 by 4 pixels in diagonal stripes: pixel (4, 8) takes entry 1 + 2 = 3, the
        // grey.
        return colors[(x / 4 + y / 4) % 4];
    });
    // Level 1 allows 2^2 = 4 colours, exactly as many as the picture has. The comparison goes
    // pixel by pixel, so it would also notice colours that changed places.
    const TRaster same = QuantizeBitmap(four, 1);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(same.ColorAt(x, y) & 0xFFFFFF, four.ColorAt(x, y) & 0xFFFFFF) << x << "," << y;
}

} // namespace
} // namespace vel::test
