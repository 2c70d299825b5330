// Narrowing a picture's rectangle to what is drawn on it (toolbar images, clip previews): the page
// background around the drawing is cut away, keeping a margin of 5 pixels before it and 4 after it; the
// rectangle never shrinks below 10 pixels in either direction.
#pragma once

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>

namespace vel {

// `blank` is a 0x00BBGGRR colour; the bitmap's pixels are compared on their RGB bytes.
TRect TrimBitmapMargins(const TBitmap& bitmap, uint32_t blank);
// The same against the page background of the palette currently used for drawing.
TRect TrimBitmapMargins(const TBitmap& bitmap);

} // namespace vel
