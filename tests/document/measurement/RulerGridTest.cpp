/*
 * Checks how a dragged ruler position snaps to the grid of the current unit or to a nearby target.
 * The unit must be set first, since the grid depends on it. A held Alt key, simulated through fake
 * services, can switch snapping off.
 */
#include "document/measurement/RulerGrid.h"
#include "document/model/CharFormat.h"
#include "support/FakeFormatServices.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

struct SnapCase {
    const char* name;
    TMeasureUnit unit;
    int32_t position;
    // One more target beside the list; kUnset32 means there is none.
    int32_t extra;
    std::vector<int32_t> targets;
    int32_t expected;
};

class RulerSnapTest : public ::testing::TestWithParam<SnapCase> { };

TEST_P(RulerSnapTest, SnapsToGridOrNearbyTarget)
{
    const auto& c = GetParam();
    test::TUnitGuard guard(c.unit);
    EXPECT_EQ(SnapToRulerGrid(c.position, c.extra, c.targets, true), c.expected);
}

// Inches snap to sixteenths, 90 twips: 140 is nearer to 180 than to 90. An eighth of a centimetre
// is 70.9 twips, hence 71 and 142. A target within reach beats a closer grid line: 150 wins over
// 90 for position 100, but 250 is too far away. Among several targets the nearest wins.
INSTANTIATE_TEST_SUITE_P(Table, RulerSnapTest,
    ::testing::Values(SnapCase { "InchSixteenths", TMeasureUnit::Inch, 100, kUnset32, {}, 90 },
        SnapCase { "InchUp", TMeasureUnit::Inch, 140, kUnset32, {}, 180 },
        SnapCase { "InchFar", TMeasureUnit::Inch, 1440 * 3 + 50, kUnset32, {}, 1440 * 3 + 90 },
        SnapCase { "CentimetreEighths", TMeasureUnit::Centimeter, 100, kUnset32, {}, 71 },
        SnapCase { "CentimetreTwoSteps", TMeasureUnit::Centimeter, 130, kUnset32, {}, 142 },
        SnapCase { "Points", TMeasureUnit::Point, 50, kUnset32, {}, 60 },
        SnapCase { "Picas", TMeasureUnit::Pica, 170, kUnset32, {}, 120 },
        SnapCase { "Millimetres", TMeasureUnit::Millimeter, 100, kUnset32, {}, 113 },
        SnapCase { "Negative", TMeasureUnit::Inch, -100, kUnset32, {}, -90 },
        SnapCase { "NearTargetWins", TMeasureUnit::Inch, 100, kUnset32, { 150 }, 150 },
        SnapCase { "FarTargetLoses", TMeasureUnit::Inch, 100, kUnset32, { 250 }, 90 },
        SnapCase { "ExtraTarget", TMeasureUnit::Inch, 100, 110, { 150 }, 110 },
        SnapCase { "NearestOfSeveral", TMeasureUnit::Inch, 100, kUnset32, { 30, 120, kUnset32 }, 120 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RulerSnap, AltKeepsThePositionOnlyWhenAllowed)
{
    test::TUnitGuard guard(TMeasureUnit::Inch);
    test::TFakeFormatServices services;
    test::TFormatServicesScope scope(services);
    services.altHeld = true;
    EXPECT_EQ(SnapToRulerGrid(100, kUnset32, {}, true), 100);
    EXPECT_EQ(SnapToRulerGrid(100, kUnset32, {}, false), 90);
}

TEST(RulerSnap, InchGridIsMultiplesOf90Twips)
{
    test::TUnitGuard guard(TMeasureUnit::Inch);
    // Steps of 37 share no factor with 90, so the loop meets every offset within a grid step, on
    // both sides of zero.
    for (int32_t pos = -2000; pos <= 20000; pos += 37)
        EXPECT_EQ(SnapToRulerGrid(pos, kUnset32, {}, false) % 90, 0) << pos;
}

} // namespace
} // namespace vel
