#include "document/colors/TrimBitmap.h"

#include "document/colors/ColorManager.h"

namespace vel {

TRect TrimBitmapMargins(const TBitmap& bitmap, uint32_t blank)
{
    // The bitmap holds 0x00RRGGBB pixels; the blank colour comes as 0x00BBGGRR.
    const uint32_t rgb = ((blank & 0xFF) << 16) | (blank & 0xFF00) | ((blank >> 16) & 0xFF);
    const auto isBlank = [&](int32_t x, int32_t y) { return (bitmap.Row(y)[x] & 0xFFFFFF) == rgb; };
    TRect r { 0, 0, bitmap.Width(), bitmap.Height() };
    const auto rowBlank = [&](int32_t y) {
        if (y < 0 || y >= bitmap.Height())
            return false;
        for (int32_t x = 0; x < r.right - 9 && x < bitmap.Width(); ++x)
            if (!isBlank(x, y))
                return false;
        return true;
    };
    const auto columnBlank = [&](int32_t x) {
        if (x < 0 || x >= bitmap.Width())
            return false;
        for (int32_t y = 5; y < r.bottom - 5 && y < bitmap.Height(); ++y)
            if (!isBlank(x, y))
                return false;
        return true;
    };
    // The first edge of each pair stops 10 pixels short of the other too, so a blank picture keeps a
    // rectangle of 10 pixels rather than 5.
    while (r.top + 10 < r.bottom && rowBlank(r.top + 5))
        ++r.top;
    while (r.top + 10 < r.bottom && rowBlank(r.bottom - 5))
        --r.bottom;
    while (r.left + 10 < r.right && columnBlank(r.left + 5))
        ++r.left;
    while (r.left + 10 < r.right && columnBlank(r.right - 5))
        --r.right;
    return r;
}

TRect TrimBitmapMargins(const TBitmap& bitmap)
{
    uint32_t blank = 0xFFFFFF;
    if (TColorManager* colors = ColorManager())
        blank = uint32_t(colors->CurrentPalette()[sePageBackground]) & 0xFFFFFF;
    return TrimBitmapMargins(bitmap, blank);
}

} // namespace vel
