// The split bar's arithmetic and the drop rules of a document window.
#include "shell/docwindow/SplitResizer.h"
#include "shell/docwindow/DropRules.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// A side-by-side window 1004 pixels wide: panes of 500 on either side of a 4-pixel bar at 500.
constexpr TSplitAxis kAxis { 0, 1004, 500, 4 };

// offset is the distance in pixels from the bar's start at 500, negative to the left; ratio is in
// hundredths of a percent, so 5050 is 50.5 %.
struct TRatioCase {
    const char* name;
    int32_t offset;
    int32_t ratio;
};

class SplitRatioTest : public ::testing::TestWithParam<TRatioCase> { };

// An offset may lead outside the window: -1000 from 500 is -500, and the result is held at 2000.
TEST_P(SplitRatioTest, StepsOfHalfAPercentBetweenTwentyAndEighty)
{
    EXPECT_EQ(SplitRatioFromOffset(kAxis, GetParam().offset), GetParam().ratio);
}

// 500 / 1004 is 4980.08: the bar's own place taken to the nearest multiple of 50 is 5000.
INSTANTIATE_TEST_SUITE_P(Cases, SplitRatioTest,
    ::testing::Values(TRatioCase { "DragEndingWhereItBegan", 0, 5000 },
        TRatioCase { "OneStepRight", 6, 5050 }, // 506 -> 5039.8: 39 goes up to 5050
        TRatioCase { "FarLeftStopsAt20", -1000, 2000 }, TRatioCase { "FarRightStopsAt80", 1000, 8000 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplitResizerTest, ARemainderOf25GoesUp)
{
    // A pane area of 10000 pixels: the position is the ratio.
    constexpr TSplitAxis wide { 0, 10000, 5000, 4 };
    // Position 2525 is 25 past 2500, exactly halfway to the next step, and gives 2550; 2524 is
    // only 24 past and falls back to 2500.
    EXPECT_EQ(SplitRatioFromOffset(wide, 2525 - 5000), 2550);
    EXPECT_EQ(SplitRatioFromOffset(wide, 2524 - 5000), 2500);
}

TEST(SplitResizerTest, TheLineStandsWhereTheRatioPutsTheBar)
{
    // The way back measures over the 1000 pixels the two panes share, not the full 1004: 5000
    // gives 500, the bar's own place, hence 0. Over 1004 it would give 502, and the line would
    // start 2 pixels off.
    EXPECT_EQ(SplitOffsetFromRatio(kAxis, 5000), 0);
    EXPECT_EQ(SplitOffsetFromRatio(kAxis, 2000), 200 - 500);
    EXPECT_EQ(SplitOffsetFromRatio(kAxis, 8000), 800 - 500);
}

TEST(SplitResizerTest, TheHintShowsThePercentageWithoutTrailingZeros)
{
    EXPECT_EQ(SplitRatioHint(4550), "45.5 %");
    EXPECT_EQ(SplitRatioHint(5000), "50 %");
    EXPECT_EQ(SplitRatioHint(2005), "20.05 %");
}

TEST(DropRulesTest, AWindowTakesWhatItCanPasteUnlessItIsReadOnlyOrDropsAreOff)
{
    // The refused cases are copies of this accepted drop with one field changed, so a refusal can
    // only come from that field. dragDropEnabled is not set here and has to start as true.
    TDropSituation text;
    text.pasteable = true;
    text.sourceAllowsCopy = true;
    EXPECT_TRUE(AcceptsDrop(text));
    TDropSituation readOnly = text;
    readOnly.readOnly = true;
    EXPECT_FALSE(AcceptsDrop(readOnly));
    TDropSituation off = text;
    off.dragDropEnabled = false;
    EXPECT_FALSE(AcceptsDrop(off));
    TDropSituation nothing = text;
    nothing.pasteable = false;
    EXPECT_FALSE(AcceptsDrop(nothing));
    nothing.files = true;
    EXPECT_TRUE(AcceptsDrop(nothing)) << "a file list is taken";
    TDropSituation linkOnly = text;
    linkOnly.sourceAllowsCopy = false;
    EXPECT_FALSE(AcceptsDrop(linkOnly));
}

TEST(DropRulesTest, CtrlCopiesCtrlShiftMoves)
{
    // Without keys a drag moves, but it falls back to copying when the last argument says the
    // source allows no move. A false first argument gives None here even though a move is allowed.
    EXPECT_EQ(DropEffectFor(true, false, false, true), TDropEffect::Move);
    EXPECT_EQ(DropEffectFor(true, true, false, true), TDropEffect::Copy);
    EXPECT_EQ(DropEffectFor(true, true, true, true), TDropEffect::Move);
    EXPECT_EQ(DropEffectFor(true, false, false, false), TDropEffect::Copy) << "the source allows no move";
    EXPECT_EQ(DropEffectFor(false, false, false, true), TDropEffect::None);
    EXPECT_EQ(DroppedFilesMode(false), 1);
    EXPECT_EQ(DroppedFilesMode(true), 2);
}

} // namespace
} // namespace vel
