// The bar between the two panes of a split window, as plain arithmetic: where a drag of it puts the
// division (in 1/10000 of the pane area, in steps of 0.5 %, between 20 % and 80 %), where the tracking
// line stands for a division, and the percentage its hint shows.
#pragma once

#include <cstdint>
#include <string>

namespace vel {

inline constexpr int32_t kMinSplitRatio = 2000;
inline constexpr int32_t kMaxSplitRatio = 8000;

// The pane area along the drag axis (X side by side, Y stacked) and the bar's place in it.
struct TSplitAxis {
    int32_t areaStart = 0; // the smaller of the two panes' starts
    int32_t areaExtent = 0; // from there to the larger of the two panes' ends
    int32_t barPos = 0; // the bar's own position
    int32_t barThickness = 0;
};

// The division a tracking line `offset` pixels from the bar stands for.
int32_t SplitRatioFromOffset(const TSplitAxis& axis, int32_t offset);
// The tracking line's offset from the bar for a division.
int32_t SplitOffsetFromRatio(const TSplitAxis& axis, int32_t ratio);
// "45.5 %" for 4550: the division as a percentage without trailing zeros.
std::string SplitRatioHint(int32_t ratio);

} // namespace vel
