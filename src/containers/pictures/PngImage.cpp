/*
 * Turns PNG bytes into the raster this class is built on, and writes that raster back as PNG.
 * Loading collects the chunks, checks the header and builds the gamma table and palette before the
 * bitmap is allocated; rows are then inflated, unfiltered and stored one after another. All rows
 * share one inflater, so they have to be read in file order. Saving goes the other way: header,
 * palette, then rows that are packed, filtered and deflated into a single IDAT chunk. Loading and
 * saving both need the previous unfiltered row, because the filters predict from it.
 */
#include "containers/pictures/PngImage.h"

#include "platform/Memory.h"
#include "platform/Rounding.h"
#include "platform/graphics/PngWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <zlib.h>

namespace vel {

namespace {

uint32_t ReadBE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

[[noreturn]] void Fail(const char* why)
{
    throw EPictureError(std::string("PNG: ") + why);
}

// The most bytes deflate can expand one byte of compressed data into.
constexpr uint64_t kMaxDeflateRatio = 1032;

// The chunks the decoder looks at. A repeated chunk appends to its slot, so several IDAT chunks
// join into one stream.
struct TPngChunks {
    std::vector<uint8_t> ihdr, gama, plte, idat, trns;
    // The flags say that a chunk was seen, which an empty slot cannot tell: a PLTE chunk without
    // data still sets hasPlte.
    bool hasIhdr = false, hasIdat = false, hasPlte = false;
};

TPngChunks ScanChunks(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kPngSignature.data(), 8) != 0)
        Fail("no signature");
    TPngChunks chunks;
    size_t pos = 8;
    // Each advance of pos is limited to the bytes left, so pos never passes the end and this
    // subtraction cannot wrap. Fewer than 8 bytes left cannot hold a length and a type, and end
    // the scan without an error.
    while (bytes.size() - pos >= 8) {
        const uint32_t length = ReadBE32(bytes.data() + pos);
        const uint8_t* type = bytes.data() + pos + 4;
        pos += 8;
        // A chunk that claims more than the file holds is cut to what is there; the scan then ends.
        const size_t available = std::min<size_t>(length, bytes.size() - pos);
        const uint8_t* data = bytes.data() + pos;
        auto append = [&](std::vector<uint8_t>& slot) { slot.insert(slot.end(), data, data + available); };
        if (std::memcmp(type, "IEND", 4) == 0)
            break;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            append(chunks.ihdr);
            chunks.hasIhdr = true;
        } else if (std::memcmp(type, "gAMA", 4) == 0) {
            append(chunks.gama);
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            append(chunks.plte);
            chunks.hasPlte = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            append(chunks.idat);
            chunks.hasIdat = true;
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            append(chunks.trns);
        }
        // What the cut chunk did hold has already been appended, so a file that ends inside IDAT
        // still shows its upper rows.
        if (available < length)
            break;
        pos += available;
        // The CRC is skipped and not checked: a damaged checksum alone does not lose a picture.
        pos += std::min<size_t>(4, bytes.size() - pos);
    }
    return chunks;
}

// Inflates the joined IDAT data on demand, one row at a time, so a huge image never needs its
// whole filtered stream in memory. Data that ends early reads as zeros.
class TInflater {
public:
    // The data is not copied: zlib reads straight from the vector, which must outlive this object
    // and stay unchanged.
    explicit TInflater(const std::vector<uint8_t>& data)
    {
        if (inflateInit(&z_) != Z_OK)
            Fail("zlib");
        z_.next_in = const_cast<Bytef*>(data.data());
        z_.avail_in = static_cast<uInt>(data.size());
    }
    ~TInflater() { inflateEnd(&z_); }
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;

