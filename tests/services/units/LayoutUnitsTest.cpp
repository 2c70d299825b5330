/*
 * Checks the conversion between twips and layout units in both directions, with tables of exact
 * results and a round trip. A TLayoutScale selects one of two forms: sixteenths of a twip, or a
 * zoom percentage when its last member is true. Below zero the sixteenths form carries an offset
 * that scaling down has to undo, so a change to the rounding in one direction must be matched in
 * the other.
 */
#include "services/units/LayoutUnits.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// One row of the scale-up table: name becomes the suffix of the test name, and layout is the exact
// result expected.
struct TLayoutCase {
    const char* name;
    TLayoutScale scale;
    int32_t twips;
    int32_t layout;
};

class TwipsToLayoutTest : public ::testing::TestWithParam<TLayoutCase> { };

TEST_P(TwipsToLayoutTest, ScalesUp)
{
    EXPECT_EQ(TwipsToLayout(GetParam().twips, GetParam().scale), GetParam().layout);
}

constexpr TLayoutScale kSixteenths {};
constexpr TLayoutScale kAt100 { 100, 100, true };
constexpr TLayoutScale kAt150 { 150, 150, true };
constexpr TLayoutScale kAt33 { 33, 33, true };

// Below zero the sixteenths form gives 16 x twips - 15, so -10 becomes -160 - 15 = -175. The zoom
// form rounds the magnitude: -3 at 150 % is -4.5 and becomes -5. GoogleTest needs the case names
// to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, TwipsToLayoutTest,
    ::testing::Values(TLayoutCase { "SixteenthsZero", kSixteenths, 0, 0 },
        TLayoutCase { "SixteenthsPositive", kSixteenths, 100, 1600 },
        TLayoutCase { "SixteenthsMinusOne", kSixteenths, -1, -31 },
        TLayoutCase { "SixteenthsMinusTen", kSixteenths, -10, -175 },
        TLayoutCase { "ZoomIgnoredWhenNotAtZoom", TLayoutScale { 200, 200, false }, 10, 160 },
        TLayoutCase { "At100", kAt100, 1234, 1234 }, TLayoutCase { "At150RoundsUp", kAt150, 3, 5 },
        TLayoutCase { "At150Exact", kAt150, 2, 3 }, TLayoutCase { "At33Down", kAt33, 1, 0 },
        TLayoutCase { "At33Up", kAt33, 2, 1 }, TLayoutCase { "At150Negative", kAt150, -3, -5 },
        TLayoutCase { "At33Negative", kAt33, -1, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutToTwips, ScalesDownWithTheMirroredNegativeForm)
{
    // b = 32, r 0: 1 - (32 div 16) = -1, which undoes the -31 that -1 scales up to.
    EXPECT_EQ(LayoutToTwips(-31), -1);
    EXPECT_EQ(LayoutToTwips(16), 1);
    EXPECT_EQ(LayoutToTwips(23), 1); // 23 / 16 = 1 r 7
    EXPECT_EQ(LayoutToTwips(24), 2); // r 8 rounds up
    EXPECT_EQ(LayoutToTwips(-24), -1); // b = 25, r 9: -(25 div 16)
    EXPECT_EQ(LayoutToTwips(-16), 0); // b = 17, r 1: 1 - (17 div 16)
}

TEST(LayoutToTwips, AtZoomTheRemainderRoundsUpFromFifty)
{
    const TLayoutScale at200 { 200, 200, true };
    EXPECT_EQ(LayoutToTwips(3, at200), 2); // 300 div 200 = 1 r 100 >= 50
    // 50, not half the zoom: 100 div 200 = 0 r 100 still rounds up, as stored layouts expect.
    EXPECT_EQ(LayoutToTwips(1, at200), 1);
    EXPECT_EQ(LayoutToTwips(-1, at200), 0); // t = 200: 1 - (200 div 200), r 0
    EXPECT_EQ(LayoutToTwips(-2, at200), -1); // t = 300: 1 - 1 - 1 (r 100 >= 50)
}

TEST(LayoutUnits, RoundTripKeepsTwipsOnBothSidesOfZero)
{
    // The third scale holds a zoom but is not at zoom, so it takes the sixteenths form like the
    // first.
    for (const TLayoutScale& scale : { kSixteenths, kAt100, TLayoutScale { 100, 100, false } }) {
        for (int32_t twips = -2000; twips <= 2000; ++twips)
            ASSERT_EQ(LayoutToTwips(TwipsToLayout(twips, scale), scale), twips) << twips;
    }
}

TEST(LayoutUnits, AppliedZoomVariantsUseTheAppliedZoom)
{
    // The first member drives the plain functions (100 x 200 % = 200), the second the applied-zoom
    // variants (100 x 50 % = 50).
    const TLayoutScale scale { 200, 50, true };
    EXPECT_EQ(TwipsToLayout(100, scale), 200);
    EXPECT_EQ(TwipsToLayoutAtAppliedZoom(100, scale), 50);
    EXPECT_EQ(LayoutToTwips(200, scale), 100);
    EXPECT_EQ(LayoutToTwipsAtAppliedZoom(50, scale), 100);
    EXPECT_EQ(ScaleToLayout(100, scale), TwipsToLayout(100, scale));
}

TEST(LayoutUnits, ZeroZoomIsTreatedAsHundredPercent)
{
    // Scaling down divides by the zoom, so a zero has to be replaced before the division.
    const TLayoutScale broken { 0, 0, true };
    EXPECT_EQ(TwipsToLayout(120, broken), 120);
    EXPECT_EQ(LayoutToTwips(120, broken), 120);
    EXPECT_EQ(LayoutToTwipsAtAppliedZoom(120, broken), 120);
}

TEST(LayoutUnits, LargeValuesDoNotOverflow)
{
    // 200,000,000 x 16 = 3,200,000,000 lies beyond int32_t; the result is held at the limit
    // instead of wrapping to the other sign.
    EXPECT_EQ(TwipsToLayout(200000000), INT32_MAX);
    EXPECT_EQ(TwipsToLayout(-200000000), INT32_MIN);
    EXPECT_EQ(TwipsToLayout(31680 * 40, TLayoutScale { 500, 500, true }), 31680 * 200);
}

TEST(DivideBy16, RoundsUpFromARemainderOfEight)
{
    EXPECT_EQ(DivideBy16(0), 0);
    EXPECT_EQ(DivideBy16(7), 0);
    EXPECT_EQ(DivideBy16(8), 1);
    EXPECT_EQ(DivideBy16(23), 1);
    EXPECT_EQ(DivideBy16(24), 2);
    EXPECT_EQ(DivideBy16(1600), 100);
    // Negative values mirror the rule as the layout scale down does.
    EXPECT_EQ(DivideBy16(-8), 0);
    // -24 gives b = 25, r 9: -(25 div 16) = -1. -40 gives b = 41, r 9: -2.
    EXPECT_EQ(DivideBy16(-24), -1);
    EXPECT_EQ(DivideBy16(-25), -1);
    EXPECT_EQ(DivideBy16(-40), -2);
}

} // namespace
} // namespace vel
