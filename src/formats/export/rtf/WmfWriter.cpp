/*
 * Builds the metafile bytes in one vector: 18 bytes are held back for the header, the drawing
 * records follow, and the header is copied in last because it needs the total size and the largest
 * record. Sizes are counted in 16-bit words, so the data must keep an even length.
 */
#include "formats/export/rtf/WmfWriter.h"

#include "containers/pictures/BmpWriter.h"

namespace vel {

namespace {

constexpr uint16_t kMetaSetMapMode = 0x0103;
constexpr uint16_t kMetaSetWindowOrg = 0x020B;
constexpr uint16_t kMetaSetWindowExt = 0x020C;
constexpr uint16_t kMetaStretchDib = 0x0F43;
constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint16_t kAnisotropic = 8;

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A record header: its size in 16-bit words and its function.
void Record(std::vector<uint8_t>& out, uint32_t words, uint16_t function, uint32_t& maxRecord)
{
    Put32(out, words);
    Put16(out, function);
    if (words > maxRecord)
        maxRecord = words;
}

} // namespace

std::vector<uint8_t> MakeBitmapWmf(const TRaster& bitmap)
{
    const int32_t w = bitmap.Width();
    const int32_t h = bitmap.Height();
    // Sizes and coordinates go out as signed 16-bit values, which end at 32767.
    if (bitmap.Empty() || w > 32767 || h > 32767)
        return {};
    std::vector<uint8_t> dib = EncodePackedDib(bitmap);
    // Without this pad byte an odd bitmap would lose its last byte from the word count below.
    if (dib.size() % 2)
        dib.push_back(0);

    std::vector<uint8_t> out;
    out.reserve(dib.size() + 128);
    out.resize(18); // the header, filled in at the end
    uint32_t maxRecord = 0;
    Record(out, 4, kMetaSetMapMode, maxRecord);
    Put16(out, kAnisotropic);
    Record(out, 5, kMetaSetWindowOrg, maxRecord);
    Put16(out, 0);
    Put16(out, 0);
    Record(out, 5, kMetaSetWindowExt, maxRecord);
    Put16(out, uint32_t(h));
    Put16(out, uint32_t(w));
    // Three header words, two for the raster operation and nine single-word parameters, then the
    // bitmap: 1064 bytes give 14 + 532 = 546 words.
    Record(out, uint32_t(3 + 2 + 9 + dib.size() / 2), kMetaStretchDib, maxRecord);
    Put32(out, kSrcCopy);
    Put16(out, 0); // colours are RGB values
    Put16(out, uint32_t(h)); // source height, width, y, x
    Put16(out, uint32_t(w));
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, uint32_t(h)); // destination height, width, y, x
    Put16(out, uint32_t(w));
    Put16(out, 0);
    Put16(out, 0);
    out.insert(out.end(), dib.begin(), dib.end());
    Record(out, 3, 0, maxRecord); // end of file

    std::vector<uint8_t> header;
    Put16(header, 1); // in memory
    Put16(header, 9); // header words
    Put16(header, 0x0300); // version
    // The reserved 18 bytes are already in out, so this total includes the header.
    Put32(header, uint32_t(out.size() / 2));
    Put16(header, 0); // objects
    Put32(header, maxRecord);
    Put16(header, 0);
    std::copy(header.begin(), header.end(), out.begin());
    return out;
}

} // namespace vel
