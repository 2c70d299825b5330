// Colour reduction of 24-bit bitmaps to a palette, for formats that can only hold indexed pictures.
#pragma once

#include "containers/pictures/Raster.h"

namespace vel {

// An 8-bit indexed copy of the bitmap with at most maxColors (2..256) palette entries. A picture that
// already uses no more colours keeps them exactly; otherwise an octree merges the least used
// branches first. Palette indexes are dense from 0.
TRaster ReduceToPalette(const TRaster& bitmap, int maxColors = 256);

} // namespace vel
