// PNG decoding and encoding, checked against hand-built files and against Cairo's own PNG reader.
#include "containers/pictures/PngImage.h"
#include "platform/Memory.h"

#include <cairo.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace vel {
namespace {

using Bytes = std::vector<uint8_t>;

// PNG stores its integers with the most significant byte first, so 37 goes out as 0, 0, 0, 37
// whatever the byte order of the machine.
void BE32(Bytes& out, uint32_t v)
{
    for (int shift : { 24, 16, 8, 0 })
        out.push_back(uint8_t(v >> shift));
}

// Appends one chunk in file order: data length, four-letter type, data, checksum. The length
// counts the data alone, without the 12 bytes around it, which is why the walks over chunks below
// step by 12 + len.
void Chunk(Bytes& out, const char* type, const Bytes& data, bool goodCrc = true)
{
    BE32(out, uint32_t(data.size()));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32(crc, data.data(), uInt(data.size()));
    // XOR with a constant that is not zero changes the value for certain, so a bad checksum can
    // never turn out right by chance.
    BE32(out, goodCrc ? uint32_t(crc) : uint32_t(crc) ^ 0xDEADBEEF);
}

Bytes Deflate(const Bytes& raw)
{
    // compress needs room for the worst case up front. It then puts the real length into size, and
    // the resize cuts off the unused tail, which would otherwise end up inside the IDAT data.
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    compress(out.data(), &size, raw.data(), uLong(raw.size()));
    out.resize(size);
    return out;
}

// What a PNG file written by MakePng holds: its header fields, chunks and scanlines, and whether
// the chunk checksums are right.
struct TPngFileContents {
    // The defaults describe one 8-bit RGB pixel without interlacing, so a test sets only the
    // fields it is about.
    uint32_t width = 1, height = 1;
    uint8_t depth = 8, colorType = 2, interlace = 0;
    // An empty vector means that the chunk is left out, not that it is written with no data.
    Bytes plte, trns, gama;
    // Uncompressed rows, each led by its filter byte. Nothing compares their length with width,
    // height or depth, so a test can describe an image whose data is too short.
    Bytes scanlines; // filter bytes included
    // Applies to IHDR and IDAT; the other chunks do not look at it.
    bool goodCrc = true;
    bool extraChunks = false;
};

// Writes whatever it is given without checking it, because the rejection tests need files with
// impossible headers. The order of the chunks matters: PNG wants gAMA before PLTE, PLTE before
// tRNS, and all of them before the first IDAT.
Bytes MakePng(const TPngFileContents& s)
{
    Bytes out = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    Bytes ihdr;
    BE32(ihdr, s.width);
    BE32(ihdr, s.height);
    // The two zeros are the compression and filter methods, for which PNG defines no other value.
    // With the two sizes this makes the 13 bytes of an IHDR.
    ihdr.insert(ihdr.end(), { s.depth, s.colorType, 0, 0, s.interlace });
    Chunk(out, "IHDR", ihdr, s.goodCrc);
    if (s.extraChunks) {
        const std::string text = "Comment\0made by a test";
        Chunk(out, "tEXt", Bytes(text.begin(), text.end()));
        Chunk(out, "pHYs", Bytes { 0, 0, 0x0E, 0xC4, 0, 0, 0x0E, 0xC4, 1 });
    }
    if (!s.gama.empty())
        Chunk(out, "gAMA", s.gama);
    if (!s.plte.empty())
        Chunk(out, "PLTE", s.plte);
    if (!s.trns.empty())
        Chunk(out, "tRNS", s.trns);
    const Bytes z = Deflate(s.scanlines);
    // Split the image data over two chunks: they must join into one stream.
    const size_t half = z.size() / 2;
    Chunk(out, "IDAT", Bytes(z.begin(), z.begin() + half), s.goodCrc);
    Chunk(out, "IDAT", Bytes(z.begin() + half, z.end()), s.goodCrc);
    Chunk(out, "IEND", {});
    return out;
}

// Exceptions from the decoder pass through, so a file that should load but does not fails the
// calling test.
TPNGImage Load(const Bytes& bytes)
{
    TPNGImage png;
    png.LoadFromBytes(bytes);
    return png;
}

uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return MakeArgb(255, r, g, b);
}

