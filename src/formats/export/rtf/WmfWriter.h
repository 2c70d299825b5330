// A small Windows-metafile writer: wraps a bitmap in a metafile that draws it with one StretchDIB
// record, the form in which RTF carries pictures for readers that know only metafiles.
#pragma once

#include "containers/pictures/Raster.h"

#include <cstdint>
#include <vector>

namespace vel {

// A metafile (no placeable header) in the anisotropic mapping mode whose window is the bitmap's
// pixel size and which draws the bitmap over it. Sides above 32767 pixels cannot be expressed and
// give an empty result.
std::vector<uint8_t> MakeBitmapWmf(const TRaster& bitmap);

} // namespace vel