    // Always fills all of `out`. The zlib state carries over, so each call goes on where the last
    // one stopped. Once the stream has finished, a row gets filter byte 0 and zero bytes, which
    // Unfilter accepts as a plain row of zero samples.
    void Read(uint8_t* out, size_t count)
    {
        size_t done = 0;
        while (done < count && !finished_) {
            z_.next_out = out + done;
            z_.avail_out = static_cast<uInt>(count - done);
            // When the input runs out, inflate can make no progress and returns an error code, so
            // data that ends early takes the same path as broken data.
            const int rc = inflate(&z_, Z_NO_FLUSH);
            done = count - z_.avail_out;
            if (rc == Z_STREAM_END) {
                finished_ = true;
            } else if (rc != Z_OK) {
                // Broken data: what came before it stays, the rest reads as zeros. A stream that
                // yields nothing at all is no picture.
                if (z_.total_out == 0)
                    Fail("image data cannot be inflated");
                finished_ = true;
            }
        }
        std::fill(out + done, out + count, 0);
    }

private:
    z_stream z_ {};
    bool finished_ = false;
};

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c. With a = 10,
// b = 20, c = 12 the target is 18, the distances are 8, 2 and 6, and the answer is 20. Ties go to
// a, then b; reader and writer must agree on that order or the rows come out wrong.
uint8_t Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return uint8_t(a);
    if (pb <= pc)
        return uint8_t(b);
    return uint8_t(c);
}

// Undoes one row's filter in place; `prev` is the previous unfiltered row (zeros before the first).
void Unfilter(uint8_t filter, uint8_t* row, const uint8_t* prev, size_t count, size_t bpp)
{
    switch (filter) {
    case 0:
        break;
    case 1:
        // The first bpp bytes have no pixel to their left; the filter counts it as zero, so they
        // stay as they are. Going upward matters, since row[i - bpp] must already be unfiltered.
        for (size_t i = bpp; i < count; ++i)
            row[i] = uint8_t(row[i] + row[i - bpp]);
        break;
    case 2:
        for (size_t i = 0; i < count; ++i)
            row[i] = uint8_t(row[i] + prev[i]);
        break;
    case 3:
        for (size_t i = 0; i < count; ++i) {
            const int left = i >= bpp ? row[i - bpp] : 0;
            // The sum is made in int, so 255 + 255 halves to 255 instead of wrapping first. Only
            // the final addition wraps modulo 256, as the filter requires.
            row[i] = uint8_t(row[i] + ((left + prev[i]) >> 1));
        }
        break;
    case 4:
        for (size_t i = 0; i < count; ++i) {
            const int left = i >= bpp ? row[i - bpp] : 0;
            const int upLeft = i >= bpp ? prev[i - bpp] : 0;
            row[i] = uint8_t(row[i] + Paeth(left, prev[i], upLeft));
        }
        break;
    default:
        Fail("unknown filter");
    }
}

struct THeader {
    // 64 bits wide, so that any unsigned 32-bit size in the file fits without turning negative
    // before it is checked.
    int64_t width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0, channels = 1;
};

THeader ParseHeader(const std::vector<uint8_t>& ihdr)
{
    if (ihdr.size() < 13)
        Fail("short header");
    THeader h;
    h.width = ReadBE32(ihdr.data());
    h.height = ReadBE32(ihdr.data() + 4);
    h.depth = ihdr[8];
    h.colorType = ihdr[9];
    h.interlace = ihdr[12];
    switch (h.colorType) {
    case 0:
    case 3:
        h.channels = 1;
        break;
    case 2:
        h.channels = 3;
        break;
    case 4:
        h.channels = 2;
        break;
    case 6:
        h.channels = 4;
        break;
    default:
        Fail("unknown colour type");
    }
    const bool okDepth = h.depth == 1 || h.depth == 2 || h.depth == 4 || h.depth == 8 || h.depth == 16;
    // Palette indexes have at most 8 bits, and pixels of several channels have 8 or 16 bits per
    // sample. Sample and the byte distance used by the filters rely on this.
    if (!okDepth || (h.colorType == 3 && h.depth == 16) || ((h.channels >= 2) && h.depth < 8))
        Fail("bad bit depth");
    return h;
}

