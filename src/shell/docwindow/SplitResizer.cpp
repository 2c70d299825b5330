/*
 * Converts between a split bar's drag offset in pixels and the pane division in ten-thousandths,
 * and formats that division for the hint.
 */
#include "shell/docwindow/SplitResizer.h"

#include "platform/Rounding.h"

#include <algorithm>

namespace vel {

int32_t SplitRatioFromOffset(const TSplitAxis& axis, int32_t offset)
{
    if (axis.areaExtent <= 0)
        return kMinSplitRatio;
    const int32_t position = offset + axis.barPos - axis.areaStart;
    int32_t ratio = MulDiv(position, 10000, axis.areaExtent);
    // To the nearest multiple of 50, a remainder of 25 going up.
    const int32_t remainder = ((ratio % 50) + 50) % 50;
    // With the remainder kept in 0 to 49 even for a negative ratio, 4524 becomes 4500 and 4525
    // becomes 4550.
    ratio = ratio - remainder + (remainder >= 25 ? 50 : 0);
    return std::clamp(ratio, kMinSplitRatio, kMaxSplitRatio);
}

int32_t SplitOffsetFromRatio(const TSplitAxis& axis, int32_t ratio)
{
    return MulDiv(axis.areaExtent - axis.barThickness, ratio, 10000) + axis.areaStart - axis.barPos;
}

std::string SplitRatioHint(int32_t ratio)
{
    std::string text = std::to_string(ratio / 100);
    int32_t fraction = std::abs(ratio % 100);
    if (fraction != 0) {
        std::string digits = std::to_string(fraction);
        // Keeps the hundredths in place: 4505 gives "05" and so "45.05 %", where a bare 5 would
        // read as 45.5 %.
        if (digits.size() < 2)
            digits.insert(0, 1, '0');
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        text += "." + digits;
    }
    return text + " %";
}

} // namespace vel