// The Average row works out like this: pixel 0 has nothing to its left, so red is predicted as (0
// + 10) / 2 = 5 and the stored 5 gives 10. For pixel 1 the prediction is (10 + 40) / 2 = 25, and
// the stored 15 gives 40. Each row from the third on is rebuilt from the one above it, so one
// wrong row also spoils those below.
TEST(PngImage, RgbWithAllFiveFiltersDecodes)
{
    // Two pixels per row, rows filtered None, Sub, Up, Average, Paeth; every row decodes to the same
    // two pixels (10,20,30) (40,50,60).
    TPngFileContents s;
    s.width = 2;
    s.height = 5;
    const Bytes row = { 10, 20, 30, 40, 50, 60 };
    s.scanlines = { 0, 10, 20, 30, 40, 50, 60 }; // None
    // "Left" means the same channel one pixel back, three bytes here, not the previous byte. The
    // first pixel is stored as it is, and the second as 40 - 10 = 30 for each channel.
    s.scanlines.insert(s.scanlines.end(), { 1, 10, 20, 30, 30, 30, 30 }); // Sub
    s.scanlines.insert(s.scanlines.end(), { 2, 0, 0, 0, 0, 0, 0 }); // Up
    // Average: predictor (left + up) / 2.
    s.scanlines.insert(s.scanlines.end(), { 3, 5, 10, 15, 15, 15, 15 });
    // Paeth with up == row and left == pixel 0: predictor picks up for both pixels -> all zero.
    s.scanlines.insert(s.scanlines.end(), { 4, 0, 0, 0, 0, 0, 0 });
    const TPNGImage png = Load(MakePng(s));
    ASSERT_EQ(png.Width(), 2);
    ASSERT_EQ(png.Height(), 5);
    for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(png.ColorAt(0, y), Rgb(10, 20, 30)) << "row " << y;
        EXPECT_EQ(png.ColorAt(1, y), Rgb(40, 50, 60)) << "row " << y;
    }
}

// The wrong checksums are on IHDR and IDAT, the chunks the decoder cannot do without, so it must
// read them in spite of the mismatch. The extra chunks stand between the two and have to be
// stepped over by their length.
TEST(PngImage, ExtraChunksAndWrongCrcAreIgnored)
{
    TPngFileContents s;
    s.scanlines = { 0, 1, 2, 3 };
    s.extraChunks = true;
    s.goodCrc = false;
    const TPNGImage png = Load(MakePng(s));
    EXPECT_EQ(png.ColorAt(0, 0), Rgb(1, 2, 3));
}

// Half-transparent red over white: red stays 255, while green and blue become 255 * (255 - 128) /
// 255 = 127. The result has no alpha left, hence the Rgb24 format.
TEST(PngImage, RgbaIsBlendedOntoWhite)
{
    TPngFileContents s;
    s.colorType = 6;
    s.scanlines = { 0, 255, 0, 0, 128 };
    const TPNGImage png = Load(MakePng(s));
    EXPECT_EQ(png.Format(), TPixelFormat::Rgb24);
    EXPECT_EQ(png.ColorAt(0, 0), Rgb(255, 127, 127));
}

// Entry 0 is black with alpha 0, so nothing of it remains and white shows. The tRNS data may be
// shorter than the palette, and the entries it does not reach count as opaque.
TEST(PngImage, PaletteTransparencyIsBlendedOntoWhite)
{
    TPngFileContents s;
    s.colorType = 3;
    s.width = 2;
    s.plte = { 0, 0, 0, 0, 0, 255 };
    s.trns = { 0 };
    s.scanlines = { 0, 0, 1 };
    const TPNGImage png = Load(MakePng(s));
    EXPECT_EQ(png.ColorAt(0, 0), Rgb(255, 255, 255));
    EXPECT_EQ(png.ColorAt(1, 0), Rgb(0, 0, 255)); // no alpha value for index 1: opaque
}

