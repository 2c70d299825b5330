// Where the bars put things: items in rows with the rest for the extension, the band's bars with
// scrolling and the Help toolbar at the far end, the Document Bar's tabs.
#include "commands/toolbars/BarLayout.h"
#include "commands/toolbars/ToolbarTables.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Hand-built inputs go to three layout calculations, and the rectangles, positions and flags that
// come back are compared with pixel sums worked out by hand: LayoutBar for the items of one
// toolbar, ArrangeBand for a band of whole bars, LayoutDocBar for document tabs. No window is
// made. The item and tab sums hold at 96 DPI, a setting shared by the whole process, so it is set
// before metrics are computed or tabs are laid out. An empty rectangle in a tab result means that
// the tab is not shown.
TToolbarMetrics Compact96()
{
    SetToolbarDpi(96);
    return ComputeToolbarMetrics(bsNormal, true); // B 30, G 2, A 11
}

std::vector<TBarItem> Buttons(int n)
{
    return std::vector<TBarItem>(size_t(n), TBarItem {});
}

TEST(BarLayout, ItemsFillRowsAndTheRestGoesToTheExtension)
{
    const TToolbarMetrics m = Compact96();
    TBarLayoutInput in;
    in.items = Buttons(20);
    in.width = 143; // the Font toolbar's default width: 4 cells of 32 per row (1 + 4 x 32 + 1 + 2 <= 143)
    in.maxRows = 3;
    in.hasExtension = true;
    const TBarLayoutResult out = LayoutBar(in, m);
    // Three rows of four cells take items 0 to 11, so item 12 is the first one left for the
    // extension.
    EXPECT_EQ(out.placed.size(), 12u);
    EXPECT_EQ(out.firstOverflow, 12);
    EXPECT_EQ(out.rowsUsed, 3);
    EXPECT_EQ(out.height, 3 * (30 + 2) + 2);
    EXPECT_EQ(out.placed[0].rect.left, 1 + 2);
    // Item 4 opens the second row: 2 above the first row plus 30 + 2 for that row gives a top of
    // 34.
    EXPECT_EQ(out.placed[4].rect.top, 2 + 32);
}

TEST(BarLayout, AShortListKeepsTheHeightOfTheMaximumRows)
{
    const TToolbarMetrics m = Compact96();
    TBarLayoutInput in;
    in.items = Buttons(2);
    in.width = 143;
    in.maxRows = 3;
    in.hasExtension = true;
    const TBarLayoutResult out = LayoutBar(in, m);
    EXPECT_EQ(out.rowsUsed, 1);
    // The height follows maxRows and not rowsUsed: 3 x 32 + 2 = 98, although both buttons stand in
    // the first row.
    EXPECT_EQ(out.height, 3 * 32 + 2);
    EXPECT_EQ(out.firstOverflow, -1);
}

TEST(BarLayout, OneUnlimitedRowWithoutAnExtensionPlacesEverything)
{
    const TToolbarMetrics m = Compact96();
    TBarLayoutInput in;
    in.items = Buttons(10);
    // Ten buttons of 32 need about 320 pixels. With a single row and no extension to take the
    // rest, they run past the width of 50 instead of wrapping or being left out.
    in.width = 50;
    in.maxRows = 1;
    const TBarLayoutResult out = LayoutBar(in, m);
    EXPECT_EQ(out.placed.size(), 10u);
    EXPECT_EQ(out.placed[9].rect.top, out.placed[0].rect.top);
}

TEST(BarLayout, HiddenRowBreakStartsARowWithoutAControlAndSplitButtonsCarryArrows)
{
    const TToolbarMetrics m = Compact96();
    TBarLayoutInput in;
    in.items = { TBarItem { TBarItemKind::SplitButton }, TBarItem { TBarItemKind::HiddenRowBreak },
        TBarItem { TBarItemKind::Combo, 93 } };
    in.width = 300;
    in.maxRows = 3;
    in.hasExtension = true;
    const TBarLayoutResult out = LayoutBar(in, m);
    ASSERT_EQ(out.placed.size(), 2u);
    EXPECT_EQ(out.placed[0].arrowWidth, 11);
    // The arrow's 11 pixels do not widen the rectangle, which stays at B = 30.
    EXPECT_EQ(out.placed[0].rect.Width(), 30);
    // The break gets no entry in placed, so the combo is entry 1 there while its index still leads
    // back to item 2 of the input.
    EXPECT_EQ(out.placed[1].index, 2);
    EXPECT_EQ(out.placed[1].rect.top, 2 + 32);
    EXPECT_EQ(out.placed[1].rect.Width(), 93);
    // The widest item sets the minimum: the combo's 93 plus 6 around it gives 99.
    EXPECT_EQ(MinimumToolbarWidth(in.items, m), 93 + 4 + 2);
}

