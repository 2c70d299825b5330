/*
 * Writes a picture to a file of the requested kind. SavePictureToFile passes JPEG, SVG or matching
 * metafile bytes through unchanged when the source has them; for the other cases RasterOf obtains
 * a bitmap and an encoder turns it into bytes. The complete result is built in memory before the
 * file is written, and failures come back as false with a text. The metafiles made here hold one
 * bitmap drawn at full size, and their length fields are patched once the records are in place.
 */
#include "containers/pictures/SavePicture.h"

#include "containers/pictures/BmpWriter.h"
#include "containers/pictures/GifImage.h"
#include "containers/pictures/JpegImage.h"
#include "containers/pictures/PngImage.h"
#include "platform/Files.h"
#include "platform/Memory.h"

namespace vel {

namespace {

// Both metafile formats are little-endian, so the low byte goes first and bits above the sixteenth
// are dropped. Through Put32 the value 0x00CC0020 becomes the bytes 20 00 CC 00.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Overwrites four bytes that Put32 reserved earlier; the buffer must already reach at + 4.
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(v >> (8 * i));
}

// The reference device of the metafiles we write: a 96 pixels-per-inch screen.
constexpr uint32_t kDeviceWidth = 1920, kDeviceHeight = 1080;
// At 96 pixels per inch 1920 pixels are 20 inches or 508 mm, and 1080 pixels are 285.75 mm,
// rounded to 286.
constexpr uint32_t kDeviceWidthMm = 508, kDeviceHeightMm = 286;

// Takes the first source present: a ready bitmap, then JPEG bytes, then the drawing callback. With
// none of them it throws, and SavePictureToFile turns that into its error text.
TRaster RasterOf(const TPictureSource& picture)
{
    if (picture.raster)
        return *picture.raster;
    if (!picture.jpeg.empty())
        return DecodeJpeg(picture.jpeg);
    if (picture.rasterize)
        return picture.rasterize();
    throw EPictureError("the picture cannot be drawn");
}

} // namespace

std::vector<uint8_t> EncodeBitmapAsEmf(const TRaster& bitmap)
{
    const std::vector<uint8_t> dib = EncodePackedDib(bitmap);
    // Bytes before the pixels in the packed bitmap: a 40-byte header, then a full palette of
    // four-byte entries. At 8 bits that is 40 + 1024 = 1064, at 4 bits 40 + 64 = 104.
    // EncodePackedDib must produce this same layout, because the record's offsets and pixel size
    // are computed from it.
    const uint32_t headerBytes = 40 + uint32_t(bitmap.IsIndexed() ? (4u << bitmap.BitsPerPixel()) : 0);
    const uint32_t w = uint32_t(bitmap.Width()), h = uint32_t(bitmap.Height());
    std::vector<uint8_t> out;
    // EMR_HEADER
    Put32(out, 1);
    Put32(out, 88);
    for (uint32_t v : { 0u, 0u, w - 1, h - 1 })
        Put32(out, v);
    // The frame is in hundredths of a millimetre, so 96 pixels give 2540, one inch. The bounds
    // before it are in pixels and inclusive, hence w - 1.
    for (uint32_t v : { 0u, 0u, w * 2540 / 96, h * 2540 / 96 })
        Put32(out, v);
    Put32(out, 0x464D4520);
    Put32(out, 0x10000);
    const size_t totalAt = out.size();
    Put32(out, 0); // nBytes, filled in below
    Put32(out, 3); // records
    Put16(out, 1); // handles
    Put16(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, kDeviceWidth);
    Put32(out, kDeviceHeight);
    Put32(out, kDeviceWidthMm);
    Put32(out, kDeviceHeightMm);
    // EMR_STRETCHDIBITS
    const uint32_t fixed = 80;
    const uint32_t recordSize = fixed + uint32_t(dib.size());
    Put32(out, 81);
    Put32(out, recordSize);
    for (uint32_t v : { 0u, 0u, w - 1, h - 1 })
        Put32(out, v);
    for (uint32_t v : { 0u, 0u, 0u, 0u, w, h })
        Put32(out, v); // xDest, yDest, xSrc, ySrc, cxSrc, cySrc
    // Offsets count from the start of the record: the bitmap header follows the 80 fixed bytes,
    // and the pixels follow header and palette.
    Put32(out, fixed);
    Put32(out, headerBytes);
    Put32(out, fixed + headerBytes);
    Put32(out, uint32_t(dib.size()) - headerBytes);
    Put32(out, 0); // DIB_RGB_COLORS
    Put32(out, 0x00CC0020); // SRCCOPY
    Put32(out, w);
    Put32(out, h);
    out.insert(out.end(), dib.begin(), dib.end());
    // EMR_EOF
    for (uint32_t v : { 14u, 20u, 0u, 16u, 20u })
        Put32(out, v);
    Set32(out, totalAt, uint32_t(out.size()));
    return out;
}

