// GIF reading and writing: hand-built files for the reader's choices, gdk-pixbuf as an independent
// decoder of what we write.
#include "containers/pictures/GifImage.h"
#include "platform/Memory.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vel {
namespace {

using Bytes = std::vector<uint8_t>;

void LE16(Bytes& out, int v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Packs codes LSB first into sub-blocks, the way a GIF encoder does, with a fixed code size.
Bytes PackCodes(int minSize, const std::vector<int>& codes, int codeSize)
{
    Bytes data { uint8_t(minSize) };
    Bytes block;
    uint32_t bits = 0;
    int count = 0;
    for (int code : codes) {
        bits |= uint32_t(code) << count;
        count += codeSize;
        while (count >= 8) {
            block.push_back(uint8_t(bits));
            bits >>= 8;
            count -= 8;
        }
    }
    // Bits left over after the last code still need a byte. With 27 bits, the final 3 sit alone in
    // the fourth byte, padded with zeros.
    if (count)
        block.push_back(uint8_t(bits));
    data.push_back(uint8_t(block.size()));
    data.insert(data.end(), block.begin(), block.end());
    // A zero-length sub-block ends the picture data; without it a decoder would take the next
    // descriptor or the trailer for a block length.
    data.push_back(0);
    return data;
}

// Pixels written as clear + pixel pairs (every code follows a clear, so the table never grows):
// simple for a test to produce and valid for every decoder.
Bytes EncodeSimple(const std::vector<int>& pixels)
{
    std::vector<int> codes;
    for (int p : pixels) {
        codes.push_back(4);
        codes.push_back(p);
    }
    codes.push_back(5);
    return PackCodes(2, codes, 3);
}

// Writes the 6-byte signature, the 7-byte logical screen and the global table. The low three bits
// of the flags hold the table's bits minus one, so tableBits 2 gives 0x81 and four entries. Entry
// i is (40i, 100, 255 - 40i), which lets a test work out a colour from its index: entry 1 is (40,
// 100, 215).
Bytes Header(int w, int h, int tableBits)
{
    Bytes out = { 'G', 'I', 'F', '8', '9', 'a' };
    LE16(out, w);
    LE16(out, h);
    out.push_back(uint8_t(0x80 | (tableBits - 1)));
    out.push_back(0);
    out.push_back(0);
    const int n = 1 << tableBits;
    for (int i = 0; i < n; ++i)
        out.insert(out.end(), { uint8_t(i * 40), uint8_t(100), uint8_t(255 - i * 40) });
    return out;
}

// Appends an image descriptor with zero flags, meaning no local table and no interlacing, then its
// pixel data. The trailer is left to the caller, so several frames can follow one another.
void Frame(Bytes& out, int left, int top, int w, int h, const std::vector<int>& pixels)
{
    out.push_back(',');
    LE16(out, left);
    LE16(out, top);
    LE16(out, w);
    LE16(out, h);
    out.push_back(0);
    const Bytes data = EncodeSimple(pixels);
    out.insert(out.end(), data.begin(), data.end());
}

TEST(GifImage, AnimatedGifLoadsAllFramesAndReportsFrameZero)
{
    Bytes gif = Header(4, 4, 2);
    Frame(gif, 0, 0, 2, 2, { 0, 1, 2, 3 });
    gif.insert(gif.end(), { '!', 0xF9, 4, 0, 10, 0, 0, 0 }); // graphic control between frames
    Frame(gif, 1, 1, 3, 1, { 3, 3, 3 });
    gif.push_back(';');
    TGIFImage image;
    image.LoadFromBytes(gif);
    ASSERT_EQ(image.FrameCount(), 2);
    EXPECT_EQ(image.CurrentFrame(), 0);
    // The screen is 4x4 but the current frame is 2x2: Width and Height follow the frame, not the
    // logical screen.
    EXPECT_EQ(image.Width(), 2);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_EQ(image.Frame(1).Bitmap().Width(), 3);
    EXPECT_EQ(image.Frame(1).left, 1);
    const TRaster& first = image.CurrentBitmap();
    // Pixel (1, 0) has index 1 and pixel (1, 1) index 3, so the table formula gives (40, 100, 215)
    // and (120, 100, 135).
    EXPECT_EQ(first.ColorAt(1, 0), MakeArgb(255, 40, 100, 215));
    EXPECT_EQ(first.ColorAt(1, 1), MakeArgb(255, 120, 100, 135));
}

TEST(GifImage, TransparentIndexShowsWhite)
{
    Bytes gif = Header(2, 1, 2);
    // The flags byte 1 switches transparency on, and the 3 before the terminator is the
    // transparent index. It has to precede the frame, because a graphic control applies to the
    // image that follows it.
    gif.insert(gif.end(), { '!', 0xF9, 4, 1, 0, 0, 3, 0 });
    Frame(gif, 0, 0, 2, 1, { 3, 1 });
    gif.push_back(';');
    TGIFImage image;
    image.LoadFromBytes(gif);
    EXPECT_EQ(image.CurrentBitmap().ColorAt(0, 0), MakeArgb(255, 255, 255, 255));
    EXPECT_EQ(image.CurrentBitmap().ColorAt(1, 0), MakeArgb(255, 40, 100, 215));
}

TEST(GifImage, ZeroFrameSizeTakesTheLogicalScreenSize)
{
    Bytes gif = Header(3, 2, 1);
    // The descriptor says 0x0, yet six pixels are supplied, exactly what the 3x2 screen needs. The
    // two-entry table is what makes the bitmap one-bit, although the codes still use a minimum
    // size of 2.
    Frame(gif, 0, 0, 0, 0, { 1, 0, 1, 0, 1, 0 });
    gif.push_back(';');
    TGIFImage image;
    image.LoadFromBytes(gif);
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_EQ(image.CurrentBitmap().Format(), TPixelFormat::Indexed1);
}

TEST(GifImage, InterlacedRowsGoToTheirPasses)
{
    Bytes gif = Header(1, 5, 2);
    gif.push_back(',');
    LE16(gif, 0);
    LE16(gif, 0);
    LE16(gif, 1);
    LE16(gif, 5);
    // Flag 0x40 marks the rows as interlaced; the descriptor is written by hand because Frame
    // writes zero flags.
    gif.push_back(0x40);
    // File order of rows: 0, 4 (pass 1: 0, 8...; pass 2: 4, 12...; pass 3: 2; pass 4: 1, 3).
    const Bytes data = EncodeSimple({ 0, 1, 2, 3, 1 });
    gif.insert(gif.end(), data.begin(), data.end());
    gif.push_back(';');
    TGIFImage image;
    image.LoadFromBytes(gif);
    const TRaster& b = image.CurrentBitmap();
    // Values 0, 1, 2, 3, 1 arrive for rows 0, 4, 2, 1, 3, which reads 0, 3, 2, 1, 1 from top to
    // bottom. Rows kept in file order would fail at row 1.
    const int expected[5] = { 0, 3, 2, 1, 1 };
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(b.Row(y)[0], expected[y]) << "row " << y;
}

TEST(GifImage, CutInsideSubBlocksKeepsEarlierFramesAndAnEmptyCutFrame)
{
    Bytes gif = Header(2, 2, 2);
    Frame(gif, 0, 0, 2, 2, { 0, 1, 2, 3 });
    gif.push_back(',');
    LE16(gif, 0);
    LE16(gif, 0);
    LE16(gif, 2);
    LE16(gif, 2);
    gif.push_back(0);
    gif.insert(gif.end(), { 2, 3, 0x44, 0x01 }); // a block of 3 bytes but the file has 1
    TGIFImage image;
    image.LoadFromBytes(gif);
    ASSERT_EQ(image.FrameCount(), 2);
    EXPECT_EQ(image.Width(), 2);
    TGIFFrame& cut = image.Frame(1);
    EXPECT_EQ(cut.item->width, 0);
    EXPECT_EQ(cut.item->height, 0);
    // What stays of the cut frame is its minimum code size and the length byte of the unfinished
    // block; the bytes of that block are dropped. The size of 0x0 marks the frame as having no
    // picture.
    EXPECT_EQ(cut.item->data, (Bytes { 2, 3 }));
}

TEST(GifImage, NotAGifLoadsNothing)
{
    TGIFImage image;
    // The data is 13 bytes long, as much as a GIF signature and logical screen take, so it is the
    // signature that decides and not the length. A wrong signature leaves the image empty without
    // raising.
    const Bytes png = { 0x89, 'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    image.LoadFromBytes(png);
    EXPECT_TRUE(image.Empty());
    EXPECT_EQ(image.Width(), 0);
}

TEST(GifImage, DamagedLzwDataDecodesPartlyWithoutError)
{
    Bytes gif = Header(4, 1, 2);
    // Code 7 while the next free code is 6, at the start: there is no previous string.
    gif.push_back(',');
    LE16(gif, 0);
    LE16(gif, 0);
    LE16(gif, 4);
    LE16(gif, 1);
    gif.push_back(0);
    // After the clear and the literal 2, the next string to be made would be 6, so 7 refers to one
    // that does not exist. The pixel decoded before that point must survive.
    const Bytes data = PackCodes(2, { 4, 2, 7, 7, 7, 5 }, 3);
    gif.insert(gif.end(), data.begin(), data.end());
    gif.push_back(';');
    TGIFImage image;
    EXPECT_NO_THROW(image.LoadFromBytes(gif));
    EXPECT_EQ(image.CurrentBitmap().Row(0)[0], 2);
}

// Decodes GIF bytes with gdk-pixbuf; answers RGB triples.
std::vector<uint32_t> PixbufDecode(const TMemory& gif, int& w, int& h)
{
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("gif", nullptr);
    std::vector<uint32_t> out;
    w = h = 0;
    if (!loader)
        return out;
    GError* error = nullptr;
    gdk_pixbuf_loader_write(loader, gif.Data(), gif.Size(), &error);
    // A loader must be closed before its last reference goes. A GError that is already set must
    // not be passed on to be filled again, hence the null after a failed write.
    gdk_pixbuf_loader_close(loader, error ? nullptr : &error);
    if (error)
        g_error_free(error);
    if (GdkPixbuf* pb = gdk_pixbuf_loader_get_pixbuf(loader)) {
        w = gdk_pixbuf_get_width(pb);
        h = gdk_pixbuf_get_height(pb);
        const int n = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
        const guchar* px = gdk_pixbuf_get_pixels(pb);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Rows can be padded and pixels can carry an alpha channel, so the position is
                // computed from the stride and channel count, not from the width.
                const guchar* p = px + y * stride + x * n;
                out.push_back(MakeArgb(255, p[0], p[1], p[2]));
            }
    }
    // The loader owns the pixbuf, so this must come after the pixels have been copied.
    g_object_unref(loader);
    return out;
}

// Red depends on x and green on y, so at 120x90 each of the 10800 pixels has its own colour, far
// more than a GIF table holds. At 10x10 there are 100 colours.
TRaster GifImagePhoto(int w, int h)
{
    TRaster b;
    b.Allocate(w, h, TPixelFormat::Rgb24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row32(y)[x] = MakeArgb(255, uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t((x * y) % 251));
    return b;
}

TEST(GifImage, SavingAPhotographWritesA256EntryGlobalTableAndOneFrame)
{
    TGIFImage image;
    image.Assign(GifImagePhoto(120, 90));
    TMemory stream;
    image.SaveToStream(stream);
    const uint8_t* p = stream.Data();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 6), "GIF87a");
    EXPECT_EQ(p[10], 0x80 | (7 << 4) | 7) << "global table of 256 entries, 8 bits";
    // The first descriptor is expected at 13 + 768 = 781, directly behind the table, with no
    // extension in between.
    const uint8_t* desc = p + 13 + 256 * 3;
    EXPECT_EQ(desc[0], ',');
    EXPECT_EQ(desc[9] & 0x80, 0) << "no local table";
    EXPECT_EQ(desc[10], 8) << "minimum code size";
    EXPECT_EQ(stream.Data()[stream.Size() - 1], ';');

    // Our reader and gdk-pixbuf read the same pixels back.
    stream.Seek(0);
    TGIFImage back;
    back.LoadFromStream(stream);
    ASSERT_EQ(back.FrameCount(), 1);
    int w, h;
    const auto pixels = PixbufDecode(stream, w, h);
    ASSERT_EQ(w, 120);
    ASSERT_EQ(h, 90);
    const TRaster& ours = back.CurrentBitmap();
    // The two decoders are compared with each other and not with the photograph, whose colours had
    // to be reduced to 256.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(pixels[y * w + x], ours.ColorAt(x, y)) << x << "," << y;
}

TEST(GifImage, SavingAOneBitBitmapWritesMinimumCodeSizeTwo)
{
    TRaster b;
    b.Allocate(9, 3, TPixelFormat::Indexed1);
    b.Palette() = { { 0, 0, 0 }, { 255, 255, 255 } };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x)
            b.Row(y)[x] = uint8_t((x + y) & 1);
    TGIFImage image;
    image.Assign(b);
    TMemory stream;
    image.SaveToStream(stream);
    EXPECT_EQ(stream.Data()[10] & 7, 0) << "a 2-entry table";
    // The screen takes 13 bytes, the two-entry table 6 and the descriptor 10, which puts the
    // minimum code size at offset 29. GIF does not allow less than 2 there, even for one-bit
    // pixels.
    EXPECT_EQ(stream.Data()[13 + 6 + 10], 2);
    stream.Seek(0);
    TGIFImage back;
    back.LoadFromStream(stream);
    EXPECT_TRUE(back.CurrentBitmap().SamePixels(b));
}

