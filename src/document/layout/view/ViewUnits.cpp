/*
 * Converts between twips, pixels and zoomed values by handing the document's resolution or zoom to
 * shared rounding helpers; the resolution already contains the zoom, so pixel results need no
 * further scaling.
 */
#include "document/layout/view/ViewUnits.h"

#include "document/doc/Doc.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace vel {

namespace {

int32_t HalfUp(int64_t product, int64_t divisor, int64_t roundUpAt)
{
    return int32_t(DivRoundUpAt(product, divisor, roundUpAt));
}

} // namespace

int32_t TwipsToPixels(const TDoc& doc, int32_t v)
{
    return TwipsToPixels(v, doc.PixelsPerInchY);
}
int32_t TwipsToPixelsX(const TDoc& doc, int32_t v)
{
    return TwipsToPixels(v, doc.PixelsPerInchX);
}

TRect TwipsRectToPixels(const TDoc& doc, const TRect& r)
{
    return { TwipsToPixelsX(doc, r.left), TwipsToPixels(doc, r.top), TwipsToPixelsX(doc, r.right),
        TwipsToPixels(doc, r.bottom) };
}

int32_t ScaledTwipsToPixels(const TDoc& doc, int32_t v, int32_t percent)
{
    // The divisor is 1440 twips per inch times 100 percent; the 64-bit product keeps the three
    // factors from overflowing early.
    return HalfUp(int64_t(v) * doc.PixelsPerInchY * percent, 144000, 72000);
}

int32_t PixelsToTwips(const TDoc& doc, int32_t p)
{
    return PixelsToTwips(p, doc.PixelsPerInchY);
}

int32_t ApplyZoom(const TDoc& doc, int32_t v)
{
    return doc.Zoom == 100 ? v : HalfUp(int64_t(v) * doc.Zoom, 100, 50);
}

int32_t ApplyAppliedZoom(const TDoc& doc, int32_t v)
{
    return doc.AppliedZoom == 100 ? v : HalfUp(int64_t(v) * doc.AppliedZoom, 100, 50);
}

int32_t FontHeightForSize(const TDoc& doc, int32_t halfPoints)
{
    // At 96 pixels per inch, 22 half-points give 2112 / 144 = 14, remainder 96, so 15 and a result
    // of -15.
    const int64_t product = int64_t(halfPoints) * doc.PixelsPerInchY;
    int32_t h = int32_t(product / 144);
    if (product % 144 > 71)
        ++h;
    return std::min(-h, -3);
}

} // namespace vel