// Bars 0 to 6 and the Help toolbar, bar 30; a bar's number is both its place in extents and its
// bit in visible. The extents add up to 812 + 47 = 859, so a band of 400 has to scroll and one of
// 1200 has room to spare.
TBandInput DefaultBand(int32_t length)
{
    TBandInput in;
    const int32_t widths[] = { 134, 111, 143, 134, 143, 68, 79 };
    for (int i = 0; i < 7; ++i)
        in.extents[size_t(i)] = widths[i];
    in.extents[30] = 47;
    in.visible = 0x7F | (1u << 30);
    in.length = length;
    return in;
}

TEST(BandArrange, NarrowBandScrollsWithTheBackArrowDisabled)
{
    TBandResult out = ArrangeBand(DefaultBand(400));
    EXPECT_TRUE(out.scrolling);
    EXPECT_FALSE(out.backEnabled);
    EXPECT_TRUE(out.forwardEnabled);
    EXPECT_TRUE(out.shown[0]);
    EXPECT_FALSE(out.shown[30]);
    // The first 24 pixels belong to the back arrow, even while it is disabled.
    EXPECT_EQ(out.position[0], 24);
    // Scrolling forward past switched-off toolbars: the next shown is the next visible one.
    TBandInput in = DefaultBand(400);
    // Without bar 1 the others still take 748 pixels, so the band keeps scrolling. Bar 0 now lies
    // before the first shown bar, which is why the back arrow becomes enabled.
    in.visible &= ~(1u << 1);
    in.firstShown = 2;
    out = ArrangeBand(in);
    EXPECT_TRUE(out.backEnabled);
    EXPECT_FALSE(out.shown[0]);
    EXPECT_TRUE(out.shown[2]);
}

TEST(BandArrange, HelpToolbarSitsAtTheRightEndWithoutScrolling)
{
    const TBandResult out = ArrangeBand(DefaultBand(1200));
    EXPECT_FALSE(out.scrolling);
    ASSERT_TRUE(out.shown[30]);
    EXPECT_EQ(out.position[30] + out.extent[30], 1200);
    EXPECT_GT(out.helpShift, 0);
}

TEST(BandArrange, ANewContextToolbarIsScrolledIntoView)
{
    TBandInput in = DefaultBand(400);
    in.extents[19] = 100;
    in.visible |= 1u << 19;
    // The seven default bars alone take 812 pixels, so bar 19 needs scrolling to be seen. Its end
    // may reach 376 at most, as the last 24 pixels are for the forward arrow.
    in.ensureVisible = 19;
    const TBandResult out = ArrangeBand(in);
    EXPECT_TRUE(out.shown[19]);
    EXPECT_LE(out.position[19] + out.extent[19], 400 - 24);
}

TEST(BandArrange, ABarWiderThanTheBandShowsFromItsStart)
{
    TBandInput in;
    in.extents[0] = 500;
    in.extents[1] = 100;
    in.visible = 0b11;
    in.length = 300;
    // A bar of 500 cannot be wholly visible in 300, so the request is met by showing its start,
    // right after the back arrow.
    in.ensureVisible = 0;
    const TBandResult out = ArrangeBand(in);
    EXPECT_TRUE(out.shown[0]);
    EXPECT_EQ(out.position[0], 24);
    // Moving back stops at the first bar that does not fit: nothing loops.
    in.firstShown = 1;
    // With -1 no bar is asked into view, and firstShown alone sets the scroll position.
    in.ensureVisible = -1;
    const TBandResult back = ArrangeBand(in);
    EXPECT_EQ(back.firstShown, 1);
}

TEST(DocBarLayout, ThreeCentredTabsSitInTheMiddle)
{
    SetToolbarDpi(96);
    TDocBarInput in;
    in.documents = 3;
    in.width = 1000;
    in.position = dbpTop;
    in.centered = true;
    const TDocBarResult out = LayoutDocBar(in);
    ASSERT_EQ(out.tabs.size(), 3u);
    EXPECT_FALSE(out.scrolling);
    EXPECT_EQ(out.tabs[0].Width(), 160);
    const int32_t leftGap = out.tabs[0].left;
    const int32_t rightGap = 1000 - out.tabs[2].right;
    // Three tabs of 160 leave about 520 pixels, near 260 on each side; a difference of up to 4
    // passes.
    EXPECT_NEAR(leftGap, rightGap, 4);
}

