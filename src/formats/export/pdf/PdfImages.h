// The pictures of one PDF export as image objects: a JPEG's own bytes are stored as they are
// (DCTDecode), every other picture as its pixels compressed with zlib, with a soft mask when it has
// transparency. A picture met again (the same JPEG bytes, or the same pixels) is stored once.
#pragma once

#include "formats/export/pdf/PdfDoc.h"
#include "platform/graphics/Bitmap.h"

#include <map>
#include <span>

namespace vel {

// What a JPEG's frame header says: its size and colour components (0 when it cannot be read).
struct TJpegFrame {
    int32_t Width = 0;
    int32_t Height = 0;
    int Components = 0;
};
TJpegFrame ReadJpegFrame(std::span<const uint8_t> jpeg);

class TPdfImages {
public:
    explicit TPdfImages(TPDFDoc& doc)
        : doc_(doc)
    {
    }
    // The image object of a JPEG, or 0 when the JPEG cannot be stored as it is (not grey or RGB, or
    // its header cannot be read): the caller then draws its pixels.
    uint32_t Jpeg(std::span<const uint8_t> jpeg);
    // The image object of a rectangle of a bitmap (clamped to the bitmap); 0 when it is empty.
    uint32_t Pixels(const TBitmap& bitmap, const TRect& source);

private:
    TPDFDoc& doc_;
    std::map<TDigest16, uint32_t> stored_;
};

} // namespace vel