// Long, varied pixel runs fill the string table past 4094 codes several times.
TEST(GifImage, LargeImagesRoundTripThroughTableRestarts)
{
    TRaster b;
    b.Allocate(300, 200, TPixelFormat::Indexed8);
    for (int i = 0; i < 256; ++i)
        b.Palette().push_back({ uint8_t(i), uint8_t(i ^ 0x55), uint8_t(255 - i) });
    uint32_t seed = 12345;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            // The fixed seed repeats the same picture on each run, and unsigned overflow simply
            // wraps. The upper bits are used because the low bits of such a generator repeat
            // quickly. The left half draws on 7 indexes and builds longer strings; the right half
            // uses all 256.
            seed = seed * 1103515245 + 12345;
            b.Row(y)[x] = uint8_t((seed >> 16) % (x < 150 ? 7 : 256));
        }
    TGIFImage image;
    image.Assign(b);
    TMemory stream;
    image.SaveToStream(stream);
    stream.Seek(0);
    TGIFImage back;
    back.LoadFromStream(stream);
    EXPECT_TRUE(back.CurrentBitmap().SamePixels(b));
    int w, h;
    const auto pixels = PixbufDecode(stream, w, h);
    ASSERT_EQ(w * h, 300 * 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(pixels[y * 300 + x], b.ColorAt(x, y)) << x << "," << y;
}