std::vector<uint8_t> EncodeBitmapAsWmf(const TRaster& bitmap)
{
    // The format stores sizes as signed 16-bit values, so 32767 is the largest that fits.
    if (bitmap.Width() > 32767 || bitmap.Height() > 32767)
        throw EPictureError("the picture is too large for a Windows metafile");
    const std::vector<uint8_t> dib = EncodePackedDib(bitmap);
    const uint16_t w = uint16_t(bitmap.Width()), h = uint16_t(bitmap.Height());
    std::vector<uint8_t> out;
    // The placeable header gives the picture its size: 96 units per inch.
    const uint16_t placeable[10] = { 0xCDD7, 0x9AC6, 0, 0, 0, w, h, 96, 0, 0 };
    uint16_t checksum = 0;
    for (uint16_t word : placeable)
        checksum ^= word;
    for (uint16_t word : placeable)
        Put16(out, word);
    Put16(out, checksum);
    // The file size counts 16-bit words from here, so the 22 bytes of the placeable header stay
    // out of it.
    const size_t start = out.size();
    Put16(out, 1);
    Put16(out, 9);
    Put16(out, 0x0300);
    const size_t sizeAt = out.size();
    Put32(out, 0);
    Put16(out, 0);
    const size_t maxAt = out.size();
    Put32(out, 0);
    Put16(out, 0);
    uint32_t maxRecord = 0;
    auto record
        = [&](uint16_t function, std::initializer_list<uint16_t> params, const std::vector<uint8_t>& tail) {
              // Record lengths are in words and include two for the length itself and one for the
              // function, so a record with two parameters has 5. The largest length goes into the
              // header at the end.
              const uint32_t words = 3 + uint32_t(params.size()) + uint32_t(tail.size() / 2);
              maxRecord = std::max(maxRecord, words);
              Put32(out, words);
              Put16(out, function);
              for (uint16_t p : params)
                  Put16(out, p);
              out.insert(out.end(), tail.begin(), tail.end());
          };
    record(0x0103, { 8 }, {}); // SETMAPMODE anisotropic
    record(0x020B, { 0, 0 }, {}); // SETWINDOWORG y, x
    record(0x020C, { h, w }, {}); // SETWINDOWEXT y, x
    std::vector<uint8_t> tail = dib; // packed DIBs are 4-byte aligned, so the word count is exact
    // META_STRETCHDIB: raster operation, colour usage, source and destination rectangles (y before x).
    record(0x0F43, { 0x0020, 0x00CC, 0, h, w, 0, 0, h, w, 0, 0 }, tail);
    record(0x0000, {}, {});
    Set32(out, sizeAt, uint32_t((out.size() - start) / 2));
    Set32(out, maxAt, maxRecord);
    return out;
}

bool SavePictureToFile(const TPictureSource& picture, const std::filesystem::path& file,
    TPictureFileKind kind, std::string& error)
{
    std::vector<uint8_t> bytes;
    try {
        switch (kind) {
        case TPictureFileKind::Bmp:
            bytes = EncodeBmpFile(RasterOf(picture));
            break;
        case TPictureFileKind::Emf:
        case TPictureFileKind::Wmf: {
            const bool wantWmf = kind == TPictureFileKind::Wmf;
            // A metafile of the other kind is not translated; the picture goes through RasterOf
            // and is wrapped as a bitmap.
            if (!picture.metafile.empty() && picture.metafileIsWmf == wantWmf)
                bytes.assign(picture.metafile.begin(), picture.metafile.end());
            else
                bytes = wantWmf ? EncodeBitmapAsWmf(RasterOf(picture)) : EncodeBitmapAsEmf(RasterOf(picture));
            break;
        }
        case TPictureFileKind::Jpeg:
            if (!picture.jpeg.empty())
                bytes.assign(picture.jpeg.begin(), picture.jpeg.end());
            else
                bytes = EncodeJpeg(RasterOf(picture));
            break;
        case TPictureFileKind::Png: {
            // SaveToStream may convert its bitmap in place, so it works on this copy and the
            // source keeps its pixels.
            TPNGImage png(RasterOf(picture));
            TMemory stream;
            png.SaveToStream(stream);
            bytes.assign(stream.Bytes().begin(), stream.Bytes().end());
            break;
        }
        case TPictureFileKind::Gif: {
            // The GIF codec reduces the colours to a palette of 256 at most.
            TGIFImage gif;
            gif.Assign(RasterOf(picture));
            TMemory stream;
            gif.SaveToStream(stream);
            bytes.assign(stream.Bytes().begin(), stream.Bytes().end());
            break;
        }
        case TPictureFileKind::Svg:
            // A raster or a metafile has no drawing to trace: an SVG file is only its own text again.
            if (picture.svg.empty()) {
                error = "only an SVG picture can be saved as SVG";
                return false;
            }
            bytes.assign(picture.svg.begin(), picture.svg.end());
            break;
        default:
            error = "unknown picture file kind";
            return false;
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    std::error_code ec;
    if (!WriteFileAtomic(file, bytes, ec)) {
        error = ec.message();
        return false;
    }
    return true;
}

} // namespace vel
