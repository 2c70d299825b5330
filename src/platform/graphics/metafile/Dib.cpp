/*
 * Turns a device-independent bitmap into a TBitmap, from a separate header and pixel block or from
 * one packed block. The packed entry point parses the header to find where the pixels start,
 * splits the block there and hands both parts to the main decoder, which parses the header again
 * for itself. The decoder turns down bad headers and formats before it allocates, prepares a
 * palette and channel masks, unpacks run-length data to one index byte per pixel, and then
 * converts row by row to 32-bit pixels. The outcome is written to the caller's result when there
 * is one.
 */
#include "platform/graphics/metafile/Dib.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace vel {

namespace {

uint32_t U32(std::span<const uint8_t> b, size_t at)
{
    // The top byte is widened to unsigned before its shift, since a promoted int would run into
    // the sign bit from 0x80 up. The length is not tested here, so callers must check it first.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
uint16_t U16(std::span<const uint8_t> b, size_t at)
{
    return uint16_t(b[at] | (b[at + 1] << 8));
}

struct TDibHeader {
    // Kept in 64 bits so that a height of -2147483648 can be negated and width times bit count
    // cannot overflow.
    int64_t width = 0, height = 0;
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    size_t headerSize = 0;
    bool core = false;
    uint32_t masks[4] = { 0, 0, 0, 0 };
};

bool ParseHeader(std::span<const uint8_t> info, TDibHeader& h)
{
    if (info.size() < 12)
        return false;
    h.headerSize = U32(info, 0);
    if (h.headerSize == 12) {
        h.core = true;
        h.width = U16(info, 4);
        h.height = U16(info, 6);
        h.bitCount = U16(info, 10);
    } else {
        // The size comes from the data. It must cover the fields read below, up to byte 35, and
        // lie inside the block, because DecodeDib uses it as the start of the colour table.
        if (h.headerSize < 40 || h.headerSize > info.size())
            return false;
        h.width = int32_t(U32(info, 4));
        const int32_t height = int32_t(U32(info, 8));
        h.topDown = height < 0;
        h.height = height < 0 ? -int64_t(height) : height;
        h.bitCount = U16(info, 14);
        h.compression = U32(info, 16);
        h.colorsUsed = U32(info, 32);
        if (h.headerSize >= 56 || h.compression == 3 || h.compression == 6) {
            // Masks follow a 40-byte header, or are part of a V4/V5 header.
            const size_t at = 40;
            // Stops at the end of the block, so masks that are not there stay zero.
            for (int i = 0; i < 4 && at + 4 * i + 4 <= info.size(); ++i)
                h.masks[i] = U32(info, at + 4 * i);
        }
    }
    if (!IsBitmapSizeAllowed(h.width, h.height, 4))
        return false;
    switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return false;
    }
    return true;
}

// One colour channel of a bit-field pixel: where its mask starts and how many bits it has. A mask
// is read as its lowest run of set bits, counted within the 32 bits of a pixel; a mask of all ones
// is a channel 32 bits wide.
struct TMaskChannel {
    int shift = 0;
    int bits = 0;
    uint32_t mask = 0;

    explicit TMaskChannel(uint32_t fieldMask)
    {
        if (!fieldMask)
            return;
        // A zero mask has returned above; without that this loop would find no set bit to stop at.
        // For 0x07E0 it ends with shift 5, then bits 6 and mask 63.
        while (!((fieldMask >> shift) & 1))
            ++shift;
        while (shift + bits < 32 && ((fieldMask >> (shift + bits)) & 1))
            ++bits;
        mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    }

