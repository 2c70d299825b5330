// How the mouse wheel and the auto-scroll of a drag move the view: pure arithmetic, so that the
// window only supplies its event's numbers.
#pragma once

#include "platform/graphics/Geometry.h"
#include "services/CommandIds.h"

#include <cstdint>

namespace vel {

// One wheel notch in the units the wheel reports.
inline constexpr int32_t kWheelNotch = 120;
// The line step of the vertical scroll bar, in pixels.
inline constexpr int32_t kWheelLineStep = 16;
// The system setting that scrolls one screen per notch.
inline constexpr int32_t kWheelScrollsPages = -1;
// The band inside the document area's edges where a running mouse operation starts auto-scrolling.
inline constexpr int32_t kAutoScrollBand = 16;
// A selection drag scrolls only after the pointer rested this long.
inline constexpr int32_t kAutoScrollRestMs = 200;

struct TWheelResult {
    int Command = 0; // a zoom command to run (Ctrl alone)
    int32_t Pixels = 0; // vertical scroll, positive down
};

// The wheel with the key state (bit 0 Shift, 1 Alt, 2 Ctrl), the distance as a positive number,
// the lines per notch and the direction (+1 down, -1 up): Ctrl alone zooms one step, nothing or
// Shift alone scrolls (a page per notch with Shift, when the system scrolls pages or when the lines
// reach a page), every other combination does nothing. A partial notch counts as a whole one.
TWheelResult WheelAction(
    uint8_t keys, int32_t distance, int32_t linesPerNotch, int direction, int32_t pageStep);

// The auto-scroll step for a distance beyond an edge: round(d * 5 / 9), halves to even.
int32_t AutoScrollStep(int32_t distance);

// The scroll of one auto-scroll tick for a pointer relative to the document area (client pixels),
// zero when it lies inside the area shrunk by the band.
TPoint AutoScrollDelta(TPoint pointer, const TRect& area);

} // namespace vel
