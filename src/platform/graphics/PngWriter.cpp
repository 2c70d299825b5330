#include "platform/graphics/PngWriter.h"

#include "platform/graphics/Bitmap.h"

#include <zlib.h>

#include <array>
#include <cstring>

namespace vel {

namespace {

constexpr uint8_t kFilterUp = 2;
constexpr uint8_t kColourRgb = 2;
constexpr uint8_t kColourRgba = 6;

// One row as PNG samples: R, G, B (and A), alpha taken out of the premultiplied pixels.
void RowSamples(const uint32_t* pixels, int32_t width, bool alpha, uint8_t* out)
{
    if (!alpha) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[x];
            out[0] = uint8_t(p >> 16);
            out[1] = uint8_t(p >> 8);
            out[2] = uint8_t(p);
            out += 3;
        }
        return;
    }
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = pixels[x];
        const uint32_t a = p >> 24;
        uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (a == 0) {
            r = g = b = 0;
        } else if (a < 255) {
            r = (r * 255 + a / 2) / a;
            g = (g * 255 + a / 2) / a;
            b = (b * 255 + a / 2) / a;
        }
        out[0] = uint8_t(r > 255 ? 255 : r);
        out[1] = uint8_t(g > 255 ? 255 : g);
        out[2] = uint8_t(b > 255 ? 255 : b);
        out[3] = uint8_t(a);
        out += 4;
    }
}

} // namespace

void AppendPngNumber(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

void AppendPngChunk(std::vector<uint8_t>& out, const char (&type)[5], const uint8_t* data, size_t size)
{
    AppendPngNumber(out, uint32_t(size));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    if (size > 0)
        out.insert(out.end(), data, data + size);
    AppendPngNumber(out, uint32_t(crc32(0, out.data() + typeAt, uInt(size + 4))));
}

std::vector<uint8_t> EncodePng(const TBitmap& bitmap)
{
    const int32_t width = bitmap.Width(), height = bitmap.Height();
    if (width <= 0 || height <= 0)
        return {};
    const bool alpha = bitmap.HasAlpha();
    const size_t rowBytes = size_t(width) * (alpha ? 4 : 3);

    // The filtered image: each row its filter byte and its differences from the row above.
    std::vector<uint8_t> filtered((rowBytes + 1) * size_t(height));
    std::vector<uint8_t> above(rowBytes, 0), current(rowBytes);
    bitmap.BeginDirectAccess();
    for (int32_t y = 0; y < height; ++y) {
        RowSamples(bitmap.Row(y), width, alpha, current.data());
        uint8_t* out = filtered.data() + size_t(y) * (rowBytes + 1);
        out[0] = kFilterUp;
        for (size_t i = 0; i < rowBytes; ++i)
            out[1 + i] = uint8_t(current[i] - above[i]);
        above.swap(current);
    }

    uLongf packedSize = compressBound(uLong(filtered.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, filtered.data(), uLong(filtered.size()), Z_BEST_SPEED) != Z_OK)
        return {};

    std::vector<uint8_t> file(kPngSignature.begin(), kPngSignature.end());
    file.reserve(kPngSignature.size() + 3 * 12 + 13 + packedSize);
    std::vector<uint8_t> header;
    AppendPngNumber(header, uint32_t(width));
    AppendPngNumber(header, uint32_t(height));
    header.insert(header.end(), { 8, alpha ? kColourRgba : kColourRgb, 0, 0, 0 });
    AppendPngChunk(file, "IHDR", header.data(), header.size());
    AppendPngChunk(file, "IDAT", packed.data(), packedSize);
    AppendPngChunk(file, "IEND", nullptr, 0);
    return file;
}

} // namespace vel
