/*
 * Checks the conversions between twips, pixels, zoomed lengths and font heights. The table cases
 * set zoom and resolution on the document by hand, because the functions read their scale from it.
 * The scaled and rectangle conversions run on a new document at its starting resolution.
 */
#include "document/layout/view/ViewUnits.h"
#include "document/doc/Doc.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

struct TConversionCase {
    const char* name;
    int32_t zoom; // pixels per inch = 96 x zoom / 100
    int32_t (*convert)(const TDoc&, int32_t);
    int32_t in, out;
};

class Conversions : public EngineTest, public ::testing::WithParamInterface<TConversionCase> { };

TEST_P(Conversions, Convert)
{
    const TConversionCase& c = GetParam();
    auto doc = NewDocWithoutForm();
    doc->Zoom = doc->AppliedZoom = c.zoom;
    // Integer division drops the fraction: a zoom of 110 gives 105, not 105.6.
    doc->PixelsPerInchY = doc->PixelsPerInchX = 96 * c.zoom / 100;
    EXPECT_EQ(c.convert(*doc, c.in), c.out);
}

// Zoomed lengths round halves up: 3 x 1.5 = 4.5 gives 5, but 4 x 1.1 = 4.4 gives 4. Font sizes
// come in half-points and heights go out negative: 24 is 12 points, a sixth of an inch, so 16
// pixels at 96 per inch.
INSTANTIATE_TEST_SUITE_P(ViewUnits, Conversions,
    ::testing::Values(TConversionCase { "InchIs96", 100, TwipsToPixels, 1440, 96 },
        // 7 x 96 = 672 leaves a remainder below 720; 8 x 96 = 768 rounds up.
        TConversionCase { "SevenTwipsRoundDown", 100, TwipsToPixels, 7, 0 },
        TConversionCase { "EightTwipsRoundUp", 100, TwipsToPixels, 8, 1 },
        TConversionCase { "NegativeTruncates", 100, TwipsToPixels, -8, 0 },
        TConversionCase { "AtTwoHundred", 200, TwipsToPixelsX, 1440, 192 },
        TConversionCase { "PixelsBack", 150, PixelsToTwips, 144, 1440 },
        TConversionCase { "ApplyZoomHalfUp", 150, ApplyZoom, 3, 5 },
        TConversionCase { "ApplyZoomBelowHalf", 110, ApplyZoom, 4, 4 },
        TConversionCase { "ApplyAppliedZoom", 50, ApplyAppliedZoom, 7, 4 },
        // 1 half-point at 96 per inch is below three pixels: -3.
        TConversionCase { "SmallestFontHeight", 100, FontHeightForSize, 1, -3 },
        TConversionCase { "TwelvePointFont", 100, FontHeightForSize, 24, -16 },
        TConversionCase { "FontHeightAtZoom", 150, FontHeightForSize, 24, -24 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, ScaledTwipsRoundAtHalfTheDivisor)
{
    auto doc = NewDocWithoutForm();
    // 1500 x 96 x 50 = 7 200 000 = 50 x 144 000: exact; one twip less leaves a remainder above 71 999.
    EXPECT_EQ(ScaledTwipsToPixels(*doc, 1500, 50), 50);
    // 1485 x 96 x 50 leaves a remainder of exactly 72 000, half the divisor, and rounds up; 1484
    // leaves 67 200 and stays at 49.
    EXPECT_EQ(ScaledTwipsToPixels(*doc, 1485, 50), 50);
    EXPECT_EQ(ScaledTwipsToPixels(*doc, 1484, 50), 49);
    const TRect r = TwipsRectToPixels(*doc, { 0, 1440, 720, 2880 });
    EXPECT_EQ(r.top, 96);
    EXPECT_EQ(r.right, 48);
    EXPECT_EQ(r.bottom, 192);
}

} // namespace
} // namespace vel::test
