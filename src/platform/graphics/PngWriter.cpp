#include "platform/graphics/PngWriter.h"

#include "platform/graphics/Bitmap.h"

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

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
constexpr uint32_t kAdlerBase = 65521;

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

// The fixed deflate codes, bit-reversed as they are written (least significant bit first), with
// their lengths: a literal byte; a copy of 3 to 258 bytes (length code and its extra bits); the
// distance of a copy, 1 to 32768 bytes back (distance code and its extra bits).
struct TFixedCodes {
    std::array<uint32_t, 256> Literal {};
    std::array<uint8_t, 256> LiteralBits {};
    std::array<uint32_t, 259> Length {};
    std::array<uint8_t, 259> LengthBits {};
    std::array<uint8_t, 32768> DistanceCode {}; // by distance less one
    std::array<uint16_t, 30> DistanceBase {};
    std::array<uint8_t, 30> DistanceExtra {};

    static uint32_t Reversed(uint32_t code, int length)
    {
        uint32_t out = 0;
        for (int i = 0; i < length; ++i)
            out |= ((code >> i) & 1u) << (length - 1 - i);
        return out;
    }

    TFixedCodes()
    {
        for (uint32_t v = 0; v < 256; ++v) {
            const bool low = v < 144;
            LiteralBits[v] = low ? 8 : 9;
            Literal[v] = Reversed(low ? 0x30u + v : 0x190u + (v - 144u), LiteralBits[v]);
        }
        static constexpr std::array<uint16_t, 29> kBase { 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258 };
        static constexpr std::array<uint8_t, 29> kExtra { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3,
            3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0 };
        for (uint32_t length = 3; length <= 258; ++length) {
            size_t i = kBase.size() - 1;
            while (kBase[i] > length)
                --i;
            const uint32_t symbol = 257 + uint32_t(i);
            const int codeBits = symbol < 280 ? 7 : 8;
            const uint32_t code = Reversed(symbol < 280 ? symbol - 256 : 0xC0u + (symbol - 280), codeBits);
            Length[length] = code | ((length - kBase[i]) << codeBits);
            LengthBits[length] = uint8_t(codeBits + kExtra[i]);
        }
        uint32_t base = 1;
        for (uint32_t code = 0; code < 30; ++code) {
            const uint8_t extra = code < 4 ? 0 : uint8_t(code / 2 - 1);
            DistanceBase[code] = uint16_t(base);
            DistanceExtra[code] = extra;
            for (uint32_t d = base; d < base + (1u << extra); ++d)
                DistanceCode[d - 1] = uint8_t(code);
            base += 1u << extra;
        }
    }
};

const TFixedCodes& FixedCodes()
{
    static const TFixedCodes codes;
    return codes;
}

// The filtered picture as a zlib stream of one deflate block with the fixed codes. Stretches of
// zeros (the rows and parts of rows that repeat the row above: most of a page) are copies of the
// byte before them, whole blank rows without looking at them and the others found a word at a time; the other
// bytes, the edges of glyphs and lines, are looked up by their first four bytes in a table of the places seen
// last, and copied from there when they repeat (the same letter further along a line). Dynamic codes and a
// longer search would make the file a little smaller for much more time.
class TPngDeflate {
public:
    // `rows` rows of `rowLength` bytes each (the filter byte and the row's samples); the rows that
    // `blank` marks are all zeros after their filter byte and are not read.
    TPngDeflate(const uint8_t* data, size_t rows, size_t rowLength, const std::vector<bool>& blank,
        std::vector<uint8_t>& out)
        : data_(data)
        , rows_(rows)
        , rowLength_(rowLength)
        , blank_(blank)
        , out_(out)
        , codes_(FixedCodes())
    {
    }

    void Run()
    {
        out_.insert(out_.end(), { 0x78, 0x01 }); // deflate, 32 KiB window, fastest
        at_ = out_.size();
        out_.resize(std::max(out_.capacity(), at_ + 4096));
        std::fill(head_.begin(), head_.end(), 0);
        Put(0b011, 3); // the last block, fixed codes
        for (size_t row = 0; row < rows_; ++row) {
            if (blank_[row]) {
                Literal(kFilterUp);
                Literal(0);
                Zeros(rowLength_ - 2);
                continue;
            }
            Row(row * rowLength_, (row + 1) * rowLength_);
        }
        Put(0, 7); // end of block
        Put(0, 7); // pads the last byte out
        while (count_ >= 8) {
            Reserve(1);
            out_[at_++] = uint8_t(bits_);
            bits_ >>= 8;
            count_ -= 8;
        }
        out_.resize(at_);
        AppendPngNumber(out_, (s2_ << 16) | s1_);
    }

