#include "editing/input/ViewScrolling.h"

#include <cstdlib>

namespace vel {

namespace {

constexpr uint8_t kShiftKey = 1;
constexpr uint8_t kCtrlKey = 4;

// The distance beyond one edge pair: negative before `low`, positive past `high`, 0 between.
int32_t StepBeyond(int32_t v, int32_t low, int32_t high)
{
    if (v <= low)
        return -AutoScrollStep(low - v);
    if (v >= high)
        return AutoScrollStep(v - high);
    return 0;
}

} // namespace

TWheelResult WheelAction(
    uint8_t keys, int32_t distance, int32_t linesPerNotch, int direction, int32_t pageStep)
{
    TWheelResult result;
    keys &= 7;
    if (keys == kCtrlKey) {
        result.Command = direction < 0 ? cmIncreaseZoomFactor10 : cmDecreaseZoomFactor10;
        return result;
    }
    if (keys != 0 && keys != kShiftKey)
        return result;
    const int32_t notches = (std::abs(distance) + kWheelNotch - 1) / kWheelNotch;
    const bool byPage = keys == kShiftKey || linesPerNotch == kWheelScrollsPages
        || int64_t(linesPerNotch) * kWheelLineStep >= pageStep;
    const int32_t perNotch = byPage ? pageStep : linesPerNotch * kWheelLineStep;
    result.Pixels = (direction < 0 ? -1 : 1) * notches * perNotch;
    return result;
}

int32_t AutoScrollStep(int32_t distance)
{
    const int64_t n = int64_t(distance) * 5;
    int64_t q = n / 9;
    const int64_t r = n % 9;
    // Nine is odd, so a remainder is never exactly half: the nearest integer is plain rounding.
    if (r * 2 > 9)
        ++q;
    return int32_t(q);
}

TPoint AutoScrollDelta(TPoint p, const TRect& area)
{
    return { StepBeyond(p.x, area.left + kAutoScrollBand, area.right - kAutoScrollBand),
        StepBeyond(p.y, area.top + kAutoScrollBand, area.bottom - kAutoScrollBand) };
}

} // namespace vel
