// Device-independent bitmaps written out: BMP files, and the packed DIBs that metafile records carry.
#pragma once

#include "containers/pictures/Raster.h"

#include <vector>

namespace vel {

// A packed DIB: BITMAPINFOHEADER, colour table and bottom-up rows padded to 4 bytes. Indexed bitmaps
// keep their depth (1, 4 or 8 bits); others are written as 24-bit.
std::vector<uint8_t> EncodePackedDib(const TRaster& bitmap);
// A BMP file: the 14-byte file header and the packed DIB. A picture of at most 256 colours is written
// as a palette bitmap of the smallest depth that holds them.
std::vector<uint8_t> EncodeBmpFile(const TRaster& bitmap);

} // namespace vel
