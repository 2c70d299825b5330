/*
 * Checks how tab stops are packed into 32-bit values, held in a table, searched, pooled and
 * expanded. The first tests use plain TTabTable values; the later ones go through TabManager().
 * There InternTable turns a table into an index, the paragraph format carries that index under
 * ppTabs, and BuildParTabs leaves the expanded stops in WorkTable.
 */
#include "document/model/TabStops.h"

#include "support/EngineFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace vel {
namespace {

std::vector<int32_t> Positions(const TTabTable& t)
{
    std::vector<int32_t> v;
    for (uint32_t s : t.Stops)
        v.push_back(TabStopPosition(s));
    return v;
}

TEST(TabStops, PackingRaisesAndCutsFields)
{
    for (int32_t p : { 0, 10, -5, 15 })
        EXPECT_EQ(TabStopPosition(PackTabStop(p, taRight, tlDots)), 15) << p;
    TTabStopInfo info;
    // Oversized fields lose their high bits instead of spilling into a neighbour: the position
    // keeps 24 bits, so 0x1234567 becomes 0x234567.
    UnpackTabStop(PackTabStop(0x1234567, 0x13, 0x22), info);
    EXPECT_EQ(info.Position, 0x234567);
    EXPECT_EQ(info.Alignment, 3);
    EXPECT_EQ(info.Leader, 2);

    TTabTable t;
    // Built by hand, so position 3 has not been through PackTabStop; adding must still raise it to
    // 15.
    AddPackedTabStop(t, (uint32_t(taCenter) << 24) | (uint32_t(tlUnderline) << 28) | 3);
    ASSERT_EQ(t.Count(), 1);
    EXPECT_EQ(TabStopPosition(t.Stops[0]), 15);
    EXPECT_EQ(TabStopAlignment(t.Stops[0]), taCenter);
    EXPECT_EQ(TabStopLeader(t.Stops[0]), tlUnderline);
}

TEST(TabStops, AddingFindingDeleting)
{
    TTabTable t;
    AddTabStop(t, 720, taLeft, tlNone);
    AddTabStop(t, 720, taLeft, tlNone);
    EXPECT_EQ(t.Count(), 1);
    AddTabStop(t, 720, taDecimal, tlNone); // same place, other alignment: both kept
    EXPECT_EQ(t.Count(), 2);
    // Two entries share 720 here, and deleting by position removes just one of them, the decimal
    // stop.
    EXPECT_EQ(FindTabStop(t, 720), 1);
    EXPECT_FALSE(HasTabStop(t, 721));
    DeleteTabStop(t, 720);
    EXPECT_EQ(t.Count(), 1);
    EXPECT_EQ(TabStopAlignment(t.Stops[0]), taLeft);

    // Additions to a full table are dropped, so the count stops at the limit.
    TTabTable full;
    for (int32_t i = 1; i <= 60; ++i)
        AddTabStop(full, i * 100, taLeft, tlNone);
    EXPECT_EQ(full.Count(), MaxTabStops());
}

TEST(TabStops, NextStopSkipsBarsAndFallsBackToFarEnd)
{
    TTabTable t;
    AddTabStop(t, 500, taBar, tlNone);
    // A bar stop is no target for a tab. With nothing else to find, the result lies at 0xFFFFFF,
    // the largest 24-bit position.
    EXPECT_EQ(TabStopPosition(NextTabStop(t, 0)), 16777215);
    AddTabStop(t, 900, taRight, tlDots);
    SortTabStops(t);
    EXPECT_EQ(NextTabStop(t, 0), PackTabStop(900, taRight, tlDots));
    EXPECT_EQ(TabStopPosition(NextTabStop(t, 900)), 16777215);
}

class TabPool : public test::EngineTest { };

TEST_F(TabPool, InterningSharesEqualTables)
{
    TTabManager& m = TabManager();
    // Index 0 stands for the empty table, and Table returns null for it.
    EXPECT_EQ(m.InternTable(TTabTable {}), 0);
    TTabTable a, b, c;
    AddTabStop(a, 720, taLeft, tlNone);
    AddTabStop(a, 1440, taCenter, tlNone);
    b = a;
    AddTabStop(c, 1440, taCenter, tlNone);
    AddTabStop(c, 720, taLeft, tlNone);
    const int32_t ia = m.InternTable(a);
    EXPECT_GE(ia, 1);
    EXPECT_EQ(m.InternTable(b), ia);
    EXPECT_NE(m.InternTable(c), ia); // other order, other table
    EXPECT_EQ(*m.Table(ia), a);
    EXPECT_EQ(m.Table(0), nullptr);
    EXPECT_EQ(m.Table(-3), nullptr);
}

struct TExpandCase {
    const char* name;
    std::vector<int32_t> own; // own stop positions, negative = a bar stop at -position
    int32_t rightIndent;
    int32_t defaultTab;
    std::vector<int32_t> expectedHead; // the first stops of the expansion
    size_t expectedCount;
};

class TabExpansion : public test::EngineTest, public ::testing::WithParamInterface<TExpandCase> { };

TEST_P(TabExpansion, OwnStopsThenDefaultStops)
{
    const TExpandCase& c = GetParam();
    TTabTable own;
    for (int32_t p : c.own)
        AddTabStop(own, p < 0 ? -p : p, p < 0 ? taBar : taLeft, tlNone);
    TParFormat f = DefaultParFormat();
    SetParAttr(f, ppTabs, TabManager().InternTable(own));
    SetParAttr(f, ppRightIndent, c.rightIndent);
    TabManager().BuildParTabs(f, c.defaultTab);
    const std::vector<int32_t> got = Positions(TabManager().WorkTable());
    // Without this check the iterator range below could run past the end of got.
    ASSERT_GE(got.size(), c.expectedHead.size());
    EXPECT_EQ(
        std::vector<int32_t>(got.begin(), got.begin() + ptrdiff_t(c.expectedHead.size())), c.expectedHead);
    EXPECT_EQ(got.size(), c.expectedCount);
}

// Default stops are multiples of the width up to 31680 minus the right indent: 44 * 720 = 31680.
// After an own stop at 1500 they resume at 2160, the third multiple, which leaves 42; the bar at
// 1200 is left out. A width of 1 with indent 30000 gives 15 to 1680, or 1666 stops, as 15 is the
// lowest position. The first stop is kept even beyond the limit.
INSTANTIATE_TEST_SUITE_P(Tabs, TabExpansion,
    ::testing::Values(TExpandCase { "DefaultsOnly", {}, 0, 720, { 720, 1440, 2160 }, 44 },
        TExpandCase {
            "OwnThenDefaultsAfterLast", { 1000, -1200, 1500 }, 0, 720, { 1000, 1500, 2160 }, 2 + 42 },
        TExpandCase { "RightIndentBeyondLimitKeepsOne", {}, 32000, 720, { 720 }, 1 },
        TExpandCase { "FirstOwnBeyondLimitNoDefaults", { 20000 }, 20000, 720, { 20000 }, 1 },
        TExpandCase { "ZeroDefaultWidthIsSafe", {}, 0, 0, { 720, 1440 }, 44 },
        TExpandCase { "TinyDefaultWidth", {}, 30000, 1, { 15, 16, 17 }, 1666 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TabPool, ExpansionCacheFollowsIndexAndWidth)
{
    TTabManager& m = TabManager();
    TParFormat f = DefaultParFormat();
    m.BuildParTabs(f, 720);
    EXPECT_EQ(TabStopPosition(m.WorkTable().Stops[0]), 720);
    // The table index is the same as before, so a result cached by index alone would still give
    // 720.
    m.BuildParTabs(f, 1000);
    EXPECT_EQ(TabStopPosition(m.WorkTable().Stops[0]), 1000);
}

} // namespace
} // namespace vel
