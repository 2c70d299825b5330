// The PNG encoder for the program's own pictures (page pictures, thumbnails, samples): fast rather
// than small, because these files are looked at and compared, not shipped.
#pragma once

#include <cstdint>
#include <vector>

namespace vel {

class TBitmap;

// The whole PNG file of the bitmap: 8-bit RGB without alpha, 8-bit RGBA (straight, not
// premultiplied) with it. Every row uses the Up filter, which turns the blank and repeated rows that
// fill a page into zeros for one subtraction per byte, and the data is deflated at zlib's fastest
// level. Empty when the bitmap is empty or zlib fails.
std::vector<uint8_t> EncodePng(const TBitmap& bitmap);

} // namespace vel
