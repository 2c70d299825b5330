// The wheel and the auto-scroll of a drag: how far a notch scrolls, when the wheel zooms instead,
// and how fast a drag past the window's edge scrolls.
#include "editing/input/ViewScrolling.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

struct TWheelCase {
    const char* name;
    uint8_t keys;
    int32_t distance;
    int32_t linesPerNotch;
    int direction;
    int command;
    int32_t pixels;
};

class WheelTest : public ::testing::TestWithParam<TWheelCase> { };

TEST_P(WheelTest, NotchesScrollOrZoom)
{
    const TWheelCase& c = GetParam();
    const TWheelResult r = WheelAction(c.keys, c.distance, c.linesPerNotch, c.direction, 500);
    EXPECT_EQ(r.Command, c.command) << c.name;
    EXPECT_EQ(r.Pixels, c.pixels) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Wheel, WheelTest,
    ::testing::Values(TWheelCase { "one notch of three lines", 0, 120, 3, 1, 0, 48 },
        TWheelCase { "up", 0, 120, 3, -1, 0, -48 },
        TWheelCase { "a partial notch counts whole", 0, 40, 3, 1, 0, 48 },
        TWheelCase { "two notches", 0, 240, 3, 1, 0, 96 },
        TWheelCase { "shift scrolls a page", 1, 120, 3, 1, 0, 500 },
        TWheelCase { "screen per notch", 0, 120, -1, 1, 0, 500 },
        TWheelCase { "lines reaching a page", 0, 120, 40, 1, 0, 500 },
        TWheelCase { "ctrl up zooms in", 4, 120, 3, -1, cmIncreaseZoomFactor10, 0 },
        TWheelCase { "ctrl down zooms out", 4, 360, 3, 1, cmDecreaseZoomFactor10, 0 },
        TWheelCase { "ctrl shift does nothing", 5, 120, 3, 1, 0, 0 },
        TWheelCase { "alt does nothing", 2, 120, 3, 1, 0, 0 }),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// A drag 16 pixels beyond the inner edge scrolls 9 pixels per tick (five ninths, rounded); inside
// the inner rectangle nothing scrolls, and each side scrolls its own way.
TEST(AutoScroll, StepsGrowWithTheDistanceBeyondTheEdge)
{
    EXPECT_EQ(AutoScrollStep(16), 9);
    EXPECT_EQ(AutoScrollStep(0), 0);
    EXPECT_EQ(AutoScrollStep(1), 1); // 0.56
    EXPECT_EQ(AutoScrollStep(9), 5);
    EXPECT_EQ(AutoScrollStep(100), 56); // 55.6
    const TRect area = TRect::FromBox(0, 0, 400, 300);
    EXPECT_EQ(AutoScrollDelta({ 200, 150 }, area).y, 0);
    EXPECT_EQ(AutoScrollDelta({ 200, 300 }, area).y, 9);
    EXPECT_EQ(AutoScrollDelta({ 200, -16 }, area).y, -18);
    EXPECT_EQ(AutoScrollDelta({ 0, 150 }, area).x, -9);
    EXPECT_EQ(AutoScrollDelta({ 200, 150 }, area).x, 0);
}

} // namespace
} // namespace vel
