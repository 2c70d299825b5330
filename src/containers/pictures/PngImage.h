// TPNGImage: the program's PNG codec. Decodes a PNG stream into an indexed or 24-bit bitmap and
// writes bitmaps as PNG. Transparency is laid over white when loading: pictures have no alpha.
#pragma once

#include "containers/pictures/Raster.h"

#include <memory>
#include <span>

namespace vel {

class TMemory;

class TPNGImage : public TRaster {
public:
    TPNGImage() = default;
    explicit TPNGImage(const TRaster& bitmap)
        : TRaster(bitmap)
    {
    }

    // Replaces the content with the image decoded from the bytes. Throws EPictureError when they
    // cannot be decoded; the bitmap is then left empty.
    void LoadFromBytes(std::span<const uint8_t> bytes);
    // The same from the stream's current position to its end; the position moves to the end.
    void LoadFromStream(TMemory& stream);

    // Writes the bitmap as PNG at the stream's position. A bitmap that is not indexed is first
    // turned into an opaque 24-bit one in place. Throws EPictureError for an empty bitmap.
    void SaveToStream(TMemory& stream);
};

// True when the bytes begin with the PNG signature.
bool HasPngSignature(std::span<const uint8_t> bytes);

} // namespace vel
