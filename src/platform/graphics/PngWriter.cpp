#include "platform/graphics/PngWriter.h"

#include "platform/graphics/Bitmap.h"

#include <zlib.h>

#include <algorithm>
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

namespace {

constexpr uint8_t kColourGrey = 0;

// An opaque picture whose every pixel is a grey (red, green and blue alike) is written as one grey
// sample per pixel: a page of black text on white is a third of the data to filter and compress.
bool AllGrey(const TBitmap& bitmap)
{
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        const uint32_t* row = bitmap.Row(y);
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            const uint32_t p = row[x];
            if (((p >> 16) & 0xFF) != (p & 0xFF) || ((p >> 8) & 0xFF) != (p & 0xFF))
                return false;
        }
    }
    return true;
}

void GreySamples(const uint32_t* pixels, int32_t width, uint8_t* out)
{
    for (int32_t x = 0; x < width; ++x)
        out[x] = uint8_t(pixels[x]);
}

// The Up filter: each byte less the byte above it, eight bytes at a time (the bytes of a word
// subtracted apart, no borrow crossing from one into the next).
void UpFilter(const uint8_t* current, const uint8_t* above, uint8_t* out, size_t count)
{
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t a, b;
        std::memcpy(&a, current + i, 8);
        std::memcpy(&b, above + i, 8);
        const uint64_t d = ((a | kHigh) - (b & ~kHigh)) ^ ((a ^ ~b) & kHigh);
        std::memcpy(out + i, &d, 8);
    }
    for (; i < count; ++i)
        out[i] = uint8_t(current[i] - above[i]);
}

// One deflate stream reused for every picture (setting up zlib's window and tables for each page
// cost more than a blank page's compression), fed a row at a time so that no copy of the whole
// filtered picture is made.
class TPngDeflater {
public:
    TPngDeflater() { ready_ = deflateInit(&z_, Z_BEST_SPEED) == Z_OK; }
    ~TPngDeflater()
    {
        if (ready_)
            deflateEnd(&z_);
    }
    TPngDeflater(const TPngDeflater&) = delete;
    TPngDeflater& operator=(const TPngDeflater&) = delete;

    bool Begin(std::vector<uint8_t>& out)
    {
        out_ = &out;
        return ready_ && deflateReset(&z_) == Z_OK;
    }
    bool Add(const uint8_t* data, size_t size, bool last)
    {
        z_.next_in = const_cast<Bytef*>(data);
        z_.avail_in = uInt(size);
        for (;;) {
            z_.next_out = chunk_.data();
            z_.avail_out = uInt(chunk_.size());
            const int result = deflate(&z_, last ? Z_FINISH : Z_NO_FLUSH);
            out_->insert(out_->end(), chunk_.data(), chunk_.data() + (chunk_.size() - z_.avail_out));
            if (result == Z_STREAM_END)
                return true;
            if (result != Z_OK && result != Z_BUF_ERROR)
                return false;
            if (z_.avail_in == 0 && !last && z_.avail_out != 0)
                return true;
        }
    }

private:
    z_stream z_ {};
    bool ready_ = false;
    std::vector<uint8_t>* out_ = nullptr;
    std::array<uint8_t, 65536> chunk_ {};
};

} // namespace

std::vector<uint8_t> EncodePng(const TBitmap& bitmap)
{
    const int32_t width = bitmap.Width(), height = bitmap.Height();
    if (width <= 0 || height <= 0)
        return {};
    const bool alpha = bitmap.HasAlpha();
    bitmap.BeginDirectAccess();
    const bool grey = !alpha && AllGrey(bitmap);
    const size_t rowBytes = size_t(width) * (grey ? 1 : alpha ? 4 : 3);

    // Each row its filter byte and its differences from the row above, compressed as it is made.
    thread_local TPngDeflater deflater;
    std::vector<uint8_t> packed;
    packed.reserve(rowBytes * size_t(height) / 8 + 1024);
    if (!deflater.Begin(packed))
        return {};
    std::vector<uint8_t> above(rowBytes, 0), current(rowBytes), filtered(rowBytes + 1);
    filtered[0] = kFilterUp;
    for (int32_t y = 0; y < height; ++y) {
        if (grey)
            GreySamples(bitmap.Row(y), width, current.data());
        else
            RowSamples(bitmap.Row(y), width, alpha, current.data());
        UpFilter(current.data(), above.data(), filtered.data() + 1, rowBytes);
        above.swap(current);
        if (!deflater.Add(filtered.data(), filtered.size(), y == height - 1))
            return {};
    }

    std::vector<uint8_t> file(kPngSignature.begin(), kPngSignature.end());
    file.reserve(kPngSignature.size() + 3 * 12 + 13 + packed.size());
    std::vector<uint8_t> header;
    AppendPngNumber(header, uint32_t(width));
    AppendPngNumber(header, uint32_t(height));
    header.insert(header.end(), { 8, grey ? kColourGrey : alpha ? kColourRgba : kColourRgb, 0, 0, 0 });
    AppendPngChunk(file, "IHDR", header.data(), header.size());
    AppendPngChunk(file, "IDAT", packed.data(), packed.size());
    AppendPngChunk(file, "IEND", nullptr, 0);
    return file;
}

} // namespace vel
