// Device-independent bitmaps as metafile records carry them: a BITMAPINFO (or BITMAPCOREINFO) header,
// a colour table and the pixel rows.
#pragma once

#include "platform/graphics/Bitmap.h"

#include <memory>
#include <span>

namespace vel {

// Why a DIB gave no bitmap: a compression this player does not draw (embedded JPEG or PNG) is
// left out quietly; a damaged header, missing pixels or a size beyond the picture limits
// (kMaxPictureSide, kMaxPictureBytes) make the picture damaged.
enum class TDibResult : uint8_t { Ok, Unsupported, Damaged };

// Decodes a DIB from its header block and its bits (BI_RGB at 1, 4, 8, 16, 24 and 32 bits, BI_BITFIELDS,
// BI_RLE8 and BI_RLE4). `paletteIndexes` is DIB_PAL_COLORS usage: the colour table holds palette
// indexes, shown as greys. Answers nullptr for anything malformed, unsupported or too large, with the
// reason in `result`; the size is checked against the limits and the bytes present before anything is
// allocated, and nothing is read outside the spans. `withAlpha` keeps the alpha byte of 32-bit pixels
// (for alpha blending).
std::shared_ptr<TBitmap> DecodeDib(std::span<const uint8_t> info, std::span<const uint8_t> bits,
    bool paletteIndexes = false, bool withAlpha = false, TDibResult* result = nullptr);
// A packed DIB: header, colour table and bits in one block.
std::shared_ptr<TBitmap> DecodePackedDib(
    std::span<const uint8_t> dib, bool paletteIndexes = false, TDibResult* result = nullptr);

} // namespace vel
