/*
 * Checks the arithmetic of a scroll bar as plain numbers along one axis, with no window. A range
 * and a bar length go into LayoutScrollBar, which decides the visible parts and gives them start
 * and end pixels; stepping, dragging and hit testing then work from that layout. A layout belongs
 * to the range it was made from, since the thumb's size and place come from the page and position.
 * Tables of cases cover the visible parts and the thumb, and single tests cover the rest.
 */
#include "commands/controls/ScrollBarRules.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

constexpr int32_t kButton = 16;

// The minimum and the small step keep their defaults. The large step is one less than the page, so
// one position stays in view, and is held at 1 or more so that a page of 0 or 1 still moves.
TScrollRange Range(int32_t max, int32_t page, int32_t position = 0)
{
    TScrollRange range;
    range.max = max;
    range.page = page;
    range.position = position;
    range.largeStep = std::max(1, page - 1);
    return range;
}

// The available bits are the parts the bar may have; the visible bits are those left once the
// length is taken into account.
struct TLayoutCase {
    const char* name;
    int32_t length;
    uint8_t available;
    uint8_t visible;
};

class ScrollBarLayoutParts : public testing::TestWithParam<TLayoutCase> { };

TEST_P(ScrollBarLayoutParts, ShowsWhatFits)
{
    const TLayoutCase& c = GetParam();
    TScrollRange range = Range(99, 10);
    EXPECT_EQ(LayoutScrollBar(range, c.available, c.length, kButton).visible, c.visible);
}

constexpr uint8_t kAll = kArrowParts | kExtraButtonParts;

// In TwoExtrasFit the bar is 72 pixels: four buttons take 64 and leave 8 for the track, while a
// fifth would need 80. OneArrowMeansAll passes the thumb's bit alone and still gets the whole
// arrow set. The case names become test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Lengths, ScrollBarLayoutParts,
    testing::Values(
        // Shorter than two buttons: the arrows only, no track and no thumb.
        TLayoutCase {
            "ShorterThanTwoButtons", 24, kArrowParts, PartBit(spFirstArrow) | PartBit(spSecondArrow) },
        TLayoutCase { "ExactlyTwoButtons", 32, kArrowParts, PartBit(spFirstArrow) | PartBit(spSecondArrow) },
        TLayoutCase { "Normal", 200, kArrowParts, kArrowParts }, TLayoutCase { "AllExtras", 200, kAll, kAll },
        // Room for two extra buttons only: the middle one goes first.
        TLayoutCase { "TwoExtrasFit", 4 * kButton + 8, kAll,
            PartBit(spFirstArrow) | PartBit(spSecondArrow) | PartBit(spExtraFirst) | PartBit(spExtraLast)
                | PartBit(spTrack) | PartBit(spThumb) },
        TLayoutCase { "FillerWithExtras", 300, kAll | PartBit(spFiller), kAll | PartBit(spFiller) },
        TLayoutCase { "OneArrowMeansAll", 200, PartBit(spThumb), kArrowParts }),
    [](const testing::TestParamInfo<TLayoutCase>& info) { return std::string(info.param.name); });

TEST(ScrollBarRulesTest, PartsStackFromTheFarEnd)
{
    TScrollRange range = Range(99, 10);
    const TScrollLayout layout = LayoutScrollBar(range, kAll, 200, kButton);
    EXPECT_EQ(layout.parts[spFirstArrow].start, 0);
    EXPECT_EQ(layout.parts[spExtraLast].end, 200);
    EXPECT_EQ(layout.parts[spExtraMiddle].end, 200 - kButton);
    EXPECT_EQ(layout.parts[spExtraFirst].end, 200 - 2 * kButton);
    EXPECT_EQ(layout.parts[spSecondArrow].end, 200 - 3 * kButton);
    EXPECT_EQ(layout.parts[spTrack].start, kButton);
    // Four buttons lie beyond the track, the second arrow and three extras, so it ends at 200 - 64
    // = 136.
    EXPECT_EQ(layout.parts[spTrack].end, 200 - 4 * kButton);
}

struct TThumbCase {
    const char* name;
    int32_t max, page, position;
    int32_t thumbStart, thumbEnd; // on a 232-pixel bar: the track runs from 16 to 216 (200 pixels)
};

class ScrollBarThumb : public testing::TestWithParam<TThumbCase> { };

TEST_P(ScrollBarThumb, SizedByThePageAndPlacedByThePosition)
{
    const TThumbCase& c = GetParam();
    TScrollRange range = Range(c.max, c.page, c.position);
    const TScrollLayout layout = LayoutScrollBar(range, kArrowParts, 232, kButton);
    EXPECT_EQ(layout.parts[spThumb].start, c.thumbStart);
    EXPECT_EQ(layout.parts[spThumb].end, c.thumbEnd);
    // The track is 200 pixels here, so the least thumb length comes to one button, 16.
    EXPECT_GE(layout.parts[spThumb].end - layout.parts[spThumb].start, std::min(200, kButton));
}