    // One row that is not blank. Copies neither start nor end outside the row, so that blank rows
    // are never read.
    void Row(size_t start, size_t end)
    {
        size_t i = start;
        bool afterCopy = false;
        while (i < end) {
            if (data_[i] == 0 && i > start && data_[i - 1] == 0) {
                // A stretch of zeros after a zero: one copy from one byte back, 258 at a time.
                size_t stop = i + 1;
                while (stop + 8 <= end && Word(stop) == 0)
                    stop += 8;
                while (stop < end && data_[stop] == 0)
                    ++stop;
                Zeros(stop - i);
                i = stop;
                continue;
            }
            // A match is looked for where a stretch of other bytes starts, and again after a match.
            if (data_[i] != 0 && (i == start || data_[i - 1] == 0 || afterCopy) && i + 4 <= end) {
                afterCopy = false;
                uint32_t four;
                std::memcpy(&four, data_ + i, 4);
                const uint32_t slot = (four * 2654435761u) >> (32 - kHashBits);
                const size_t seen = head_[slot]; // the place plus one
                head_[slot] = uint32_t(i + 1);
                if (seen > 0 && i - (seen - 1) <= 32768) {
                    const size_t from = seen - 1;
                    const size_t fromEnd = (from / rowLength_ + 1) * rowLength_;
                    const size_t length
                        = MatchLength(from, i, std::min({ size_t(258), end - i, fromEnd - from }));
                    if (length >= 4) {
                        Copy(length, i - from);
                        Sum(i, length);
                        i += length;
                        afterCopy = true;
                        continue;
                    }
                }
            }
            Literal(data_[i]);
            ++i;
        }
    }

private:
    static constexpr int kHashBits = 14;
    const uint8_t* data_;
    size_t rows_, rowLength_;
    const std::vector<bool>& blank_;
    std::vector<uint8_t>& out_;
    const TFixedCodes& codes_;
    std::array<uint32_t, size_t(1) << kHashBits> head_ {};
    size_t at_ = 0; // bytes of out_ written; beyond it out_ is room
    uint64_t bits_ = 0;
    int count_ = 0;
    uint32_t s1_ = 1, s2_ = 0; // the Adler-32 sums

    uint64_t Word(size_t i) const
    {
        uint64_t w;
        std::memcpy(&w, data_ + i, 8);
        return w;
    }
    void Reserve(size_t bytes)
    {
        if (at_ + bytes > out_.size())
            out_.resize(std::max(out_.size() * 2, at_ + bytes + 4096));
    }
    // Codes of up to 24 bits; whole 32-bit words go out as soon as they are full.
    void Put(uint32_t code, int length)
    {
        bits_ |= uint64_t(code) << count_;
        count_ += length;
        if (count_ >= 32) {
            Reserve(4);
            uint8_t* p = out_.data() + at_;
            p[0] = uint8_t(bits_);
            p[1] = uint8_t(bits_ >> 8);
            p[2] = uint8_t(bits_ >> 16);
            p[3] = uint8_t(bits_ >> 24);
            at_ += 4;
            bits_ >>= 32;
            count_ -= 32;
        }
    }
    void Literal(uint8_t value)
    {
        Put(codes_.Literal[value], codes_.LiteralBits[value]);
        s1_ += value;
        if (s1_ >= kAdlerBase)
            s1_ -= kAdlerBase;
        s2_ += s1_;
        if (s2_ >= kAdlerBase)
            s2_ -= kAdlerBase;
    }
    void Copy(size_t length, size_t distance)
    {
        Put(codes_.Length[length], codes_.LengthBits[length]);
        const uint8_t code = codes_.DistanceCode[distance - 1];
        Put(uint32_t(TFixedCodes::Reversed(code, 5)), 5);
        if (codes_.DistanceExtra[code] > 0)
            Put(uint32_t(distance - codes_.DistanceBase[code]), codes_.DistanceExtra[code]);
    }
    // How many bytes from `at` on (at most `most`) repeat those from `from` on.
    size_t MatchLength(size_t from, size_t at, size_t most) const
    {
        size_t length = 0;
        while (length + 8 <= most) {
            const uint64_t diff = Word(from + length) ^ Word(at + length);
            if (diff != 0) {
                if constexpr (std::endian::native == std::endian::little)
                    return length + size_t(std::countr_zero(diff) / 8);
                break;
            }
            length += 8;
        }
        while (length < most && data_[from + length] == data_[at + length])
            ++length;
        return length;
    }
    void Sum(size_t from, size_t count)
    {
        const uLong sum = adler32((uLong(s2_) << 16) | s1_, data_ + from, uInt(count));
        s1_ = uint32_t(sum & 0xFFFF);
        s2_ = uint32_t(sum >> 16);
    }
    // `count` zeros, the byte before them a zero too.
    void Zeros(size_t count)
    {
        s2_ = uint32_t((s2_ + (count % kAdlerBase) * uint64_t(s1_)) % kAdlerBase);
        while (count >= 3) {
            // Copies are 3 to 258 bytes long: leave at least three for the last one.
            const size_t length = count <= 258 ? count : count - 258 >= 3 ? 258 : count - 3;
            Put(codes_.Length[length], codes_.LengthBits[length]);
            Put(0, 5); // distance code 0: one byte back
            count -= length;
        }
        for (; count > 0; --count)
            Put(codes_.Literal[0], codes_.LiteralBits[0]);
    }
};

