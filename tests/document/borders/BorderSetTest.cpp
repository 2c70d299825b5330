/*
 * Checks how border sets are kept once each in a program-wide table and how one of two competing
 * borders is chosen. Interning normalises a set, looks for an equal entry and returns its index;
 * GetBorderSet turns an index back into a set, with entry 0 as the empty one. The table is shared
 * state, so its tests run under the engine fixture and rely on it starting with a single entry.
 * The comparison and edge-length tests run without the engine.
 */
#include "document/borders/BorderSet.h"

#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

class BorderSetTest : public test::EngineTest { };

// Gives every side, the between side included, the same style 1 border; the colour stays as
// InitBorderSet left it.
TBorderSet SingleBorders(int32_t width, int32_t spacing)
{
    TBorderSet set;
    InitBorderSet(set);
    for (TBorderSide& side : set.Sides) {
        side.Style = 1;
        side.Width = width;
        side.Spacing = spacing;
    }
    return set;
}

TEST_F(BorderSetTest, TableStartsWithTheEmptySet)
{
    ASSERT_EQ(BorderSetCount(), 1u);
    TBorderSet none;
    InitBorderSet(none);
    EXPECT_EQ(InternBorderSet(none), 0);
    const TBorderSet& entry = GetBorderSet(0);
    for (const TBorderSide& side : entry.Sides) {
        EXPECT_EQ(side.Style, kNoBorderStyle);
        EXPECT_EQ(side.Colour, kAutoColor);
        EXPECT_EQ(side.Spacing, 80);
    }
}

TEST_F(BorderSetTest, InterningClampsSpacingAndFindsTheSameEntryAgain)
{
    TBorderSet set = SingleBorders(15, 80);
    set.Sides[bsTop].Spacing = 900;
    set.Sides[bsBetween].Spacing = 3; // the between side always takes the top side's spacing
    const uint16_t index = InternBorderSet(set);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(GetBorderSet(index).Sides[bsTop].Spacing, 620);
    EXPECT_EQ(GetBorderSet(index).Sides[bsBetween].Spacing, 620);
    // The caller's set still holds the spacings 900 and 3, yet it finds entry 1. The clamping must
    // therefore happen before the lookup, or each call would add another entry.
    EXPECT_EQ(InternBorderSet(set), index);
    EXPECT_EQ(BorderSetCount(), 2u);

    // A different width does.
    set.Sides[bsLeft].Width = 30;
    EXPECT_EQ(InternBorderSet(set), 2);
}

TEST_F(BorderSetTest, SidesWithoutBorderMatchWhateverTheirOtherFields)
{
    TBorderSet a;
    InitBorderSet(a);
    // The fields are width, style, colour and spacing, in that order.
    a.Sides[bsLeft] = TBorderSide { 15, 1, 0, 80 };
    TBorderSet b = a;
    // The right side still has kNoBorderStyle, so its spacing and width must not make the sets
    // differ.
    b.Sides[bsRight].Spacing = 400;
    b.Sides[bsRight].Width = 99;
    EXPECT_EQ(InternBorderSet(a), InternBorderSet(b));
}

TEST_F(BorderSetTest, IndexesOutsideTheTableResolveToNoBorder)
{
    InternBorderSet(SingleBorders(15, 80));
    // The table holds entries 0 and 1 here, so 2 is the first index past the end. Comparing
    // addresses shows that the empty entry itself is returned, not a copy.
    for (int32_t index : { -1, 2, 0x7FFF, 0x8000, int32_t(0x80000000) }) {
        const TBorderSet& set = GetBorderSet(index);
        EXPECT_EQ(&set, &GetBorderSet(0)) << index;
    }
    EXPECT_EQ(GetBorderSet(1).Sides[0].Width, 15);
}

TEST_F(BorderSetTest, EachTestStartsWithAFreshTable)
{
    EXPECT_EQ(BorderSetCount(), 1u);
}

// One comparison of two sides: want is 1 when a wins, -1 when b wins and 0 for a tie. With aNull
// set, a null pointer is passed in place of a.
struct TCompareCase {
    const char* name;
    TBorderSide a;
    TBorderSide b;
    bool aNull;
    int priorityA; // -1: no cells given
    int priorityB;
    int want;
};

class CompareBorderSidesTest : public ::testing::TestWithParam<TCompareCase> { };

