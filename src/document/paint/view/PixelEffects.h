// The screen-only layers of the view, composed straight in the surface's pixels: highlight layers
// blended over the painted page, Spotlight dimming outside the band of the current text, and the
// dimming of an inactive split pane.
#pragma once

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Region.h"

#include <cstdint>

namespace vel {

// The colour a highlight layer blends with: the selection colour for layer 0; for layers 1-3 each
// channel c becomes max(208, c + (255 - c) / 3).
TColor HighlightLayerColor(TColor selection, int layer);
// Blends a layer over the pixels of a region: dark colours (channel sum below 384) invert the
// pixels towards the colour, light colours darken them. Layer 0 blends every pixel, layer 1 diagonal
// stripes, layers 2 and 3 a checkerboard, counted from the scroll origin. On a dark page layers 1-3
// add a blue instead (kDarkPageHighlightTint to each channel): the page under them turns blue and
// light text stays light, where darkening would leave a grey barely apart from the page.
void BlendHighlight(TPixelBuffer& pixels, const TRegion& region, int layer, TColor selection, int32_t scrollX,
    int32_t scrollY, bool darkPage = false);
inline constexpr int kDarkPageHighlightTint[3] = { 0x10, 0x40, 0x90 };

// The Spotlight effect level of the option bits: 4, 3, 2, 1 or 0 for 0x10, 0x08, 0x04, 0x02 or none.
int SpotlightLevel(uint32_t optionBits);
// Greys every pixel of `clip` outside `band`: (6 - level) x (r + g + b) / 18, or with blur a running
// sum over 11 pixels of the row (white beyond the clip's ends) / 198.
void DimOutsideBand(TPixelBuffer& pixels, const TRect& clip, const TRect& band, int level, bool blur);

// Each colour byte of the rectangle's pixels becomes byte x 5 / 6 (an inactive pane).
void DimPixels(TPixelBuffer& pixels, const TRect& rect);

} // namespace vel