    // The channel's value widened (or narrowed) to 8 bits.
    uint8_t operator()(uint32_t value) const
    {
        if (!bits)
            return 0;
        const uint32_t v = (value >> shift) & mask;
        if (bits >= 8)
            return uint8_t(v >> (bits - 8));
        // Scales so that a full channel reaches 255: with 5 bits, 31 gives 255 and 16 gives 131.
        // Wider channels drop low bits instead, so a 10-bit 1023 becomes 255 above.
        return uint8_t(v * 255 / mask);
    }
};

// Expands RLE8/RLE4 data into 8-bit indexes, bottom-up rows. Runs that leave the picture are cut.
bool DecodeRle(
    std::span<const uint8_t> data, bool four, int64_t width, int64_t height, std::vector<uint8_t>& out)
{
    out.assign(size_t(width * height), 0);
    int64_t x = 0, y = 0;
    size_t pos = 0;
    // The column advances even when nothing is stored, so a run past the right edge is dropped and
    // does not wrap into the next row.
    auto put = [&](uint8_t v) {
        if (x < width && y < height)
            out[size_t(y * width + x)] = v;
        ++x;
    };
    while (pos + 1 < data.size()) {
        const uint8_t count = data[pos], value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            // A 4-bit run alternates the two halves of its byte, high half first: count 3 with
            // 0x5A writes 5, 10, 5.
            for (int i = 0; i < count; ++i)
                put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        // After a zero count the second byte is a command: 0 ends the row, 1 ends the picture, 2
        // moves by the next two bytes, and 3 or more copies that many literal indexes.
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (pos + 1 >= data.size())
                break;
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
        } else {
            // Literal blocks are padded to an even length. Five 4-bit indexes fill 3 bytes, and
            // the position then moves on by 4.
            const size_t bytes = four ? (value + 1) / 2 : value;
            if (pos + bytes > data.size())
                break;
            for (int i = 0; i < value; ++i)
                put(four ? ((i & 1) ? data[pos + i / 2] & 0x0F : data[pos + i / 2] >> 4) : data[pos + i]);
            pos += (bytes + 1) & ~size_t(1);
        }
        if (y >= height)
            break;
    }
    return true;
}

} // namespace

