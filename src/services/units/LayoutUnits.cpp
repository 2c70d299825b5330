#include "services/units/LayoutUnits.h"

#include "platform/Rounding.h"

#include <limits>

namespace vel {

namespace {

// A zoom of 0 or less cannot be divided by; such a document is treated as laid out at 100 %.
int32_t SaneZoom(int32_t zoom)
{
    return zoom > 0 ? zoom : 100;
}

int32_t Clamp32(int64_t v)
{
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// Applies the scaling f to a non-negative value, and 1 - f(1 - v) to a negative one.
template <typename F> int32_t Mirrored(int32_t v, F f)
{
    if (v >= 0)
        return Clamp32(f(int64_t(v)));
    return Clamp32(1 - f(1 - int64_t(v)));
}

int32_t Up(int32_t v, bool atZoom, int32_t zoom)
{
    if (!atZoom)
        return Mirrored(v, [](int64_t x) { return x * 16; });
    zoom = SaneZoom(zoom);
    return Mirrored(v, [zoom](int64_t x) { return DivRoundUpAt(x * zoom, 100, 50); });
}

int32_t Down(int32_t v, bool atZoom, int32_t zoom)
{
    if (!atZoom)
        return Mirrored(v, [](int64_t x) { return DivRoundUpAt(x, 16, 8); });
    zoom = SaneZoom(zoom);
    // The remainder rounds up from 50 whatever the zoom (not from half the zoom): the layout of
    // stored documents was made this way, so the rule stays.
    return Mirrored(v, [zoom](int64_t x) { return DivRoundUpAt(x * 100, zoom, 50); });
}

} // namespace

int32_t TwipsToLayout(int32_t v, const TLayoutScale& scale)
{
    return Up(v, scale.layoutAtZoom, scale.zoomPercent);
}

int32_t TwipsToLayoutAtAppliedZoom(int32_t v, const TLayoutScale& scale)
{
    return Up(v, scale.layoutAtZoom, scale.appliedZoom);
}

int32_t LayoutToTwips(int32_t v, const TLayoutScale& scale)
{
    return Down(v, scale.layoutAtZoom, scale.zoomPercent);
}

int32_t LayoutToTwipsAtAppliedZoom(int32_t v, const TLayoutScale& scale)
{
    return Down(v, scale.layoutAtZoom, scale.appliedZoom);
}

int32_t DivideBy16(int32_t v)
{
    return Mirrored(v, [](int64_t x) { return DivRoundUpAt(x, 16, 8); });
}

} // namespace vel