// A sample of the row at a pixel and channel, for depths 1 to 16 (the high byte at 16).
inline uint32_t Sample(const uint8_t* row, int64_t pixel, int channel, int channels, int depth)
{
    const int64_t index = pixel * channels + channel;
    switch (depth) {
    case 16:
        return row[index * 2];
    case 8:
        return row[index];
    default: {
        // Small samples are packed from the high bit down. At depth 2, index 5 starts at bit 10:
        // byte 1, shifted right by 8 - 2 - 2 = 4.
        const int64_t bit = index * depth;
        const int shift = 8 - depth - int(bit & 7);
        return (row[bit >> 3] >> shift) & ((1u << depth) - 1);
    }
    }
}

} // namespace

bool HasPngSignature(std::span<const uint8_t> bytes)
{
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature.data(), 8) == 0;
}

void TPNGImage::LoadFromStream(TMemory& stream)
{
    // Takes everything from the current position to the end. The stream is moved to its end before
    // decoding, so it stays there even when the load throws.
    const auto bytes = stream.Bytes().subspan(stream.Position());
    stream.Seek(stream.Size());
    LoadFromBytes(bytes);
}

void TPNGImage::LoadFromBytes(std::span<const uint8_t> bytes)
{
    Clear();
    try {
        const TPngChunks chunks = ScanChunks(bytes);
        if (!chunks.hasIhdr || !chunks.hasIdat)
            Fail("IHDR or IDAT missing");
        const THeader h = ParseHeader(chunks.ihdr);

        // gAMA: the table that turns file samples into display samples.
        std::array<uint8_t, 256> gamma;
        for (int q = 0; q < 256; ++q)
            gamma[q] = uint8_t(q);
        if (chunks.gama.size() >= 4) {
            // gAMA holds the file's gamma times 100000. A value of 45455 gives an exponent of
            // about 1 and changes nothing; 100000 gives about 0.4545, which lifts sample 64 to
            // 136. Zero would divide by zero, so it keeps the identity table.
            const uint32_t g = ReadBE32(chunks.gama.data());
            if (g != 0) {
                const double exponent = 45454.545455 / g;
                for (int q = 0; q < 256; ++q)
                    gamma[q]
                        = uint8_t(std::clamp(RoundHalfEven(255.0 * std::pow(q / 255.0, exponent)), 0, 255));
            }
        }

        // Grey pictures are stored as indexes too, into a grey ramp built below. At 16 bits Sample
        // gives the high byte, so 256 entries are enough.
        const bool indexed = h.colorType == 0 || h.colorType == 3 || h.colorType == 4;
        TPixelFormat format = TPixelFormat::Rgb24;
        if (indexed)
            format = h.depth == 1 ? TPixelFormat::Indexed1
                : h.depth <= 4    ? TPixelFormat::Indexed4
                                  : TPixelFormat::Indexed8;
        if (!IsPictureSizeAllowed(h.width, h.height, format))
            Fail("size out of bounds");
        // Deflate packs at most 1032 bytes into one, so image data this short cannot describe a
        // picture this large: the header is damaged, and nothing is allocated for it.
        const uint64_t rowBytes = (uint64_t(h.width) * h.depth * h.channels + 7) / 8 + 1;
        // For example, 10000 x 10000 pixels of 8-bit RGB need 30001 bytes a row with the filter
        // byte, about 300 million in all, so fewer than 290644 bytes of IDAT are refused.
        if (uint64_t(h.height) * rowBytes > (uint64_t(chunks.idat.size()) + 64) * kMaxDeflateRatio)
            Fail("image data too short for the picture's size");

        std::vector<TRgb> palette;
        if (h.colorType == 0 || h.colorType == 4) {
            const int entries = h.depth >= 8 ? 256 : (1 << h.depth);
            for (int i = 0; i < entries; ++i) {
                // Spreads the levels evenly over 0 to 255: depth 2 gives 0, 85, 170 and 255 before
                // gamma.
                const uint8_t v = gamma[i * 255 / (entries - 1)];
                palette.push_back({ v, v, v });
            }
        } else if (h.colorType == 3) {
            if (!chunks.hasPlte || chunks.plte.size() % 3 != 0)
                Fail("palette missing or malformed");
            const size_t count = std::min<size_t>(chunks.plte.size() / 3, 256);
            for (size_t i = 0; i < count; ++i) {
                TRgb c { gamma[chunks.plte[i * 3]], gamma[chunks.plte[i * 3 + 1]],
                    gamma[chunks.plte[i * 3 + 2]] };
                // tRNS may be shorter than the palette; entries beyond its end stay opaque. Gamma
                // comes first, then the blend.
                if (i < chunks.trns.size()) {
                    const uint8_t a = chunks.trns[i];
                    c = { BlendOntoWhite(c.r, a), BlendOntoWhite(c.g, a), BlendOntoWhite(c.b, a) };
                }
                palette.push_back(c);
            }
        }
        // 2-bit samples are kept as 4-bit indexes 5v; the palette repeats its first four entries so
        // that both address the same colours.
        if (h.depth == 2 && indexed && palette.size() < 16) {
            const size_t base = std::min<size_t>(palette.size(), 4);
            // A PLTE chunk without data passes the checks above, and the modulo below would then
            // divide by zero.
            if (base == 0)
                Fail("empty palette");
            // With four entries, entry i repeats entry i % 4, so indexes 5, 10 and 15 find the
            // colours of 1, 2 and 3.
            while (palette.size() < 16)
                palette.push_back(palette[palette.size() % base]);
        }

        Allocate(int32_t(h.width), int32_t(h.height), format);
        Palette() = std::move(palette);

        const size_t bitsPerPixel = size_t(h.depth) * h.channels;
        // The distance in bytes to the same byte of the pixel on the left: 6 for 16-bit RGB, and 1
        // when several pixels share a byte.
        const size_t bpp = std::max<size_t>(1, bitsPerPixel / 8);
        TInflater inflater(chunks.idat);

        // Puts pixel i of a pass into column firstX + i * stepX. With a start of 4 and a step of
        // 8, pixels 0, 1 and 2 land in columns 4, 12 and 20.
        auto storeRow = [&](const uint8_t* raw, int32_t y, int64_t firstX, int64_t stepX, int64_t count) {
            if (IsIndexed()) {
                uint8_t* dst = Row(y);
                for (int64_t i = 0; i < count; ++i) {
                    uint32_t v = Sample(raw, i, 0, h.channels, h.depth);
                    if (h.depth == 2)
                        v *= 5;
                    dst[firstX + i * stepX] = uint8_t(v);
                }
                return;
            }
            uint32_t* dst = Row32(y);
            for (int64_t i = 0; i < count; ++i) {
                uint8_t r = gamma[Sample(raw, i, 0, h.channels, h.depth)];
                uint8_t g = gamma[Sample(raw, i, 1, h.channels, h.depth)];
                uint8_t b = gamma[Sample(raw, i, 2, h.channels, h.depth)];
                if (h.colorType == 6) {
                    // Alpha is a coverage, not a colour, so it does not go through the gamma
                    // table.
                    const uint8_t a = uint8_t(Sample(raw, i, 3, h.channels, h.depth));
                    r = BlendOntoWhite(r, a);
                    g = BlendOntoWhite(g, a);
                    b = BlendOntoWhite(b, a);
                }
                dst[firstX + i * stepX] = MakeArgb(255, r, g, b);
            }
        };

        // Reads one pass as a small picture of its own: its row length is worked out afresh and
        // its first row is predicted from zeros, not from the pass before.
        auto readPass = [&](int64_t startRow, int64_t startCol, int64_t rowStep, int64_t colStep) {
            if (h.width <= startCol || h.height <= startRow)
                return; // a pass without pixels reads nothing
            // Rounds up: width 10 with start 4 and step 8 gives (10 - 4 + 7) / 8 = 1, since column
            // 12 is already outside.
            const int64_t passWidth = (h.width - startCol + colStep - 1) / colStep;
            const size_t rowBytes = size_t((passWidth * int64_t(bitsPerPixel) + 7) / 8);
            std::vector<uint8_t> row(rowBytes), prev(rowBytes, 0);
            for (int64_t y = startRow; y < h.height; y += rowStep) {
                uint8_t filter = 0;
                inflater.Read(&filter, 1);
                inflater.Read(row.data(), rowBytes);
                Unfilter(filter, row.data(), prev.data(), rowBytes, bpp);
                storeRow(row.data(), int32_t(y), startCol, colStep, passWidth);
                // The unfiltered row becomes `prev`; the old buffer can be reused because Read
                // overwrites it completely.
                std::swap(row, prev);
            }
        };

        // The seven Adam7 passes together touch each pixel once: an 8 x 8 picture gets 1, 1, 2, 4,
        // 8, 16 and 32 pixels, 64 in all.
        if (h.interlace == 1) {
            static constexpr int kStartRow[7] = { 0, 0, 4, 0, 2, 0, 1 };
            static constexpr int kStartCol[7] = { 0, 4, 0, 2, 0, 1, 0 };
            static constexpr int kRowStep[7] = { 8, 8, 8, 4, 4, 2, 2 };
            static constexpr int kColStep[7] = { 8, 8, 4, 4, 2, 2, 1 };
            for (int pass = 0; pass < 7; ++pass)
                readPass(kStartRow[pass], kStartCol[pass], kRowStep[pass], kColStep[pass]);
        } else {
            readPass(0, 0, 1, 1);
        }
    } catch (...) {
        // A row can still fail after the bitmap was allocated; clearing leaves an empty image
        // rather than half a picture.
        Clear();
        throw;
    }
}

