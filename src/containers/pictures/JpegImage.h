// TJPEGImage: JPEG pictures through libjpeg. Keeps the file's bytes (a JPEG is copied, never
// re-encoded, when it is written out again) and decodes them into a bitmap on demand.
#pragma once

#include "containers/pictures/Raster.h"

#include <span>
#include <vector>

namespace vel {

class TMemory;

class TJPEGImage {
public:
    // Keeps the bytes and reads the header: size and colour model. Throws EPictureError when the
    // header cannot be read or the size is out of bounds.
    void LoadFromBytes(std::span<const uint8_t> bytes);
    void LoadFromStream(TMemory& stream);
    // Writes the kept bytes unchanged.
    void SaveToStream(TMemory& stream) const;

    bool Empty() const { return data_.empty(); }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // One-component (grey-scale) pictures are placed into PDF files as DeviceGray.
    bool IsGrayscale() const { return components_ == 1; }
    const std::vector<uint8_t>& Data() const { return data_; }

    // The decoded picture, made on first use (opaque 24-bit). Throws EPictureError when the data is
    // broken beyond its header; a picture whose data ends early decodes what is there.
    const TRaster& Bitmap();

private:
    std::vector<uint8_t> data_;
    int32_t width_ = 0, height_ = 0;
    int components_ = 0;
    TRaster bitmap_;
};

// Decodes JPEG bytes into an opaque 24-bit bitmap.
TRaster DecodeJpeg(std::span<const uint8_t> bytes);
// Encodes a bitmap as baseline JPEG (quality 1..100); grey bitmaps may be written with one
// component. Throws EPictureError for an empty bitmap.
std::vector<uint8_t> EncodeJpeg(const TRaster& bitmap, int quality = 90, bool grayscale = false);

bool HasJpegSignature(std::span<const uint8_t> bytes);

} // namespace vel
