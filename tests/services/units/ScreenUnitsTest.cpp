/*
 * Checks the conversions between twips, screen pixels, font heights and interface sizes, most of
 * them at exact rounding borders. The resolution and the interface font height are program-wide
 * settings that the conversions read, so a test sets them first and the fixture puts the defaults
 * back afterwards. Tests that set nothing rely on those defaults, a resolution of 96 DPI among
 * them.
 */
#include "services/units/ScreenUnits.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Restores the program-wide resolution and font height whatever a test set.
class ScreenUnitsTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so a resolution such as 504 DPI cannot leak into a later
    // test that expects 96.
    void TearDown() override
    {
        SetScreenDpi(kDefaultScreenDpi);
        SetUiFontHeight(kDefaultUiFontHeight);
    }
};

struct TDpiCase {
    int32_t dpi;
    int32_t twips;
    int32_t pixels;
};

// Joins the fixture with the parameter interface, so the settings are restored after every row of
// the table.
class TwipsToScreenPixelsTest : public ScreenUnitsTest, public ::testing::WithParamInterface<TDpiCase> { };

TEST_P(TwipsToScreenPixelsTest, RoundsUpFromHalfAPixel)
{
    ASSERT_TRUE(SetScreenDpi(GetParam().dpi));
    EXPECT_EQ(TwipsToScreenPixels(GetParam().twips), GetParam().pixels);
}

// Pixels are twips x dpi / 1440. At 96 DPI, 7 twips are 0.47 and give 0, while 8 are 0.53 and give
// 1; 6 twips at 120 DPI are exactly 0.5 and round up.
INSTANTIATE_TEST_SUITE_P(Cases, TwipsToScreenPixelsTest,
    ::testing::Values(TDpiCase { 96, 1440, 96 }, TDpiCase { 96, 15, 1 }, TDpiCase { 96, 7, 0 },
        TDpiCase { 96, 8, 1 }, TDpiCase { 96, 0, 0 }, TDpiCase { 120, 1440, 120 }, TDpiCase { 120, 6, 1 },
        TDpiCase { 144, 5, 1 }, TDpiCase { 96, -15, -1 }));

TEST_F(ScreenUnitsTest, PixelsToTwipsUsesTheRoundingMultiplyDivide)
{
    EXPECT_EQ(ScreenPixelsToTwips(96), 1440);
    EXPECT_EQ(ScreenPixelsToTwips(1), 15);
    ASSERT_TRUE(SetScreenDpi(120));
    EXPECT_EQ(ScreenPixelsToTwips(1), 12);
    ASSERT_TRUE(SetScreenDpi(144));
    EXPECT_EQ(ScreenPixelsToTwips(1), 10);
    ASSERT_TRUE(SetScreenDpi(72 * 7)); // 504: 1440 / 504 = 2.857 -> 3
    EXPECT_EQ(ScreenPixelsToTwips(1), 3);
}

TEST_F(ScreenUnitsTest, ZoomedPixelsRoundAboveTheHalf)
{
    // The divisor is 1440 x 100 = 144000, since the zoom is a percentage: 1440 x 100 x 96 / 144000
    // = 96.
    EXPECT_EQ(TwipsToScreenPixelsZoomed(1440, 100), 96);
    EXPECT_EQ(TwipsToScreenPixelsZoomed(1440, 200), 192);
    // 15 twips at 50 %: 15 x 50 x 96 = 72000 -> 0 remainder 72000 >= 72000 -> 1 (remainder above 71999).
    EXPECT_EQ(TwipsToScreenPixelsZoomed(15, 50), 1);
    // 7 x 100 x 96 = 67200: remainder 67200 -> 0.
    EXPECT_EQ(TwipsToScreenPixelsZoomed(7, 100), 0);
    EXPECT_EQ(TwipsToScreenPixelsZoomed(31680, 500), 10560); // no overflow at big pages and zooms
}

TEST_F(ScreenUnitsTest, FontHeightIsNegativeAndRoundsItsMagnitude)
{
    // The magnitude is half-points x DPI / 144, as an inch holds 144 half-points; the sign is put
    // on after rounding.
    EXPECT_EQ(HalfPointsToFontHeight(24), -16); // 12 pt at 96 DPI
    EXPECT_EQ(HalfPointsToFontHeight(21), -14); // 10.5 pt: 2016 / 144 = 14
    EXPECT_EQ(HalfPointsToFontHeight(22), -15); // 11 pt: 2112 / 144 = 14 r 96 -> 15
    EXPECT_EQ(HalfPointsToFontHeight(3), -2); // 288 / 144 = 2
    EXPECT_EQ(HalfPointsToFontHeight(1), -1); // 96 / 144 = 0 r 96 -> 1
}

TEST_F(ScreenUnitsTest, ScalingByTheUiFontAndByPercent)
{
    EXPECT_EQ(ScaleByUiFont(15), 15);
    // The base height is 13, so sizes now grow by 16 / 13 and 13 itself becomes exactly 16.
    ASSERT_TRUE(SetUiFontHeight(16));
    EXPECT_EQ(ScaleByUiFont(13), 16);
    EXPECT_EQ(ScaleByUiFont(20), 25); // 24.6 -> 25
    EXPECT_EQ(ScalePercent(200, 150), 300);
    EXPECT_EQ(ScalePercent(5, 50), 3); // 2.5 rounds away from zero
    EXPECT_EQ(ScalePercent(-5, 50), -3);
}

TEST_F(ScreenUnitsTest, RefusesAbsurdSettings)
{
    EXPECT_FALSE(SetScreenDpi(0));
    EXPECT_FALSE(SetScreenDpi(-96));
    EXPECT_FALSE(SetUiFontHeight(0));
    // A refused value must leave the earlier setting in place, not just return false.
    EXPECT_EQ(ScreenDpi(), kDefaultScreenDpi);
    EXPECT_EQ(UiFontHeight(), kDefaultUiFontHeight);
}

} // namespace
} // namespace vel