// Row holds one index per byte. A 2-bit index is widened by repeating its bits, which multiplies
// it by 5: 1 (01) becomes 5 (0101) and 3 (11) becomes 15 (1111). The palette must be spread over
// 16 entries in the same way, or ColorAt would look up index 5 in a table of four colours.
TEST(PngImage, TwoBitPaletteIsWidenedToFourBitIndexes)
{
    TPngFileContents s;
    s.colorType = 3;
    s.depth = 2;
    s.width = 4;
    s.plte = { 255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9 };
    // The leftmost pixel sits in the highest bits of the byte.
    s.scanlines = { 0, 0b00011011 }; // indexes 0 1 2 3
    const TPNGImage png = Load(MakePng(s));
    EXPECT_EQ(png.Format(), TPixelFormat::Indexed4);
    EXPECT_EQ(png.Palette().size(), 16u);
    EXPECT_EQ(png.Row(0)[1], 5);
    EXPECT_EQ(png.Row(0)[3], 15);
    EXPECT_EQ(png.ColorAt(0, 0), Rgb(255, 0, 0));
    EXPECT_EQ(png.ColorAt(1, 0), Rgb(0, 255, 0));
    EXPECT_EQ(png.ColorAt(2, 0), Rgb(0, 0, 255));
    EXPECT_EQ(png.ColorAt(3, 0), Rgb(9, 9, 9));
}

// Samples are stored high byte first, so the pixels are 0x12FF and 0xAB01. The low byte is cut
// off, not rounded: rounding to 8 bits would turn 0x12FF into 0x13.
TEST(PngImage, SixteenBitGreyKeepsHighBytes)
{
    TPngFileContents s;
    s.colorType = 0;
    s.depth = 16;
    s.width = 2;
    s.scanlines = { 0, 0x12, 0xFF, 0xAB, 0x01 };
    const TPNGImage png = Load(MakePng(s));
    EXPECT_EQ(png.Format(), TPixelFormat::Indexed8);
    EXPECT_EQ(png.Row(0)[0], 0x12);
    EXPECT_EQ(png.Row(0)[1], 0xAB);
    EXPECT_EQ(png.ColorAt(1, 0), Rgb(0xAB, 0xAB, 0xAB));
}

// The alpha here is 0, so blending onto white, as done for colour type 6, would give a white
// pixel. The grey must come through unchanged instead.
TEST(PngImage, GreyWithAlphaDropsAlpha)
{
    TPngFileContents s;
    s.colorType = 4;
    s.scanlines = { 0, 0x40, 0x00 };
    EXPECT_EQ(Load(MakePng(s)).ColorAt(0, 0), Rgb(0x40, 0x40, 0x40));
}

// gAMA holds the gamma times 100000. With 45455 the exponent is 1 / (0.45455 * 2.2), which is 1,
// so the samples stay. With 100000 it is 1 / 2.2 and the middle tones get lighter.
TEST(PngImage, GammaOfOneOverTwoPointTwoLeavesSamplesAndOtherGammaChangesThem)
{
    TPngFileContents s;
    s.scanlines = { 0, 0, 128, 255 };
    s.gama = { 0, 0, 0xB1, 0x8F }; // 45455
    EXPECT_EQ(Load(MakePng(s)).ColorAt(0, 0), Rgb(0, 128, 255));
    s.gama = { 0, 1, 0x86, 0xA0 }; // 100000: exponent 0.4545
    const uint32_t c = Load(MakePng(s)).ColorAt(0, 0);
    // 0 and 255 stay put under any exponent; only the middle sample can show that the correction
    // ran.
    EXPECT_EQ(ArgbR(c), 0);
    EXPECT_EQ(ArgbG(c), 186); // round(255 * (128/255)^0.454545)
    EXPECT_EQ(ArgbB(c), 255);
}