TEST(DocBarLayout, ManyTabsScrollAndKeepTheActiveOneInView)
{
    SetToolbarDpi(96);
    TDocBarInput in;
    in.documents = 30;
    in.active = 25;
    in.width = 600;
    in.position = dbpBottom;
    const TDocBarResult out = LayoutDocBar(in);
    EXPECT_TRUE(out.scrolling);
    // The result keeps an entry for each document, shown or not, so tabs can be indexed by
    // document number.
    EXPECT_FALSE(out.tabs[25].IsEmpty());
    EXPECT_TRUE(out.tabs[0].IsEmpty());
    EXPECT_TRUE(out.backEnabled);
}

TEST(DocBarLayout, TinyBarsKeepOneColumnAndNoNegativeWidths)
{
    SetToolbarDpi(96);
    for (int32_t width : { 0, 1, 10, 70 })
        for (int position : { int(dbpEmbedded), int(dbpTop), int(dbpBottom), int(dbpLeft), int(dbpRight) })
            for (const bool vertical : { false, true }) {
                TDocBarInput in;
                in.documents = 5;
                in.width = width;
                in.height = width;
                in.position = position;
                in.vertical = vertical;
                in.rows = 2;
                const TDocBarResult out = LayoutDocBar(in);
                int shown = 0;
                for (const TRect& tab : out.tabs) {
                    EXPECT_GE(tab.Width(), 0);
                    EXPECT_GE(tab.Height(), 0);
                    shown += !tab.IsEmpty();
                }
                // Even a bar of size 0 must yield one tab with an area, so a tab may be larger
                // than its bar.
                EXPECT_GE(shown, 1) << width << " " << position << " " << vertical;
            }
}

// Embedded with two rows of three tabs and eight documents: six tabs in the bar; the overflow bar
// gets the rest, and a "More..." line only when even it cannot show them all.
TEST(DocBarLayout, EmbeddedGridPlacesWhatFitsAndTheOverflowEndsWithMore)
{
    SetToolbarDpi(96);
    TDocBarInput in;
    in.position = dbpEmbedded;
    in.documents = 8;
    in.width = 3 * 120 + 10;
    in.rows = 2;
    in.button = 30;
    in.gap = 2;
    const TDocBarResult bar = LayoutDocBar(in);
    EXPECT_EQ(bar.tabsPerRow, 3);
    EXPECT_EQ(bar.placed, 6);
    EXPECT_EQ(bar.tabs[3].top, bar.tabs[0].top + 32); // the second row, B + G further down
    EXPECT_TRUE(bar.tabs[6].IsEmpty());
    // The same input now describes the overflow bar, holding the 2 documents left over from 8.
    // They fit into its two rows, so no further line is needed.
    in.documents = 2;
    in.moreTab = true;
    EXPECT_TRUE(LayoutDocBar(in).more.IsEmpty());
    // Seven is one more than 2 x 3: six tabs are placed and the last line takes a third row,
    // giving 3 x 32 + 2 = 98.
    in.documents = 7;
    const TDocBarResult overflow = LayoutDocBar(in);
    EXPECT_EQ(overflow.placed, 6);
    ASSERT_FALSE(overflow.more.IsEmpty());
    EXPECT_EQ(overflow.barExtent, 3 * 32 + 2);
}

// Tabs on end at the left: the rows become columns, each tab taller than wide; the bar is as wide
// as its rows.
TEST(DocBarLayout, VerticalTabsStandInColumns)
{
    SetToolbarDpi(96);
    TDocBarInput in;
    in.position = dbpLeft;
    in.vertical = true;
    in.documents = 12;
    in.rows = 2;
    // Two columns of 26 with 3 before and 2 after them make 57, and barExtent must come back as
    // the same number.
    in.width = 3 + 2 * 26 + 2;
    in.height = 800;
    const TDocBarResult out = LayoutDocBar(in);
    EXPECT_EQ(out.barExtent, in.width);
    for (const TRect& tab : out.tabs) {
        ASSERT_FALSE(tab.IsEmpty());
        EXPECT_GT(tab.Height(), tab.Width());
        EXPECT_LE(tab.right, in.width);
    }
    // Six down the first column, the other six in the second.
    EXPECT_EQ(out.tabs[0].left, out.tabs[5].left);
    EXPECT_GT(out.tabs[1].top, out.tabs[0].top);
    EXPECT_GT(out.tabs[6].left, out.tabs[0].left);
    EXPECT_EQ(out.tabs[6].top, out.tabs[0].top);
    // A size of 0 still counts as one row. 44 is one row of 26 with 4 around it and 14 over,
    // enough for a second row. 200 would hold seven rows of 26 but gives five.
    for (const auto& [size, rows] : { std::pair { 0, 1 }, { 30, 1 }, { 4 + 26 + 14, 2 }, { 200, 5 } })
        EXPECT_EQ(DocBarRowsForSize(size), rows) << size;
}

} // namespace
} // namespace vel
