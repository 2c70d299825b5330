// Writing pictures to files: every form is read back by an independent reader (gdk-pixbuf for BMP,
// our metafile player for EMF and WMF), and failures are reported, never passed off as success.
#include "containers/pictures/SavePicture.h"
#include "containers/pictures/JpegImage.h"
#include "containers/pictures/PngImage.h"
#include "platform/Files.h"
#include "platform/graphics/CairoCanvas.h"
#include "platform/graphics/metafile/Metafile.h"
#include "support/EngineFixture.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

namespace vel {
namespace {

using Bytes = std::vector<uint8_t>;

// The dark red falls where x + y is a multiple of 3, so the pattern moves by one pixel from row to
// row and a skewed or flipped result cannot match by accident. Two colours fit a 1-bit palette.
TRaster TwoColours()
{
    TRaster b;
    b.Allocate(9, 5, TPixelFormat::Rgb24);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            b.Row32(y)[x] = (x + y) % 3 ? MakeArgb(255, 255, 255, 255) : MakeArgb(255, 200, 10, 30);
    return b;
}

// Red depends on x alone and green on y alone, without wrapping (at most 234 and 232), so all 1200
// pixels differ in colour. That is more than any 256-entry palette can hold. Blue does wrap, as x
// * y reaches 1131.
TRaster Photo()
{
    TRaster b;
    b.Allocate(40, 30, TPixelFormat::Rgb24);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            b.Row32(y)[x] = MakeArgb(255, uint8_t(x * 6), uint8_t(y * 8), uint8_t(x * y));
    return b;
}

// Reads a picture file with gdk-pixbuf; an empty raster when it cannot.
TRaster PixbufRead(const std::filesystem::path& file)
{
    TRaster out;
    GError* error = nullptr;
    // A null result comes with an error object that the caller has to free.
    GdkPixbuf* pb = gdk_pixbuf_new_from_file(file.c_str(), &error);
    if (!pb) {
        if (error)
            g_error_free(error);
        return out;
    }
    out.Allocate(gdk_pixbuf_get_width(pb), gdk_pixbuf_get_height(pb), TPixelFormat::Rgb24);
    // There are 3 or 4 channels depending on alpha, and rows may be padded, so both values are
    // needed to find a pixel. A fourth channel is skipped and each pixel is stored as opaque.
    const int n = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
    const guchar* px = gdk_pixbuf_get_pixels(pb);
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) {
            const guchar* p = px + y * stride + x * n;
            out.Row32(y)[x] = MakeArgb(255, p[0], p[1], p[2]);
        }
    // The pixel pointer belongs to the pixbuf, so it is released only after the copy is done.
    g_object_unref(pb);
    return out;
}

// Plays a metafile at the given size into a raster.
TRaster PlayBack(const Bytes& mf, int w, int h)
{
    TBitmap bmp(w, h);
    // White background, so places the metafile does not paint come out white instead of holding
    // leftover values.
    bmp.Fill(0xFFFFFF);
    {
        // The canvas lives in its own block, so that it is flushed and gone before the bitmap's
        // pixels are read.
        TCairoCanvas canvas(bmp);
        EXPECT_TRUE(PlayMetafile(canvas, mf, { 0, 0, w, h }));
        canvas.Flush();
    }
    return FromSurfaceBitmap(bmp);
}

Bytes FileBytes(const std::filesystem::path& file)
{
    const std::string s = ReadFileBytes(file);
    return Bytes(s.begin(), s.end());
}

class SavePicture : public test::EngineTest { };

TEST_F(SavePicture, BmpOfFewColoursIsAPaletteBitmapAndReadsBack)
{
    const TRaster raster = TwoColours();
    TPictureSource source;
    // The source keeps a pointer, so the raster must live at least as long as the source is used.
    source.raster = &raster;
    std::string error;
    const auto file = temp / "two.bmp";
    ASSERT_TRUE(SavePictureToFile(source, file, TPictureFileKind::Bmp, error)) << error;
    const Bytes bytes = FileBytes(file);
    EXPECT_EQ(bytes[0], 'B');
    // Byte 28 is the low byte of the bits per pixel field: 14 bytes of file header, then 14 into
    // the info header.
    EXPECT_EQ(bytes[28], 1) << "1 bit per pixel";
    EXPECT_TRUE(PixbufRead(file).SamePixels(raster));
}

// The photo has more colours than a palette can hold, so the writer must fall back to three bytes
// per pixel to stay lossless.
TEST_F(SavePicture, BmpOfAPhotoIs24BitAndReadsBack)
{
    const TRaster raster = Photo();
    TPictureSource source;
    source.raster = &raster;
    std::string error;
    const auto file = temp / "photo.bmp";
    ASSERT_TRUE(SavePictureToFile(source, file, TPictureFileKind::Bmp, error)) << error;
    EXPECT_EQ(FileBytes(file)[28], 24);
    EXPECT_TRUE(PixbufRead(file).SamePixels(raster));
}

// A source that already holds a JPEG must come out byte for byte, since decoding and encoding
// again would lose quality. The second half has only a raster and must go through the encoder.
TEST_F(SavePicture, JpegPictureIsCopiedAndRasterIsEncoded)
{
    const Bytes jpeg = EncodeJpeg(Photo(), 80);
    TPictureSource source;
    source.jpeg = jpeg;
    std::string error;
    ASSERT_TRUE(SavePictureToFile(source, temp / "copy.jpg", TPictureFileKind::Jpeg, error)) << error;
    EXPECT_EQ(FileBytes(temp / "copy.jpg"), jpeg);

    const TRaster raster = Photo();
    TPictureSource fromRaster;
    fromRaster.raster = &raster;
    ASSERT_TRUE(SavePictureToFile(fromRaster, temp / "new.jpg", TPictureFileKind::Jpeg, error)) << error;
    TJPEGImage back;
    back.LoadFromBytes(FileBytes(temp / "new.jpg"));
    // Only the width is compared, because JPEG does not keep exact pixel values.
    EXPECT_EQ(back.Width(), 40);
}

TEST_F(SavePicture, PngFileDecodes)
{
    const TRaster raster = Photo();
    TPictureSource source;
    source.raster = &raster;
    std::string error;
    ASSERT_TRUE(SavePictureToFile(source, temp / "p.png", TPictureFileKind::Png, error)) << error;
    TPNGImage png;
    png.LoadFromBytes(FileBytes(temp / "p.png"));
    EXPECT_TRUE(png.SamePixels(raster));
}

// A raster written as a metafile shows the same picture when the metafile is played back.
class SavePictureMetafile : public SavePicture, public ::testing::WithParamInterface<TPictureFileKind> { };

// Played at its own size of 40 x 30, the metafile needs no scaling, so the pixels can be compared
// exactly. The size in the header is checked first, as a wrong one would stretch the picture in
// other programs.
TEST_P(SavePictureMetafile, RasterPlaysBackPixelForPixel)
{
    const TRaster raster = Photo();
    TPictureSource source;
    source.raster = &raster;
    std::string error;
    // The extension names no real format: the kind passed in decides what is written, not the file
    // name.
    const auto file = temp / "picture.mf";
    ASSERT_TRUE(SavePictureToFile(source, file, GetParam(), error)) << error;
    const Bytes bytes = FileBytes(file);
    TMetafileInfo info;
    ASSERT_TRUE(ReadMetafileInfo(bytes, info));
    EXPECT_EQ(info.kind, GetParam() == TPictureFileKind::Emf ? TMetafileKind::Emf : TMetafileKind::Wmf);
    EXPECT_EQ(info.widthPixels, 40);
    EXPECT_EQ(info.heightPixels, 30);
    EXPECT_TRUE(PlayBack(bytes, 40, 30).SamePixels(raster));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SavePictureMetafile,
    ::testing::Values(TPictureFileKind::Emf, TPictureFileKind::Wmf),
    [](const auto& info) { return info.param == TPictureFileKind::Emf ? "Emf" : "Wmf"; });

// The source has a metafile and a way to draw it, but no raster. Asking for EMF must copy the
// bytes without drawing; asking for PNG needs pixels, so the callback runs.
TEST_F(SavePicture, MetafileOfTheAskedKindIsCopiedAndOtherFormsAreDrawn)
{
    const TRaster raster = TwoColours();
    const Bytes emf = EncodeBitmapAsEmf(raster);
    TPictureSource source;
    source.metafile = emf;
    int rasterized = 0;
    // Captures by reference, so emf and the counter must outlive the source.
    source.rasterize = [&] {
        ++rasterized;
        return PlayBack(emf, 9, 5);
    };
    std::string error;
    ASSERT_TRUE(SavePictureToFile(source, temp / "same.emf", TPictureFileKind::Emf, error)) << error;
    EXPECT_EQ(FileBytes(temp / "same.emf"), emf);
    EXPECT_EQ(rasterized, 0);
    ASSERT_TRUE(SavePictureToFile(source, temp / "drawn.png", TPictureFileKind::Png, error)) << error;
    // Exactly one call: the drawing is made on demand and not repeated during a save.
    EXPECT_EQ(rasterized, 1);
    TPNGImage png;
    png.LoadFromBytes(FileBytes(temp / "drawn.png"));
    EXPECT_TRUE(png.SamePixels(raster));
}

// GIF keeps every pixel of a picture of few colours, read back by gdk-pixbuf's own GIF reader.
TEST_F(SavePicture, GifOfFewColoursReadsBackPixelForPixel)
{
    const TRaster raster = TwoColours();
    TPictureSource source;
    source.raster = &raster;
    std::string error;
    ASSERT_TRUE(SavePictureToFile(source, temp / "two.gif", TPictureFileKind::Gif, error)) << error;
    EXPECT_EQ(ReadFileBytes(temp / "two.gif").substr(0, 3), "GIF");
    const TRaster back = PixbufRead(temp / "two.gif");
    ASSERT_EQ(back.Width(), 9);
    ASSERT_EQ(back.Height(), 5);
    // The top byte is masked off, so only the colours are compared.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(back.Row32(y)[x] & 0xFFFFFF, raster.Row32(y)[x] & 0xFFFFFF) << x << "," << y;
}

// SVG is an SVG drawing's own text again; a raster has none, and nothing is written for it.
TEST_F(SavePicture, SvgIsTheDrawingsOwnTextAndRefusedForARaster)
{
    const std::string drawing = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"3\"/>";
    const TRaster raster = Photo();
    TPictureSource source;
    source.raster = &raster;
    // A view of the string, not a copy, so drawing must stay alive and unchanged until the save is
    // done. The raster is set as well, and the SVG text must still be the one used.
    source.svg = std::span(reinterpret_cast<const uint8_t*>(drawing.data()), drawing.size());
    std::string error;
    ASSERT_TRUE(SavePictureToFile(source, temp / "d.svg", TPictureFileKind::Svg, error)) << error;
    EXPECT_EQ(ReadFileBytes(temp / "d.svg"), drawing);
    // Now only the raster is left. The refusal has to come before the file is created, or an empty
    // r.svg would stay behind.
    source.svg = {};
    EXPECT_FALSE(SavePictureToFile(source, temp / "r.svg", TPictureFileKind::Svg, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(temp / "r.svg"));
}

TEST_F(SavePicture, FailuresAreReportedAndLeaveTheOldFile)
{
    const auto file = temp / "keep.png";
    std::error_code ec;
    ASSERT_TRUE(WriteFileAtomic(file, std::string_view("old content"), ec));
    // Never allocated, so it has no pixels to encode. The old file must survive, which means it
    // may not be opened for writing before the encoding has succeeded.
    TRaster empty;
    TPictureSource source;
    source.raster = &empty;
    std::string error;
    EXPECT_FALSE(SavePictureToFile(source, file, TPictureFileKind::Png, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFileBytes(file), "old content");

    // No form of picture at all is also a reported failure, not a crash.
    TPictureSource nothing;
    EXPECT_FALSE(SavePictureToFile(nothing, file, TPictureFileKind::Bmp, error));
    const TRaster raster = Photo();
    source.raster = &raster;
    // Cleared so that the last check sees the message of this save and not one from the earlier
    // failures.
    error.clear();
    // The parent folders do not exist, and saving does not create them.
    EXPECT_FALSE(
        SavePictureToFile(source, temp / "no" / "such" / "folder.png", TPictureFileKind::Png, error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace vel