// In Huge the page is about half the range, so the thumb is 100 and the free track 100; the
// position is half way, giving 16 + 50 = 66. The product 200 x 2^30 does not fit in 32 bits, so
// the sums need a wider type.
INSTANTIATE_TEST_SUITE_P(Ranges, ScrollBarThumb,
    testing::Values(
        // 200 x 10 / 100 = 20 long; free track 180; position 45 of 90 = half way: 16 + 90.
        TThumbCase { "Middle", 100, 10, 45, 106, 126 }, TThumbCase { "Top", 100, 10, 0, 16, 36 },
        TThumbCase { "Bottom", 100, 10, 90, 196, 216 },
        // A tiny page still gives a thumb one button long.
        TThumbCase { "NeverShorterThanAButton", 1000000, 1, 0, 16, 32 },
        // A page as large as the range: the thumb fills the track, nothing divides by zero.
        TThumbCase { "PageEqualsRange", 100, 100, 0, 16, 216 },
        // A page larger than the range is clamped to it.
        TThumbCase { "PageLargerThanRange", 100, 500, 0, 16, 216 },
        TThumbCase { "EmptyRange", 0, 0, 0, 16, 216 },
        // The full 32-bit range.
        TThumbCase { "Huge", INT32_MAX, 1 << 30, INT32_MAX / 4, 66, 166 }),
    [](const testing::TestParamInfo<TThumbCase>& info) { return std::string(info.param.name); });

TEST(ScrollBarRulesTest, StepsByPartAndStaysInTheRange)
{
    TScrollRange range = Range(99, 10, 5);
    range.smallStep = 3;
    TScrollLayout layout = LayoutScrollBar(range, kArrowParts, 232, kButton);
    EXPECT_EQ(StepScrollPosition(range, layout, spFirstArrow, 0), 2);
    EXPECT_EQ(StepScrollPosition(range, layout, spSecondArrow, 0), 8);
    // The thumb starts near the top, so 215 is below it and 17 above it. A page step is 9: 5 + 9 =
    // 14, and 5 - 9 = -4 is held at 0.
    EXPECT_EQ(StepScrollPosition(range, layout, spTrack, 215), 14) << "towards the mouse below the thumb";
    EXPECT_EQ(StepScrollPosition(range, layout, spTrack, 17), 0) << "not below the minimum";
    EXPECT_EQ(StepScrollPosition(range, layout, spThumb, 100), 5);
    range.position = 89;
    // 89 + 3 = 92 is past the last position, 99 - 10 + 1 = 90, and is cut back to it.
    EXPECT_EQ(StepScrollPosition(range, layout, spSecondArrow, 0), 90)
        << "max - page + 1 is the last position";
}

TEST(ScrollBarRulesTest, ThumbDragFollowsTheMouse)
{
    TScrollRange range = Range(99, 10);
    TScrollLayout layout = LayoutScrollBar(range, kArrowParts, 232, kButton);
    // The free track is 180 pixels for 90 positions: two pixels a position.
    EXPECT_EQ(layout.freeTrack, 180);
    // The last argument is where in the thumb the mouse took hold. 81 - 5 - 16 = 60 pixels along
    // the free track, at two pixels a position, is 30.
    EXPECT_EQ(ThumbDragPosition(range, layout, 16 + 5 + 60, 5), 30);
    EXPECT_EQ(ThumbDragPosition(range, layout, 1000, 5), 90);
    EXPECT_EQ(ThumbDragPosition(range, layout, -50, 5), 0);
    // A thumb that fills its track has nowhere to go: the position stays.
    TScrollRange full = Range(99, 100, 0);
    TScrollLayout fullLayout = LayoutScrollBar(full, kArrowParts, 232, kButton);
    EXPECT_EQ(fullLayout.freeTrack, 0);
    // With a free track of 0 there is no pixel-to-position ratio to divide by.
    EXPECT_EQ(ThumbDragPosition(full, fullLayout, 150, 5), 0);
}

TEST(ScrollBarRulesTest, HitTestFindsTheThumbOverTheTrack)
{
    TScrollRange range = Range(99, 10, 45);
    const TScrollLayout layout = LayoutScrollBar(range, kArrowParts, 232, kButton);
    EXPECT_EQ(ScrollPartAt(layout, 0), spFirstArrow);
    // Pixel 110 lies within both the thumb and the track, so the thumb has to win.
    EXPECT_EQ(ScrollPartAt(layout, 110), spThumb);
    EXPECT_EQ(ScrollPartAt(layout, 50), spTrack);
    EXPECT_EQ(ScrollPartAt(layout, 231), spSecondArrow);
    // Part ends are exclusive: 231 is the last pixel of a 232-pixel bar.
    EXPECT_EQ(ScrollPartAt(layout, 232), spNone);
}

TEST(ScrollBarRulesTest, HeldButtonsRepeatAfterHalfASecond)
{
    EXPECT_FALSE(RepeatStepsOnTick(9));
    EXPECT_TRUE(RepeatStepsOnTick(10));
    // The delay is counted in ticks, so changing the tick length alone would change the wait; the
    // product is what must hold.
    EXPECT_EQ(kScrollRepeatMs * kScrollRepeatDelayTicks, 500);
}

} // namespace
} // namespace vel
