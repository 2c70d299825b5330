#include "commands/toolbars/ToolbarMetrics.h"

#include <algorithm>

namespace vel {

namespace {

int gToolbarDpi = 96;

constexpr int32_t kImageSizes96[3] = { 20, 24, 28 };

} // namespace

void SetToolbarDpi(int dpi)
{
    gToolbarDpi = std::max(dpi, 24);
}

int32_t ScaleToolbar(int32_t value96)
{
    return value96 * gToolbarDpi / 96;
}

TToolbarMetrics ComputeToolbarMetrics(int buttonSize, bool compact)
{
    TToolbarMetrics m;
    m.image = ScaleToolbar(kImageSizes96[std::clamp(buttonSize, 0, 2)]);
    // The padding, gap and arrow factor scale as the image does: at 144 DPI compact Normal buttons are
    // 36 + 9 = 45 wide with a 3-pixel gap and a 16-pixel arrow.
    m.button = m.image + ScaleToolbar(compact ? 6 : 8);
    m.gap = ScaleToolbar(compact ? 2 : 4);
    m.arrow = (compact ? 11 : 13) * m.image / 24;
    m.arrowGlyph = m.image * 9 / 24;
    m.frame = std::max(1, ScaleToolbar(1));
    m.margin = ScaleToolbar(2);
    m.smallGlyph = ScaleToolbar(24);
    return m;
}

} // namespace vel