namespace {

void WriteChunk(TMemory& stream, const char (&type)[5], const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out;
    out.reserve(data.size() + 12);
    AppendPngChunk(out, type, data.data(), data.size());
    stream.Write(out.data(), out.size());
}

// How many positions from 4 on repeat each of the four bytes before them: rows that score high
// compress well, which is what the filter choice is after.
int RunScore(const std::vector<uint8_t>& row)
{
    // Six equal bytes score 2; rows of fewer than five bytes score 0 with every filter.
    int score = 0;
    for (size_t i = 4; i < row.size(); ++i)
        if (row[i] == row[i - 1] && row[i] == row[i - 2] && row[i] == row[i - 3] && row[i] == row[i - 4])
            ++score;
    return score;
}

// The candidate filters in order of preference on ties: None, Sub, Average, Paeth (Up is not used).
void FilterRow(int filter, const std::vector<uint8_t>& raw, const std::vector<uint8_t>& prev, size_t bpp,
    std::vector<uint8_t>& out)
{
    out.resize(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        const int left = i >= bpp ? raw[i - bpp] : 0;
        const int upLeft = i >= bpp ? prev[i - bpp] : 0;
        int predictor = 0;
        if (filter == 1)
            predictor = left;
        else if (filter == 3)
            predictor = (left + prev[i]) >> 1;
        else if (filter == 4)
            predictor = Paeth(left, prev[i], upLeft);
        // Wraps modulo 256, and Unfilter wraps back: 3 - 5 is stored as 254, and 254 + 5 gives 3
        // again. The predictor uses unfiltered neighbours, so `out` must be a separate buffer.
        out[i] = uint8_t(raw[i] - predictor);
    }
}

} // namespace