// A 3 x 5 palette image, plain and Adam7-interlaced: the passes without pixels read nothing.
TEST(PngImage, InterlacedImageDecodesLikeItsPlainTwin)
{
    const int w = 3, h = 5;
    // Yields 0 to 5, matching the six palette entries. One step right changes the index by 1 and
    // one step down by 3 (modulo 6), so a pixel put in a neighbouring place shows up.
    auto index = [](int x, int y) { return uint8_t((x * 7 + y * 3) % 6); };
    TPngFileContents plain;
    plain.colorType = 3;
    plain.width = w;
    plain.height = h;
    plain.plte = { 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 255, 255 };
    for (int y = 0; y < h; ++y) {
        plain.scanlines.push_back(0);
        for (int x = 0; x < w; ++x)
            plain.scanlines.push_back(index(x, y));
    }
    TPngFileContents laced = plain;
    laced.interlace = 1;
    laced.scanlines.clear();
    // The Adam7 grid: first row and column of each pass, then the step between its rows and
    // columns.
    const int sr[7] = { 0, 0, 4, 0, 2, 0, 1 }, sc[7] = { 0, 4, 0, 2, 0, 1, 0 };
    const int rs[7] = { 8, 8, 8, 4, 4, 2, 2 }, cs[7] = { 8, 8, 4, 4, 2, 2, 1 };
    for (int p = 0; p < 7; ++p) {
        // An image 3 pixels wide has no column 4, so the second pass is empty. An empty pass has
        // no rows and therefore no filter bytes either; writing one would shift all the data after
        // it. The other passes hold 1, 1, 2, 2, 3 and 6 pixels, 15 in all.
        if (sc[p] >= w || sr[p] >= h)
            continue;
        for (int y = sr[p]; y < h; y += rs[p]) {
            // Each row of each pass has its own filter byte, so the interlaced stream is longer
            // than the plain one.
            laced.scanlines.push_back(0);
            for (int x = sc[p]; x < w; x += cs[p])
                laced.scanlines.push_back(index(x, y));
        }
    }
    const TPNGImage a = Load(MakePng(plain)), b = Load(MakePng(laced));
    EXPECT_TRUE(a.SamePixels(b));
    // The bottom right pixel, which the fourth pass delivers. This ties the result to the formula
    // itself, since SamePixels would also hold if both images were wrong in the same way.
    EXPECT_EQ(b.Row(4)[2], index(2, 4));
}

struct TBadPng {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    Bytes bytes;
};

class PngImageRejects : public ::testing::TestWithParam<TBadPng> { };

// A failed load must not leave a half-filled image behind, so the object is checked after the
// exception as well.
TEST_P(PngImageRejects, WithPictureError)
{
    TPNGImage png;
    EXPECT_THROW(png.LoadFromBytes(GetParam().bytes), EPictureError);
    EXPECT_TRUE(png.Empty());
}

// A valid file that the cases below spoil, so a rejection comes from the change and not from
// something else in the file.
TPngFileContents Rgb1x1()
{
    TPngFileContents s;
    s.scanlines = { 0, 1, 2, 3 };
    return s;
}

// Takes the contents by value, so each case starts from a fresh copy. The change is a plain
// function pointer, so only lambdas without captures fit.
Bytes Patched(TPngFileContents s, void (*change)(TPngFileContents&))
{
    change(s);
    return MakePng(s);
}

