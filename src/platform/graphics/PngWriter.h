// The PNG encoder for the program's own pictures (page pictures, thumbnails, samples): fast rather
// than small, because these files are looked at and compared, not shipped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel {

class TBitmap;

// The eight bytes every PNG file starts with.
inline constexpr std::array<uint8_t, 8> kPngSignature = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };

// Appends a big-endian 32-bit number, as PNG headers store them.
void AppendPngNumber(std::vector<uint8_t>& out, uint32_t value);
// Appends a chunk: its length, type, data and the CRC of type and data.
void AppendPngChunk(std::vector<uint8_t>& out, const char (&type)[5], const uint8_t* data, size_t size);

// The whole PNG file of the bitmap: 8-bit RGB without alpha, 8-bit RGBA (straight, not
// premultiplied) with it, 8-bit grey when every pixel is a grey. Every row uses the Up filter, which
// turns the blank and repeated rows that fill a page into zeros, and the data is deflate blocks whose
// copies cover the stretches of zeros, each with codes made for it. Empty when the bitmap is empty.
std::vector<uint8_t> EncodePng(const TBitmap& bitmap);

} // namespace vel