void TPNGImage::SaveToStream(TMemory& stream)
{
    if (Empty())
        throw EPictureError("PNG: empty bitmap");
    // This changes the image itself, which is why saving is not const.
    if (!IsIndexed())
        ConvertToRgb24();
    const int depth = IsIndexed() ? BitsPerPixel() : 8;
    const int32_t w = Width(), h = Height();

    stream.Write(kPngSignature.data(), kPngSignature.size());
    std::vector<uint8_t> ihdr;
    AppendPngNumber(ihdr, uint32_t(w));
    AppendPngNumber(ihdr, uint32_t(h));
    ihdr.push_back(uint8_t(depth));
    ihdr.push_back(IsIndexed() ? 3 : 2);
    ihdr.push_back(0);
    ihdr.push_back(0);
    ihdr.push_back(0);
    WriteChunk(stream, "IHDR", ihdr);

    if (IsIndexed()) {
        size_t entries = size_t(1) << depth;
        // Every index in the pixels must have a palette entry, so at depth 8 the highest index
        // used sets the count: 41 gives 42 entries. Indexes beyond the raster's own palette are
        // filled with the default colour.
        if (depth == 8) {
            uint8_t highest = 0;
            for (uint8_t v : Pixels())
                highest = std::max(highest, v);
            entries = size_t(highest) + 1;
        } else {
            entries = std::min(entries, std::max<size_t>(Palette().size(), 1));
        }
        std::vector<uint8_t> plte;
        for (size_t i = 0; i < entries; ++i) {
            const TRgb c = i < Palette().size() ? Palette()[i] : TRgb {};
            plte.insert(plte.end(), { c.r, c.g, c.b });
        }
        WriteChunk(stream, "PLTE", plte);
    }

    const size_t rowBytes = IsIndexed() ? (size_t(w) * depth + 7) / 8 : size_t(w) * 3;
    const size_t bpp = IsIndexed() ? 1 : 3;
    std::vector<uint8_t> raw(rowBytes), prev(rowBytes, 0), candidate, best;

    z_stream z {};
    if (deflateInit(&z, 6) != Z_OK)
        throw EPictureError("PNG: zlib");
    std::vector<uint8_t> idat;
    // Space left in the buffer means deflate has taken all its input, so the caller may reuse the
    // row at once. With Z_FINISH the loop goes on until the stream's end has been written.
    auto deflateBytes = [&](const uint8_t* data, size_t size, int flush) {
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(size);
        uint8_t buffer[16384];
        int rc;
        do {
            z.next_out = buffer;
            z.avail_out = sizeof buffer;
            rc = deflate(&z, flush);
            idat.insert(idat.end(), buffer, buffer + (sizeof buffer - z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    };

    for (int32_t y = 0; y < h; ++y) {
        // After the swap this buffer holds an older row, and packed samples are ORed in, so old
        // bits would show through.
        std::fill(raw.begin(), raw.end(), 0);
        if (IsIndexed()) {
            const uint8_t* src = Row(y);
            const uint8_t mask = uint8_t((1u << depth) - 1);
            for (int32_t x = 0; x < w; ++x) {
                const size_t bit = size_t(x) * depth;
                // At depth 4, pixel 3 starts at bit 12 and goes into the low half of byte 1. The
                // mask keeps an index that is too large from spilling into its neighbour.
                raw[bit >> 3] |= uint8_t((src[x] & mask) << (8 - depth - (bit & 7)));
            }
        } else {
            const uint32_t* src = Row32(y);
            for (int32_t x = 0; x < w; ++x) {
                raw[x * 3] = ArgbR(src[x]);
                raw[x * 3 + 1] = ArgbG(src[x]);
                raw[x * 3 + 2] = ArgbB(src[x]);
            }
        }
        // Scores are never negative, so starting at -1 lets filter 0 win at first and `best` is
        // always filled. The strict comparison below leaves ties with the earlier filter.
        int bestFilter = 0, bestScore = -1;
        for (int filter : { 0, 1, 3, 4 }) {
            FilterRow(filter, raw, prev, bpp, candidate);
            const int score = RunScore(candidate);
            if (score > bestScore) {
                bestScore = score;
                bestFilter = filter;
                best.swap(candidate);
            }
        }
        const uint8_t filterByte = uint8_t(bestFilter);
        deflateBytes(&filterByte, 1, Z_NO_FLUSH);
        deflateBytes(best.data(), best.size(), Z_NO_FLUSH);
        // The next row is predicted from the unfiltered bytes, which are what a reader has at that
        // point.
        std::swap(raw, prev);
    }
    // Flushes what zlib still holds. The chunk's length comes before its data, so IDAT is written
    // only after the whole stream has been collected.
    deflateBytes(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    WriteChunk(stream, "IDAT", idat);
    WriteChunk(stream, "IEND", {});
}

} // namespace vel
