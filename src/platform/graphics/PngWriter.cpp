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

// Most rows of a page differ in nothing from the row above: after the Up filter they are the filter
// byte and zeros, which zlib would still search for matches byte by byte. Such stretches of rows are
// written here as a deflate block of our own with the fixed codes (two literals and runs of zeros
// copied from one byte back per row); zlib compresses the rows between them, its history cleared
// before each of our blocks so that none of its matches reaches across one.
class TZeroRowBlock {
public:
    explicit TZeroRowBlock(std::vector<uint8_t>& out)
        : out_(out)
    {
    }

    // A non-final block of `rows` rows of `rowBytes` zeros after the filter byte, ended on a byte
    // boundary (an empty stored block pads it) so that zlib's next block can follow.
    void Write(size_t rows, size_t rowBytes)
    {
        Bits(0, 1); // not the last block
        Bits(1, 2); // fixed codes
        for (size_t r = 0; r < rows; ++r) {
            Literal(kFilterUp);
            if (rowBytes == 0)
                continue;
            Literal(0);
            size_t left = rowBytes - 1;
            while (left >= 3) {
                // Copies are 3 to 258 bytes long: leave at least three for the last one.
                const size_t length = left <= 258 ? left : left - 258 >= 3 ? 258 : left - 3;
                Copy(length);
                left -= length;
            }
            while (left-- > 0)
                Literal(0);
        }
        Code(0, 7); // end of block
        Bits(0, 3); // an empty stored block, not the last
        if (count_ > 0)
            Bits(0, 8 - count_);
        out_.insert(out_.end(), { 0x00, 0x00, 0xFF, 0xFF });
    }

private:
    std::vector<uint8_t>& out_;
    uint32_t bits_ = 0;
    int count_ = 0;

    // Extra bits and lengths: least significant bit first.
    void Bits(uint32_t value, int count)
    {
        bits_ |= value << count_;
        count_ += count;
        while (count_ >= 8) {
            out_.push_back(uint8_t(bits_));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    // Huffman codes: most significant bit first.
    void Code(uint32_t code, int length)
    {
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i)
            reversed |= ((code >> i) & 1u) << (length - 1 - i);
        Bits(reversed, length);
    }
    void Literal(uint8_t value)
    {
        if (value < 144)
            Code(0x30u + value, 8);
        else
            Code(0x190u + (value - 144u), 9);
    }
    // A copy of `length` (3 to 258) bytes from one byte back.
    void Copy(size_t length)
    {
        static constexpr std::array<uint16_t, 29> kBase { 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258 };
        static constexpr std::array<uint8_t, 29> kExtra { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3,
            3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0 };
        size_t i = kBase.size() - 1;
        while (kBase[i] > length)
            --i;
        const uint32_t symbol = 257 + uint32_t(i);
        if (symbol < 280)
            Code(symbol - 256, 7);
        else
            Code(0xC0u + (symbol - 280), 8);
        Bits(uint32_t(length - kBase[i]), kExtra[i]);
        Code(0, 5); // distance 1
    }
};

bool AllZero(const uint8_t* data, size_t count)
{
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        if (word != 0)
            return false;
    }
    for (; i < count; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

// One raw deflate stream reused for every picture (setting up zlib's window and tables for each page
// cost more than a blank page's compression), fed a row at a time so that no copy of the whole
// filtered picture is made; the zlib header and checksum around it are written here.
class TPngDeflater {
public:
    TPngDeflater()
    {
        ready_ = deflateInit2(&z_, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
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
        out.insert(out.end(), { 0x78, 0x01 });
        return ready_ && deflateReset(&z_) == Z_OK;
    }
    bool Add(const uint8_t* data, size_t size, int flush)
    {
        z_.next_in = const_cast<Bytef*>(data);
        z_.avail_in = uInt(size);
        for (;;) {
            z_.next_out = chunk_.data();
            z_.avail_out = uInt(chunk_.size());
            const int result = deflate(&z_, flush);
            out_->insert(out_->end(), chunk_.data(), chunk_.data() + (chunk_.size() - z_.avail_out));
            if (result == Z_STREAM_END)
                return true;
            if (result != Z_OK && result != Z_BUF_ERROR)
                return false;
            if (z_.avail_in == 0 && flush != Z_FINISH && z_.avail_out != 0)
                return true;
        }
    }
    void End(uint32_t adler) { AppendPngNumber(*out_, adler); }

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

    // Each row its filter byte and its differences from the row above; rows of zeros are gathered
    // and written as blocks of our own, the others compressed by zlib as they are made.
    thread_local TPngDeflater deflater;
    std::vector<uint8_t> packed;
    packed.reserve(rowBytes * size_t(height) / 8 + 1024);
    if (!deflater.Begin(packed))
        return {};
    std::vector<uint8_t> above(rowBytes, 0), current(rowBytes), filtered(rowBytes + 1);
    filtered[0] = kFilterUp;
    const std::vector<uint8_t> zeroRow = [&] {
        std::vector<uint8_t> row(rowBytes + 1, 0);
        row[0] = kFilterUp;
        return row;
    }();
    const uLong zeroRowAdler = adler32(adler32(0, nullptr, 0), zeroRow.data(), uInt(zeroRow.size()));
    uLong adler = adler32(0, nullptr, 0);
    size_t zeroRows = 0; // gathered, not yet written
    bool zlibFed = false; // rows given to zlib since its last flush
    TZeroRowBlock block(packed);
    // Writes the gathered zero rows: a lone one through zlib, more as a block of our own.
    const auto writeZeroRows = [&]() {
        if (zeroRows == 1 && !deflater.Add(zeroRow.data(), zeroRow.size(), Z_NO_FLUSH))
            return false;
        if (zeroRows == 1)
            zlibFed = true;
        if (zeroRows >= 2) {
            if (zlibFed && !deflater.Add(nullptr, 0, Z_FULL_FLUSH))
                return false;
            block.Write(zeroRows, rowBytes);
            zlibFed = false;
        }
        zeroRows = 0;
        return true;
    };
    for (int32_t y = 0; y < height; ++y) {
        if (grey)
            GreySamples(bitmap.Row(y), width, current.data());
        else
            RowSamples(bitmap.Row(y), width, alpha, current.data());
        UpFilter(current.data(), above.data(), filtered.data() + 1, rowBytes);
        above.swap(current);
        if (AllZero(filtered.data() + 1, rowBytes)) {
            ++zeroRows;
            adler = adler32_combine(adler, zeroRowAdler, z_off_t(zeroRow.size()));
            continue;
        }
        if (!writeZeroRows() || !deflater.Add(filtered.data(), filtered.size(), Z_NO_FLUSH))
            return {};
        zlibFed = true;
        adler = adler32(adler, filtered.data(), uInt(filtered.size()));
    }
    if (!writeZeroRows() || !deflater.Add(nullptr, 0, Z_FINISH))
        return {};
    deflater.End(uint32_t(adler));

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