// Copies the signature, then walks the chunks and leaves out every one of the given type, so both
// IDAT chunks go. It trusts the stored lengths and is meant for the output of MakePng. The 12 is
// length, type and checksum, 4 bytes each.
Bytes WithoutChunk(const Bytes& png, const char* type)
{
    Bytes out(png.begin(), png.begin() + 8);
    size_t pos = 8;
    while (pos + 12 <= png.size()) {
        const uint32_t len = (png[pos] << 24) | (png[pos + 1] << 16) | (png[pos + 2] << 8) | png[pos + 3];
        if (std::memcmp(&png[pos + 4], type, 4) != 0)
            out.insert(out.end(), png.begin() + pos, png.begin() + pos + 12 + len);
        pos += 12 + len;
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, PngImageRejects,
    ::testing::Values(TBadPng { "NoSignature", Bytes { 'G', 'I', 'F', '8', '9', 'a', 0, 0, 0 } },
        TBadPng { "Empty", Bytes {} }, TBadPng { "NoIdat", WithoutChunk(MakePng(Rgb1x1()), "IDAT") },
        TBadPng { "NoIhdr", WithoutChunk(MakePng(Rgb1x1()), "IHDR") },
        TBadPng { "ColourType5", Patched(Rgb1x1(), [](TPngFileContents& s) { s.colorType = 5; }) },
        TBadPng { "FilterByte5", Patched(Rgb1x1(), [](TPngFileContents& s) { s.scanlines[0] = 5; }) },
        TBadPng { "PaletteWithoutPlte",
            Patched(Rgb1x1(),
                [](TPngFileContents& s) {
                    // The row is one filter byte and one 8-bit index, the right length for a
                    // palette image, so only the missing PLTE can be at fault.
                    s.colorType = 3;
                    s.scanlines = { 0, 0 };
                }) },
        TBadPng { "PlteNotMultipleOf3",
            Patched(Rgb1x1(),
                [](TPngFileContents& s) {
                    s.colorType = 3;
                    // One whole colour and one byte left over. The pixel uses index 0, which the
                    // data does cover, so the length itself must be checked.
                    s.plte = { 1, 2, 3, 4 };
                    s.scanlines = { 0, 0 };
                }) },
        // A header asking for 60000 x 60000 RGB pixels is refused before anything is allocated.
        TBadPng { "HugeSize",
            Patched(Rgb1x1(),
                [](TPngFileContents& s) {
                    // At three bytes a pixel this would take 10.8 billion bytes, more than a
                    // 32-bit size can count.
                    s.width = 60000;
                    s.height = 60000;
                }) },
        TBadPng { "WidthOver2To31", Patched(Rgb1x1(), [](TPngFileContents& s) { s.width = 0x80000001u; }) },
        TBadPng { "ZeroHeight", Patched(Rgb1x1(), [](TPngFileContents& s) { s.height = 0; }) },
        TBadPng { "GarbageImageData",
            [] {
                Bytes png = MakePng(Rgb1x1());
                // 33 bytes are the signature (8) and the whole IHDR chunk (8 + 13 + 4). What
                // follows is replaced by bytes that cannot start a zlib stream.
                Bytes out(png.begin(), png.begin() + 33);
                Chunk(out, "IDAT", Bytes { 0xFF, 0xFF, 0xFF, 0xFF });
                return out;
            }() }),
    [](const auto& info) { return std::string(info.param.name); });

// The stream itself is complete but holds only one of the two rows the header promises. That is
// tolerated, with the missing row black, whereas data that cannot be inflated from the start is an
// error, as in GarbageImageData.
TEST(PngImage, DataThatEndsEarlyKeepsTheRowsThatCame)
{
    TPngFileContents s;
    s.width = 1;
    s.height = 2;
    s.scanlines = { 0, 7, 8, 9 };
    Bytes png = MakePng(s); // the second row is missing from the stream
    const TPNGImage image = Load(png);
    EXPECT_EQ(image.ColorAt(0, 0), Rgb(7, 8, 9));
    EXPECT_EQ(image.ColorAt(0, 1), Rgb(0, 0, 0));
}

// Reads PNG bytes with Cairo, an independent decoder.
std::vector<uint32_t> CairoDecode(const TMemory& png, int& w, int& h)
{
    struct TReader {
        const TMemory* m;
        size_t pos = 0;
    } reader { &png };
    auto read = [](void* closure, unsigned char* data, unsigned int length) -> cairo_status_t {
        auto* r = static_cast<TReader*>(closure);
        // Cairo expects exactly length bytes or an error; there is no way to report a short read.
        if (r->pos + length > r->m->Size())
            return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, r->m->Data() + r->pos, length);
        r->pos += length;
        return CAIRO_STATUS_SUCCESS;
    };
    // Cairo returns a surface object even on failure, so the status has to be asked for, and the
    // surface is destroyed in both cases.
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(read, &reader);
    std::vector<uint32_t> out;
    // After a failure the size is 0 x 0 and the result empty, so callers must check the size
    // before they index the pixels.
    w = h = 0;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        w = cairo_image_surface_get_width(s);
        h = cairo_image_surface_get_height(s);
        // The stride is in bytes and may be larger than 4 * w, so rows are found through it.
        // Setting the top byte makes the pixels comparable with opaque colours, as Cairo leaves
        // that byte undefined in surfaces without alpha.
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] | 0xFF000000u);
    }
    cairo_surface_destroy(s);
    return out;
}