TEST_P(CompareBorderSidesTest, PicksTheWinner)
{
    const TCompareCase& c = GetParam();
    // A priority of -1 turns into 255 here, but that value is not used, because a null pointer is
    // passed in that case.
    const uint8_t pa = uint8_t(c.priorityA);
    const uint8_t pb = uint8_t(c.priorityB);
    const int result = CompareBorderSides(
        c.aNull ? nullptr : &c.a, &c.b, c.priorityA < 0 ? nullptr : &pa, c.priorityB < 0 ? nullptr : &pb);
    EXPECT_EQ(result, c.want);
    // The swapped call passes no priorities and needs both sides, so cases with a null side or
    // given priorities are left out.
    if (!c.aNull && c.priorityA < 0) {
        EXPECT_EQ(CompareBorderSides(&c.b, &c.a), -c.want) << "the comparison is antisymmetric";
    }
}

constexpr TBorderSide Side(int32_t width, int32_t style, int32_t colour)
{
    return TBorderSide { width, style, colour, 0 };
}

constexpr int32_t kBlack = 0x000000;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kGreen = 0x00FF00;

// The cases fix the order of the rules. A missing or unset side loses, and style 1 beats another
// style even at width 15 against 60. Then the greater width wins, then the side whose cell has the
// lower priority value, and last the brighter colour. In "PriorityCellLoses" green would win by
// colour, but its priority 1 against 0 decides first.
INSTANTIATE_TEST_SUITE_P(Cases, CompareBorderSidesTest,
    ::testing::Values(
        TCompareCase { "WiderWins", Side(30, 1, kBlack), Side(15, 1, kBlack), false, -1, -1, 1 },
        TCompareCase { "NarrowerLoses", Side(15, 1, kBlack), Side(30, 1, kBlack), false, -1, -1, -1 },
        TCompareCase { "BothNone", Side(15, 255, kBlack), Side(30, 255, kRed), false, -1, -1, 0 },
        TCompareCase { "EqualEverything", Side(15, 1, kRed), Side(15, 1, kRed), false, -1, -1, 0 },
        TCompareCase { "BrighterColourWins", Side(15, 1, kGreen), Side(15, 1, kRed), false, -1, -1, 1 },
        TCompareCase {
            "AutomaticCountsAsDark", Side(15, 1, kAutoColor), Side(15, 1, kWhite), false, -1, -1, -1 },
        TCompareCase {
            "SingleStyleWinsOverOther", Side(15, 1, kBlack), Side(60, 3, kBlack), false, -1, -1, 1 },
        TCompareCase {
            "OtherStyleLosesToSingle", Side(60, 3, kBlack), Side(15, 1, kBlack), false, -1, -1, -1 },
        TCompareCase { "MissingSideLoses", Side(0, 0, 0), Side(15, 1, kBlack), true, -1, -1, -1 },
        TCompareCase {
            "UnsetStyleLoses", Side(15, kUnset32, kBlack), Side(15, 1, kBlack), false, -1, -1, -1 },
        TCompareCase { "PriorityCellLoses", Side(15, 1, kGreen), Side(15, 1, kRed), false, 1, 0, -1 },
        TCompareCase { "OtherPriorityCellLoses", Side(15, 1, kRed), Side(15, 1, kGreen), false, 0, 1, 1 },
        TCompareCase { "WidthBeatsPriority", Side(30, 1, kRed), Side(15, 1, kRed), false, 1, 0, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TableEdges, NearlyEqualLengthsAreOneEdge)
{
    // A difference of up to 3 counts as none, while from 4 on it is returned with its sign.
    EXPECT_EQ(SignificantDifference(1443, 1440), 0);
    EXPECT_EQ(SignificantDifference(1444, 1440), 4);
    EXPECT_EQ(SignificantDifference(1436, 1440), -4);
    EXPECT_TRUE(LengthsNearlyEqual(1440, 1443));
    EXPECT_FALSE(LengthsNearlyEqual(1440, 1444));
    // The true difference is 4294967295, which does not fit into 32 signed bits.
    EXPECT_FALSE(LengthsNearlyEqual(INT32_MIN, INT32_MAX)) << "no overflow at the extremes";
    EXPECT_EQ(SnapToNearValue(1443, { 1440, 2880 }), 1440);
    EXPECT_EQ(SnapToNearValue(1445, { 1440 }), 1445);
    // 1441 is 1 away from both values, so the search order alone decides.
    EXPECT_EQ(SnapToNearValue(1441, { 1440, 1442 }), 1442) << "searched from the end";
}

} // namespace
} // namespace vel