TEST(GifImage, SecondFrameGetsALocalTableAndLogicalSizeCoversBoth)
{
    TGIFImage image;
    image.AddFrame(GifImagePhoto(10, 10));
    TRaster small;
    small.Allocate(30, 5, TPixelFormat::Indexed8);
    small.Palette() = { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 } };
    small.Row(4)[29] = 2; // three colours: a table of four
    small.Row(0)[0] = 1;
    image.AddFrame(small);
    TMemory stream;
    image.SaveToStream(stream);
    stream.Seek(0);
    TGIFImage back;
    back.LoadFromStream(stream);
    ASSERT_EQ(back.FrameCount(), 2);
    // The logical size takes the larger value of each dimension: 30 from the second frame and 10
    // from the first, a size neither frame has itself.
    EXPECT_EQ(back.LogicalWidth(), 30);
    EXPECT_EQ(back.LogicalHeight(), 10);
    EXPECT_FALSE(back.Frame(0).localTable);
    EXPECT_TRUE(back.Frame(1).localTable);
    // GIF tables hold a power of two of entries, so three colours are rounded up to four.
    EXPECT_EQ(back.Frame(1).item->count, 4);
    EXPECT_TRUE(back.Frame(1).Bitmap().SamePixels(small));
}

// Indexes of an 8-bit bitmap that uses few colours at high indexes must still find their colours.
TEST(GifImage, SparsePaletteIndexesKeepTheirColours)
{
    TRaster b;
    b.Allocate(3, 1, TPixelFormat::Indexed8);
    // The palette is full size but only entries 200 and 201 are used. A writer that shortens the
    // table has to renumber the pixels along with it, or they would point at the wrong entries.
    b.Palette().resize(256);
    b.Palette()[200] = { 10, 20, 30 };
    b.Palette()[201] = { 40, 50, 60 };
    b.Row(0)[0] = 200;
    b.Row(0)[1] = 201;
    b.Row(0)[2] = 200;
    TGIFImage image;
    image.Assign(b);
    TMemory stream;
    image.SaveToStream(stream);
    stream.Seek(0);
    TGIFImage back;
    back.LoadFromStream(stream);
    EXPECT_TRUE(back.CurrentBitmap().SamePixels(b));
}

} // namespace
} // namespace vel