// Reading back with our own decoder would miss an error that writer and reader share, so Cairo
// decodes the same bytes too.
TEST(PngImage, SavedRgbRoundTripsAndCairoReadsIt)
{
    TPNGImage png;
    png.Allocate(37, 11, TPixelFormat::Rgb24);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 37; ++x)
            png.Row32(y)[x] = Rgb(uint8_t(x * 7), uint8_t(y * 20), uint8_t(x < 20 ? 200 : (x ^ y) * 9));
    // Saving may convert the image itself, as the next test shows for alpha, so the comparison
    // needs a copy from before.
    const TPNGImage original = png;
    TMemory stream;
    png.SaveToStream(stream);
    stream.Seek(0);
    TPNGImage back;
    back.LoadFromStream(stream);
    EXPECT_TRUE(back.SamePixels(original));
    int w, h;
    const auto pixels = CairoDecode(stream, w, h);
    ASSERT_EQ(w, 37);
    ASSERT_EQ(h, 11);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(pixels[y * 37 + x], original.ColorAt(x, y)) << x << "," << y;
}

TEST(PngImage, AlphaBitmapIsSavedAsOpaqueRgbOnWhite)
{
    TPNGImage png;
    png.Allocate(1, 1, TPixelFormat::Argb32);
    png.Row32(0)[0] = MakeArgb(128, 255, 0, 0);
    TMemory stream;
    png.SaveToStream(stream);
    EXPECT_EQ(png.Format(), TPixelFormat::Rgb24);
    // Signature, then chunk length and type, then width, height and depth (4 + 4 + 1) lead to the
    // colour type.
    EXPECT_EQ(stream.Data()[8 + 8 + 9], 2) << "colour type RGB";
    stream.Seek(0);
    TPNGImage back;
    back.LoadFromStream(stream);
    EXPECT_EQ(back.ColorAt(0, 0), Rgb(255, 127, 127));
}

// For each indexed depth: the colour type, the depth, the PLTE length and the pixels after a round trip.
struct TIndexedCase {
    const char* name;
    TPixelFormat format;
    // Entries put into the palette, which can be more than the pixels use.
    int paletteSize;
    int highestIndex;
    // The writer stops the palette after the highest index in use: 256 entries with index 37 as
    // the highest give 38.
    size_t expectedPlteEntries;
};

class PngImageIndexedSave : public ::testing::TestWithParam<TIndexedCase> { };

