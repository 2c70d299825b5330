// Helpers of the tests that paint a read document's pages and look at the pixels.
#pragma once

#include "platform/graphics/Bitmap.h"

#include <cstdint>
#include <memory>

namespace vel {
class TDoc;
}

namespace vel::test {

// Page `page` of a document laid out at its actual size and painted at 100 % (96 pixels to the
// inch), as doctool render paints it; null when there is no such page. The layout is freed again.
std::unique_ptr<TBitmap> PaintedPage(TDoc& doc, int32_t page = 0);

// A pixel darker than mid grey.
bool DarkPixel(uint32_t pixel);
// Bands of neighbouring rows (or columns) that hold an unbroken dark run of at least `length`
// pixels: each drawn line across the picture is one band.
int32_t LineBands(const TBitmap& picture, bool vertical, int32_t length);

} // namespace vel::test
