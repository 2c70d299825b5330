/*
 * Holds the logical screen resolution and the interface font height for the whole process and
 * converts lengths with them. The conversions read the current value at each call, so a change
 * affects later results but not lengths already computed.
 */
#include "services/units/ScreenUnits.h"

#include "platform/Rounding.h"

#include <atomic>

namespace vel {

namespace {

// Relaxed order is enough, as each value stands alone and no other data is published with it.
std::atomic<int32_t> gScreenDpi { kDefaultScreenDpi };
std::atomic<int32_t> gUiFontHeight { kDefaultUiFontHeight };

} // namespace

int32_t ScreenDpi()
{
    return gScreenDpi.load(std::memory_order_relaxed);
}

bool SetScreenDpi(int32_t dpi)
{
    if (dpi < 48 || dpi > 960)
        return false;
    gScreenDpi.store(dpi, std::memory_order_relaxed);
    return true;
}

int32_t UiFontHeight()
{
    return gUiFontHeight.load(std::memory_order_relaxed);
}

bool SetUiFontHeight(int32_t height)
{
    // Refused heights leave the old one in place, so ScaleByUiFont never scales by zero or a
    // negative height.
    if (height < 6 || height > 200)
        return false;
    gUiFontHeight.store(height, std::memory_order_relaxed);
    return true;
}

int32_t ScreenPixelsToTwips(int32_t v)
{
    return PixelsToTwips(v, ScreenDpi());
}

int32_t TwipsToScreenPixels(int32_t v)
{
    return TwipsToPixels(v, ScreenDpi());
}

int32_t TwipsToScreenPixelsZoomed(int32_t twips, int32_t zoomPercent)
{
    // 144000 is 1440 twips per inch times 100 percent. 1440 twips at 150 % and 96 DPI give
    // 20736000 / 144000 = 144 pixels. The first factor is widened so that the product is formed in
    // 64 bits.
    return int32_t(DivRoundUpAt(int64_t(twips) * zoomPercent * ScreenDpi(), 144000, 72000));
}

int32_t HalfPointsToFontHeight(int32_t halfPoints)
{
    // 25 half-points at 96 DPI: 2400 / 144 is 16, remainder 96, so 17 and the result -17. Rounding
    // comes before the sign.
    return -int32_t(DivRoundUpAt(int64_t(halfPoints) * ScreenDpi(), 144, 72));
}

int32_t ScaleByUiFont(int32_t v)
{
    const int32_t height = UiFontHeight();
    return height == kDefaultUiFontHeight ? v : MulDiv(v, height, kDefaultUiFontHeight);
}

int32_t ScalePercent(int32_t v, int32_t percent)
{
    return MulDiv(v, percent, 100);
}

} // namespace vel