TEST_P(PngImageIndexedSave, WritesPaletteAndPacksPixels)
{
    const TIndexedCase& c = GetParam();
    TPNGImage png;
    png.Allocate(13, 3, c.format);
    for (int i = 0; i < c.paletteSize; ++i)
        png.Palette().push_back({ uint8_t(i), uint8_t(255 - i), uint8_t(i * 3) });
    // 13 pixels do not fill whole bytes at 1 or 4 bits: a row takes 2 bytes with 3 bits spare, or
    // 7 bytes with half a byte spare.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 13; ++x)
            png.Row(y)[x] = uint8_t((x + y * 13) % (c.highestIndex + 1));
    // The formula would give 38 % 2 = 0 here for one bit. With the highest index, the last used
    // bits of the packed row are not zero, so losing them is noticed.
    png.Row(2)[12] = uint8_t(c.highestIndex);
    TMemory stream;
    png.SaveToStream(stream);
    // Skips the signature and the length and type of the first chunk. The depth check relies on
    // the format's numeric value being its bits per pixel.
    const uint8_t* ihdr = stream.Data() + 16;
    EXPECT_EQ(ihdr[8], static_cast<int>(c.format));
    EXPECT_EQ(ihdr[9], 3);
    // PLTE must come right after IHDR, whose chunk is 25 bytes long.
    const uint8_t* plte = stream.Data() + 8 + 25;
    const uint32_t plteLength = (plte[0] << 24) | (plte[1] << 16) | (plte[2] << 8) | plte[3];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(plte + 4), 4), "PLTE");
    EXPECT_EQ(plteLength, c.expectedPlteEntries * 3);
    stream.Seek(0);
    TPNGImage back;
    back.LoadFromStream(stream);
    EXPECT_EQ(back.Format(), c.format);
    EXPECT_TRUE(back.SamePixels(png));
}

INSTANTIATE_TEST_SUITE_P(Depths, PngImageIndexedSave,
    ::testing::Values(TIndexedCase { "OneBit", TPixelFormat::Indexed1, 2, 1, 2 },
        TIndexedCase { "FourBit", TPixelFormat::Indexed4, 16, 15, 16 },
        TIndexedCase { "EightBitUpTo37", TPixelFormat::Indexed8, 256, 37, 38 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PngImage, FilterChoiceBreaksTiesInOrderAndNeverUsesUp)
{
    // Equal rows of a grey ramp. The first row has no row above, so Paeth degenerates to Sub and the
    // tie goes to Sub; the rows below are all zero under Up and Paeth, and since Up is no candidate
    // (it would win that tie), Paeth is chosen.
    TPNGImage png;
    png.Allocate(64, 4, TPixelFormat::Rgb24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 64; ++x)
            png.Row32(y)[x] = Rgb(uint8_t(x * 3), uint8_t(x * 3), uint8_t(x * 3));
    TMemory stream;
    png.SaveToStream(stream);
    // Find the IDAT and inflate it.
    const auto bytes = stream.Bytes();
    size_t pos = 8;
    Bytes idat;
    while (pos + 12 <= bytes.size()) {
        const uint32_t len
            = (bytes[pos] << 24) | (bytes[pos + 1] << 16) | (bytes[pos + 2] << 8) | bytes[pos + 3];
        // Counts on the writer putting all image data into one IDAT, since assign replaces what
        // was collected before.
        if (std::memcmp(&bytes[pos + 4], "IDAT", 4) == 0)
            idat.assign(bytes.begin() + pos + 8, bytes.begin() + pos + 8 + len);
        pos += 12 + len;
    }
    // Four rows of one filter byte and 64 * 3 sample bytes, 193 each. The filter bytes therefore
    // sit at 0, 193, 386 and 579; 1 stands for Sub and 4 for Paeth.
    Bytes raw(4 * (1 + 64 * 3));
    uLongf size = uLongf(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &size, idat.data(), uLong(idat.size())), Z_OK);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(raw[y * (1 + 64 * 3)], y == 0 ? 1 : 4) << "row " << y;
}

} // namespace
} // namespace vel