// The rows of an opaque picture after the Up filter, straight from its pixels: rows that repeat the
// row above are only marked in `blank` (all zeros, not written out), and in the others pixels equal to the
// one above are found a pair at a time; only the rest are taken apart into samples. As grey, one sample per
// pixel, when every pixel is a grey (red, green and blue alike): the pixels that repeat the one above are
// grey when that one is, so only the others are looked at, and the first that is not grey ends the attempt
// (false).
bool FilterOpaque(const TBitmap& bitmap, bool grey, std::vector<uint8_t>& out, std::vector<bool>& blank)
{
    const int32_t width = bitmap.Width(), height = bitmap.Height();
    const size_t samples = grey ? 1 : 3;
    const size_t rowBytes = size_t(width) * samples + 1;
    out.resize(rowBytes * size_t(height));
    blank.assign(size_t(height), false);
    const std::vector<uint32_t> black(size_t(width), 0);
    const uint32_t* above = black.data();
    constexpr uint32_t kColour = 0xFFFFFF;
    constexpr uint64_t kColourPair = 0x00FFFFFF00FFFFFFull;
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = bitmap.Row(y);
        uint8_t* o = out.data() + size_t(y) * rowBytes;
        *o++ = kFilterUp;
        if (std::memcmp(row, above, size_t(width) * 4) == 0) {
            blank[size_t(y)] = true; // left as it is: the row is not read
            above = row;
            continue;
        }
        int32_t x = 0;
        while (x < width) {
            const int32_t from = x;
#if defined(__SSE2__)
            // Four pixels at a time where the processor has 128-bit registers.
            const __m128i colour = _mm_set1_epi32(int(kColour)), zero = _mm_setzero_si128();
            for (; x + 4 <= width; x += 4) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x));
                const __m128i same = _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(a, b), colour), zero);
                if (_mm_movemask_epi8(same) != 0xFFFF)
                    break;
            }
#endif
            for (; x + 2 <= width; x += 2) {
                uint64_t a, b;
                std::memcpy(&a, row + x, 8);
                std::memcpy(&b, above + x, 8);
                if (((a ^ b) & kColourPair) != 0)
                    break;
            }
            while (x < width && ((row[x] ^ above[x]) & kColour) == 0)
                ++x;
            if (x > from) {
                std::memset(o, 0, size_t(x - from) * samples);
                o += size_t(x - from) * samples;
            }
            if (x == width)
                break;
            const uint32_t p = row[x], q = above[x];
            if (grey) {
                if (((p >> 16) & 0xFF) != (p & 0xFF) || ((p >> 8) & 0xFF) != (p & 0xFF))
                    return false;
                *o++ = uint8_t(p - q);
            } else {
                *o++ = uint8_t((p >> 16) - (q >> 16));
                *o++ = uint8_t((p >> 8) - (q >> 8));
                *o++ = uint8_t(p - q);
            }
            ++x;
        }
        above = row;
    }
    return true;
}

// The rows of a picture with alpha as straight samples after the Up filter.
void FilterWithAlpha(const TBitmap& bitmap, std::vector<uint8_t>& out, std::vector<bool>& blank)
{
    blank.assign(size_t(bitmap.Height()), false);
    const int32_t width = bitmap.Width(), height = bitmap.Height();
    const size_t rowBytes = size_t(width) * 4;
    out.resize((rowBytes + 1) * size_t(height));
    std::vector<uint8_t> above(rowBytes, 0), current(rowBytes);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* o = out.data() + size_t(y) * (rowBytes + 1);
        RowSamples(bitmap.Row(y), width, true, current.data());
        o[0] = kFilterUp;
        UpFilter(current.data(), above.data(), o + 1, rowBytes);
        above.swap(current);
    }
}

} // namespace

std::vector<uint8_t> EncodePng(const TBitmap& bitmap)
{
    const int32_t width = bitmap.Width(), height = bitmap.Height();
    if (width <= 0 || height <= 0)
        return {};
    const bool alpha = bitmap.HasAlpha();
    bitmap.BeginDirectAccess();
    // The filtered rows of the last picture this thread wrote, their room kept for the next.
    thread_local std::vector<uint8_t> filtered;
    std::vector<bool> blank;
    bool grey = false;
    if (alpha)
        FilterWithAlpha(bitmap, filtered, blank);
    else if (!(grey = FilterOpaque(bitmap, true, filtered, blank)))
        FilterOpaque(bitmap, false, filtered, blank);
    const size_t rowLength = size_t(width) * (grey ? 1 : alpha ? 4 : 3) + 1;
    std::vector<uint8_t> packed;
    packed.reserve(filtered.size() / 8 + 4096);
    auto deflate = std::make_unique<TPngDeflate>(filtered.data(), size_t(height), rowLength, blank, packed);
    deflate->Run();
    if (filtered.size() > (size_t(64) << 20))
        std::vector<uint8_t>().swap(filtered); // a huge picture's room is not kept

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
