// The document's conversions between twips, screen pixels at its zoom and zoomed values, which every
// painter and hit test uses. Results round half up (the remainder tested against half the divisor);
// negative values are truncated towards zero.
#pragma once

#include "platform/graphics/Geometry.h"

#include <cstdint>

namespace vel {

class TDoc;

int32_t TwipsToPixels(const TDoc& doc, int32_t v);
int32_t TwipsToPixelsX(const TDoc& doc, int32_t v);
TRect TwipsRectToPixels(const TDoc& doc, const TRect& rect);
int32_t ScaledTwipsToPixels(const TDoc& doc, int32_t v, int32_t percent);
int32_t PixelsToTwips(const TDoc& doc, int32_t p);
int32_t ApplyZoom(const TDoc& doc, int32_t v);
int32_t ApplyAppliedZoom(const TDoc& doc, int32_t v);
// A font height for a size in half-points at the document's resolution: negative, never nearer to
// zero than -3.
int32_t FontHeightForSize(const TDoc& doc, int32_t halfPoints);

} // namespace vel
