// Reducing the colours of pictures: a true-colour bitmap brought down to 2..256 colours by an octree
// quantiser, a cached nearest-colour lookup and serpentine error diffusion; and a bitmap with few
// colours re-encoded as the smallest palette bitmap that holds them.
#pragma once

#include "containers/pictures/Raster.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vel {

// The distinct colours (0x00RRGGBB) of the bitmap, rows from the last up; counting stops once there
// are more than 256.
std::vector<uint32_t> CollectBitmapColors(const TRaster& bitmap);

// An 8-bit bitmap of the same size with 2^(level+1) colours (level 0..7): black and white for level
// 0, otherwise the octree's palette; dithered from 64 colours up. `rowsDone` hears the progress.
TRaster QuantizeBitmap(
    const TRaster& bitmap, int level, const std::function<void(int32_t rowsDone)>& rowsDone = {});

// A bitmap of at most 256 colours becomes a palette bitmap of 1, 4 or 8 bits per pixel holding
// exactly its colours (with `no4Bit`, 3-16 colours take 8 bits); more colours leave it unchanged.
// True when it was converted.
bool ConvertToPaletteBitmap(TRaster& bitmap, bool no4Bit = false);

} // namespace vel