std::shared_ptr<TBitmap> DecodeDib(std::span<const uint8_t> info, std::span<const uint8_t> bits,
    bool paletteIndexes, bool withAlpha, TDibResult* result)
{
    auto fail = [result](TDibResult why) {
        if (result)
            *result = why;
        return nullptr;
    };
    TDibHeader h;
    if (!ParseHeader(info, h))
        return fail(TDibResult::Damaged);
    const bool rle
        = !h.core && ((h.compression == 1 && h.bitCount == 8) || (h.compression == 2 && h.bitCount == 4));
    const bool bitfields = !h.core && (h.compression == 3 || h.compression == 6);
    if (!h.core && h.compression != 0 && !rle && !bitfields)
        return fail(TDibResult::Unsupported); // embedded JPEG or PNG, or an unknown compression
    if (bitfields && h.bitCount != 16 && h.bitCount != 32)
        return fail(TDibResult::Damaged);
    // Every row of run-length data costs at least the two bytes of an end-of-line or a move, which
    // goes down at most 255 rows: more rows than that cannot come from the data.
    if (rle && uint64_t(h.height) > (uint64_t(bits.size()) / 2 + 1) * 255)
        return fail(TDibResult::Damaged);

    // Colour table.
    std::array<uint32_t, 256> palette {};
    // A colour count of zero, or one too large for the depth, means the full table, such as 16
    // entries at 4 bits. Entries missing from the block stay 0, so pixels that use them come out
    // black.
    if (h.bitCount <= 8) {
        const size_t entries
            = h.colorsUsed && h.colorsUsed < (1u << h.bitCount) ? h.colorsUsed : (1u << h.bitCount);
        const size_t entrySize = paletteIndexes ? 2 : (h.core ? 3 : 4);
        size_t at = h.headerSize + (bitfields ? 12 : 0);
        for (size_t i = 0; i < entries; ++i, at += entrySize) {
            if (at + entrySize > info.size())
                break;
            if (paletteIndexes) {
                const uint8_t v = uint8_t(U16(info, at));
                palette[i] = (uint32_t(v) << 16) | (uint32_t(v) << 8) | v;
            } else {
                palette[i] = (uint32_t(info[at + 2]) << 16) | (uint32_t(info[at + 1]) << 8) | info[at];
            }
        }
    }

    std::vector<uint8_t> expanded;
    std::span<const uint8_t> rows = bits;
    // Stored rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, which round up to 8
    // words or 32 bytes.
    size_t stride = size_t(((h.width * h.bitCount + 31) / 32) * 4);
    int bitCount = h.bitCount;
    if (rle) {
        DecodeRle(bits, h.compression == 2, h.width, h.height, expanded);
        // The expanded rows have no padding and hold one index per byte, so even RLE4 pictures
        // take the 8-bit path below.
        rows = expanded;
        stride = size_t(h.width);
        bitCount = 8;
    } else if (uint64_t(stride) * uint64_t(h.height) > bits.size()) {
        // Short pixel data: draw only the rows that are there.
        const int64_t available = stride ? int64_t(bits.size() / stride) : 0;
        if (available <= 0)
            return fail(TDibResult::Damaged);
        // The bitmap itself gets shorter: 10 rows of 32 bytes with 200 bytes present give a
        // picture 6 rows high.
        h.height = std::min<int64_t>(h.height, available);
    }

    uint32_t masks[3] = { 0x7C00, 0x03E0, 0x001F };
    if (h.bitCount == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (bitfields) {
        // When the three masks are zero, the usual layout for the depth set above stays in force.
        if (h.masks[0] | h.masks[1] | h.masks[2]) {
            masks[0] = h.masks[0];
            masks[1] = h.masks[1];
            masks[2] = h.masks[2];
        }
    }

    const TMaskChannel red(masks[0]), green(masks[1]), blue(masks[2]);

    auto bitmap
        = std::make_shared<TBitmap>(int32_t(h.width), int32_t(h.height), withAlpha && h.bitCount == 32);
    bitmap->BeginDirectAccess();
    for (int64_t row = 0; row < h.height; ++row) {
        const uint8_t* src = rows.data() + size_t(row) * stride;
        // Rows are stored from the bottom up unless the header height was negative.
        const int64_t y = h.topDown ? row : h.height - 1 - row;
        uint32_t* dst = bitmap->Row(int32_t(y));
        for (int64_t x = 0; x < h.width; ++x) {
            uint32_t px = 0;
            switch (bitCount) {
            case 1:
                // The leftmost pixel is the highest bit: x = 9 reads bit 6 of the second byte.
                px = palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                px = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
                break;
            case 8:
                px = palette[src[x]];
                break;
            case 16: {
                const uint32_t v = src[x * 2] | (src[x * 2 + 1] << 8);
                px = (uint32_t(red(v)) << 16) | (uint32_t(green(v)) << 8) | blue(v);
                break;
            }
            case 24:
                px = (uint32_t(src[x * 3 + 2]) << 16) | (uint32_t(src[x * 3 + 1]) << 8) | src[x * 3];
                break;
            case 32: {
                const uint32_t v = uint32_t(src[x * 4]) | (uint32_t(src[x * 4 + 1]) << 8)
                    | (uint32_t(src[x * 4 + 2]) << 16) | (uint32_t(src[x * 4 + 3]) << 24);
                if (bitfields)
                    px = (uint32_t(red(v)) << 16) | (uint32_t(green(v)) << 8) | blue(v);
                else
                    px = v & 0xFFFFFF;
                if (bitmap->HasAlpha()) {
                    // Alpha pictures in metafiles carry premultiplied pixels already.
                    px |= v & 0xFF000000u;
                }
                break;
            }
            }
            dst[x] = px;
        }
    }
    bitmap->EndDirectAccess();
    if (result)
        *result = TDibResult::Ok;
    return bitmap;
}

std::shared_ptr<TBitmap> DecodePackedDib(
    std::span<const uint8_t> dib, bool paletteIndexes, TDibResult* result)
{
    // Set first so that both early returns below report damage; DecodeDib then overwrites it with
    // its own outcome.
    if (result)
        *result = TDibResult::Damaged;
    TDibHeader h;
    if (!ParseHeader(dib, h))
        return nullptr;
    size_t colors = 0;
    if (h.bitCount <= 8)
        colors = h.colorsUsed && h.colorsUsed < (1u << h.bitCount) ? h.colorsUsed : (1u << h.bitCount);
    size_t tableBytes = colors * (paletteIndexes ? 2 : (h.core ? 3 : 4));
    if (!h.core && h.headerSize == 40 && h.compression == 3)
        tableBytes += 12;
    // An 8-bit picture with a 40-byte header and a full table of 4-byte entries has its pixels at
    // 40 + 1024 = 1064.
    const size_t offset = h.headerSize + tableBytes;
    if (offset > dib.size())
        return nullptr;
    return DecodeDib(dib.subspan(0, offset), dib.subspan(offset), paletteIndexes, false, result);
}

} // namespace vel
