// Picture formats told apart by content, whatever a document calls them.
#include "containers/pictures/PictureFormat.h"

#include "containers/pictures/GifImage.h"
#include "containers/pictures/JpegImage.h"
#include "containers/pictures/PngImage.h"
#include "platform/Memory.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vel {
namespace {

// The bytes are the only input to detection; the name just labels the generated test.
struct TFormatCase {
    const char* name;
    std::vector<uint8_t> bytes;
    TPictureFormat expected;
};

std::vector<uint8_t> Text(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Holds the two things that mark an EMF: record type 1 at the start and the signature " EMF" at
// offset 40. The other fields stay zero, so Encoded has to fill in the header size before the
// records can be followed.
std::vector<uint8_t> EmfHeader()
{
    std::vector<uint8_t> b(88, 0);
    b[0] = 1;
    b[40] = 0x20, b[41] = 0x45, b[42] = 0x4D, b[43] = 0x46;
    return b;
}

class PictureFormatDetect : public ::testing::TestWithParam<TFormatCase> { };

TEST_P(PictureFormatDetect, ByContent)
{
    EXPECT_EQ(DetectPictureFormat(GetParam().bytes), GetParam().expected);
}

// The SVG case puts a byte order mark, blanks and an XML declaration before its root element, and
// the HTML case shows that the declaration alone is not enough. The plain WMF has no signature and
// is known by its header fields: type 1, 9 words, version 0x0300.
INSTANTIATE_TEST_SUITE_P(Cases, PictureFormatDetect,
    ::testing::Values(
        TFormatCase { "Png", { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0 }, TPictureFormat::Png },
        TFormatCase { "Jpeg", { 0xFF, 0xD8, 0xFF, 0xE0, 0 }, TPictureFormat::Jpeg },
        TFormatCase { "Gif", Text("GIF89a....."), TPictureFormat::Gif },
        TFormatCase { "Emf", EmfHeader(), TPictureFormat::Emf },
        TFormatCase { "PlaceableWmf", { 0xD7, 0xCD, 0xC6, 0x9A, 0, 0 }, TPictureFormat::Wmf },
        TFormatCase {
            "PlainWmf", { 1, 0, 9, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, TPictureFormat::Wmf },
        TFormatCase { "Bmp", { 'B', 'M', 0x36, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0 }, TPictureFormat::Bmp },
        TFormatCase { "Svg",
            Text("\xEF\xBB\xBF  <?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg'/>"),
            TPictureFormat::Svg },
        TFormatCase { "XmlThatIsNotSvg", Text("<?xml version='1.0'?><html/>"), TPictureFormat::Unknown },
        TFormatCase { "CompressedBlip", { 0x1E, 0, 0, 0, 0, 0, 0, 0, 0x78, 0x9C }, TPictureFormat::Unknown },
        TFormatCase { "Empty", {}, TPictureFormat::Unknown }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- pictures cut off inside their data, and headers claiming more than their data can hold

std::vector<uint8_t> Encoded(const char* kind)
{
    TRaster raster;
    raster.Allocate(24, 16, TPixelFormat::Rgb24);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 24; ++x)
            raster.Row32(y)[x] = MakeArgb(255, uint8_t(x * 10), uint8_t(y * 15), uint8_t(x ^ y));
    TMemory out;
    const std::string k = kind;
    if (k == "png") {
        TPNGImage(raster).SaveToStream(out);
    } else if (k == "gif") {
        TGIFImage gif;
        gif.Assign(raster);
        gif.SaveToStream(out);
    } else if (k == "jpeg") {
        return EncodeJpeg(raster, 90);
    } else if (k == "emf") {
        std::vector<uint8_t> emf = EmfHeader();
        emf[4] = 88; // header size
        // Five 32-bit values, low byte first: type 14, size 20, no palette entries, their offset
        // 16, and the size again. With the 88-byte header the file is 108 bytes long.
        for (uint32_t v : { 14u, 20u, 0u, 16u, 20u }) // end-of-file record
            for (int i = 0; i < 4; ++i)
                emf.push_back(uint8_t(v >> (8 * i)));
        return emf;
    } else if (k == "wmf") {
        // Header of 9 words, a rectangle record, the end-of-file record.
        return { 1, 0, 9, 0, 0, 3, 20, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0x1B, 0x04, 1, 0, 2, 0, 3,
            0, 4, 0, 3, 0, 0, 0, 0, 0 };
    }
    // The two pointers select the vector's range constructor, so the bytes are copied before the
    // stream is destroyed.
    return { out.Data(), out.Data() + out.Size() };
}

struct TCutCase {
    const char* name;
    const char* kind;
    size_t cut; // bytes taken off the end
    bool cutOff;
};

class PictureCutOff : public ::testing::TestWithParam<TCutCase> { };

TEST_P(PictureCutOff, IsToldByTheEndOfItsStructure)
{
    std::vector<uint8_t> bytes = Encoded(GetParam().kind);
    // The sizes are unsigned: a cut larger than the picture would wrap round to an enormous
    // resize.
    ASSERT_GT(bytes.size(), GetParam().cut);
    bytes.resize(bytes.size() - GetParam().cut);
    EXPECT_EQ(IsPictureCutOff(bytes), GetParam().cutOff);
}

// The cuts follow each format's ending: 12 bytes are the PNG end chunk (length, type and
// checksum), 2 the JPEG end marker, 1 the GIF trailer and 6 the WMF end record. Cutting 10 from
// the WMF also takes 4 bytes of the rectangle, and cutting 4 from the EMF leaves an end record
// with 16 of its 20 bytes.
INSTANTIATE_TEST_SUITE_P(Cases, PictureCutOff,
    ::testing::Values(TCutCase { "PngWhole", "png", 0, false },
        TCutCase { "PngWithoutEndChunk", "png", 12, true }, TCutCase { "PngInsideData", "png", 40, true },
        TCutCase { "JpegWhole", "jpeg", 0, false }, TCutCase { "JpegWithoutEndMarker", "jpeg", 2, true },
        TCutCase { "GifWhole", "gif", 0, false }, TCutCase { "GifWithoutTrailer", "gif", 1, true },
        TCutCase { "GifInsideData", "gif", 30, true }, TCutCase { "EmfWhole", "emf", 0, false },
        TCutCase { "EmfInsideEndRecord", "emf", 4, true }, TCutCase { "WmfWhole", "wmf", 0, false },
        TCutCase { "WmfWithoutEndRecord", "wmf", 6, true }, TCutCase { "WmfInsideARecord", "wmf", 10, true }),
    [](const auto& info) { return std::string(info.param.name); });

// Sets the size a picture's header declares.
void SetDeclaredSize(std::vector<uint8_t>& bytes, const char* kind, uint32_t w, uint32_t h)
{
    const std::string k = kind;
    if (k == "png") {
        for (int i = 0; i < 4; ++i) {
            // The width follows the 8-byte signature and the chunk's length and type, so it starts
            // at 16. PNG stores the high byte first: 4000 becomes 00 00 0F A0.
            bytes[16 + size_t(i)] = uint8_t(w >> (24 - 8 * i));
            bytes[20 + size_t(i)] = uint8_t(h >> (24 - 8 * i));
        }
    } else if (k == "gif") {
        // The first image descriptor follows the 13-byte screen and its table.
        const size_t at = 13 + ((bytes[10] & 0x80) ? size_t(3) << ((bytes[10] & 7) + 1) : 0);
        bytes[at + 5] = uint8_t(w), bytes[at + 6] = uint8_t(w >> 8);
        bytes[at + 7] = uint8_t(h), bytes[at + 8] = uint8_t(h >> 8);
    } else {
        for (size_t i = 0; i + 8 < bytes.size(); ++i)
            if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
                // JPEG stores the height before the width, both high byte first, so 8000 is
                // written as 1F 40, where GIF has 40 1F.
                bytes[i + 5] = uint8_t(h >> 8), bytes[i + 6] = uint8_t(h);
                bytes[i + 7] = uint8_t(w >> 8), bytes[i + 8] = uint8_t(w);
                break;
            }
    }
}

struct TClaimCase {
    const char* name;
    const char* kind;
    uint32_t width, height;
};

class PictureSizeClaims : public ::testing::TestWithParam<TClaimCase> { };

// A header claiming a picture its few bytes of data cannot describe, or one beyond what a page shows
// at 600 dpi, is refused before anything is allocated; the picture counts as damaged.
TEST_P(PictureSizeClaims, BeyondTheDataOrThePageAreRefused)
{
    std::vector<uint8_t> bytes = Encoded(GetParam().kind);
    SetDeclaredSize(bytes, GetParam().kind, GetParam().width, GetParam().height);
    const std::string kind = GetParam().kind;
    if (kind == "png") {
        // The refusal has to come from loading itself; no bitmap is requested here, so a check
        // made only while decoding would not pass.
        EXPECT_THROW(TPNGImage().LoadFromBytes(bytes), EPictureError);
    } else if (kind == "jpeg") {
        EXPECT_THROW(TJPEGImage().LoadFromBytes(bytes), EPictureError);
    } else {
        TGIFImage gif;
        EXPECT_THROW(gif.LoadFromBytes(bytes), EPictureError);
    }
}

// At three bytes a pixel, 4000x4000 needs 48,000,000 bytes. Deflate expands by about 1032 to 1 at
// best, so that takes some 46,500 bytes of data, while the source raster has only 1152 bytes
// before compression. The 20000x1 case has few pixels and tests the width alone: at 600 dpi it
// would be over 33 inches wide.
INSTANTIATE_TEST_SUITE_P(Cases, PictureSizeClaims,
    ::testing::Values(TClaimCase { "PngBeyondItsData", "png", 4000, 4000 },
        TClaimCase { "PngWiderThanAPage", "png", 20000, 1 },
        TClaimCase { "JpegBeyondItsData", "jpeg", 8000, 8000 },
        TClaimCase { "GifBeyondItsData", "gif", 8000, 8000 },
        TClaimCase { "GifTallerThanAPage", "gif", 9864, 26794 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel
