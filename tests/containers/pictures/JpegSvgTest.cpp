// JPEG through libjpeg and SVG through librsvg: sizes, renderings, caches and broken input.
#include "containers/pictures/JpegImage.h"
#include "containers/pictures/SvgImage.h"

#include <gtest/gtest.h>
#include <string>
#include <zlib.h>

namespace vel {
namespace {

using Bytes = std::vector<uint8_t>;

// Red is top left, green top right, blue bottom left and white bottom right, so swapped channels
// or a flipped picture show up in a corner sample.
TRaster Quadrants(int w, int h)
{
    TRaster b;
    b.Allocate(w, h, TPixelFormat::Rgb24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row32(y)[x] = x < w / 2 ? (y < h / 2 ? MakeArgb(255, 255, 0, 0) : MakeArgb(255, 0, 0, 255))
                                      : (y < h / 2 ? MakeArgb(255, 0, 255, 0) : MakeArgb(255, 255, 255, 255));
    return b;
}

// Compares channel by channel and ignores alpha. JPEG is lossy, so decoded colours are checked
// against a tolerance and not for equality.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    return std::abs(ArgbR(a) - ArgbR(b)) <= tolerance && std::abs(ArgbG(a) - ArgbG(b)) <= tolerance
        && std::abs(ArgbB(a) - ArgbB(b)) <= tolerance;
}

TEST(JpegImage, EncodedPictureDecodesToTheSameColoursAndSize)
{
    const TRaster source = Quadrants(64, 48);
    const Bytes jpeg = EncodeJpeg(source, 95);
    ASSERT_TRUE(HasJpegSignature(jpeg));
    TJPEGImage image;
    image.LoadFromBytes(jpeg);
    EXPECT_EQ(image.Width(), 64);
    EXPECT_EQ(image.Height(), 48);
    EXPECT_FALSE(image.IsGrayscale());
    const TRaster& decoded = image.Bitmap();
    // The colours meet at x = 32 and y = 24. The samples lie at least 16 pixels from those seams,
    // where blurring and ringing from the compression do not reach.
    for (auto [x, y] : { std::pair { 8, 8 }, { 56, 8 }, { 8, 40 }, { 56, 40 } })
        EXPECT_TRUE(Near(decoded.ColorAt(x, y), source.ColorAt(x, y), 12)) << x << "," << y;
    EXPECT_EQ(image.Data(), jpeg) << "the file's bytes are kept as they are";
}

TEST(JpegImage, GreyEncodingIsMarkedGrey)
{
    TJPEGImage image;
    // The last argument asks for grey encoding. The image receives nothing but the bytes, so its
    // grey mark has to come from the JPEG data itself.
    image.LoadFromBytes(EncodeJpeg(Quadrants(16, 16), 90, true));
    EXPECT_TRUE(image.IsGrayscale());
    const uint32_t c = image.Bitmap().ColorAt(12, 12);
    EXPECT_EQ(ArgbR(c), ArgbG(c));
}

TEST(JpegImage, TruncatedDataKeepsItsHeaderAndDecodesWhatIsThere)
{
    TRaster noisy = Quadrants(256, 256);
    // Noise in the right half compresses badly and spreads the data over the whole height, so that
    // the cut falls inside the picture data and well behind the headers.
    for (int y = 0; y < 256; ++y)
        for (int x = 128; x < 256; ++x)
            noisy.Row32(y)[x] = MakeArgb(255, uint8_t(x * y), uint8_t(x ^ y), uint8_t(x + y));
    Bytes jpeg = EncodeJpeg(noisy, 90);
    jpeg.resize(jpeg.size() * 3 / 4);
    TJPEGImage image;
    image.LoadFromBytes(jpeg);
    EXPECT_EQ(image.Width(), 256);
    EXPECT_NO_THROW(image.Bitmap());
    // Blocks are stored from the top left onwards, so this corner is decoded long before the data
    // runs out.
    EXPECT_TRUE(Near(image.Bitmap().ColorAt(4, 4), MakeArgb(255, 255, 0, 0), 12));
}

TEST(JpegImage, GarbageAndHugeHeadersAreRefused)
{
    TJPEGImage image;
    // The start marker is valid, but the segment after it claims 0x0102 = 258 bytes and only one
    // more follows.
    EXPECT_THROW(image.LoadFromBytes(Bytes { 0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3 }), EPictureError);
    EXPECT_THROW(image.LoadFromBytes(Bytes {}), EPictureError);
    // A frame header claiming 60000 x 60000 pixels: refused before decoding.
    Bytes jpeg = EncodeJpeg(Quadrants(8, 8), 90);
    // In a baseline frame header the height is at offsets 5 and 6 from the marker and the width at
    // 7 and 8, high byte first; 0xEA60 is 60000. The bound i + 8 keeps those writes inside the
    // data.
    for (size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = 0xEA;
            jpeg[i + 6] = 0x60;
            jpeg[i + 7] = 0xEA;
            jpeg[i + 8] = 0x60;
            break;
        }
    EXPECT_THROW(image.LoadFromBytes(jpeg), EPictureError);
    EXPECT_TRUE(image.Empty());
}

Bytes Svg(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The name becomes the suffix of the generated test's name, so it must be unique and made of
// letters and digits.
struct TSvgSizeCase {
    const char* name;
    const char* svg;
    int width, height;
};

class SvgImageSize : public ::testing::TestWithParam<TSvgSizeCase> { };

TEST_P(SvgImageSize, ComesFromTheRootElement)
{
    TSVGImage svg;
    svg.LoadFromBytes(Svg(GetParam().svg));
    EXPECT_EQ(svg.Width(), GetParam().width);
    EXPECT_EQ(svg.Height(), GetParam().height);
}

// Each dimension is settled by itself: missing, percentage and zero values become 100, fractions
// are cut off and an inch counts as 96 pixels, so 0.5in gives 48. Text that does not parse as SVG
// has the placeholder's size, 200x200.
INSTANTIATE_TEST_SUITE_P(Cases, SvgImageSize,
    ::testing::Values(TSvgSizeCase { "WidthAndHeight",
                          "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='150'/>", 300, 150 },
        TSvgSizeCase { "NoAttributes", "<svg xmlns='http://www.w3.org/2000/svg'/>", 100, 100 },
        TSvgSizeCase { "FractionTruncated",
            "<svg xmlns='http://www.w3.org/2000/svg' width='300.8' height='20.2'/>", 300, 20 },
        TSvgSizeCase {
            "Percent", "<svg xmlns='http://www.w3.org/2000/svg' width='50%' height='40'/>", 100, 40 },
        TSvgSizeCase {
            "Inches", "<svg xmlns='http://www.w3.org/2000/svg' width='1in' height='0.5in'/>", 96, 48 },
        TSvgSizeCase { "Zero", "<svg xmlns='http://www.w3.org/2000/svg' width='0' height='10'/>", 100, 10 },
        TSvgSizeCase { "NotSvg", "this is not an svg file", 200, 200 },
        TSvgSizeCase { "Empty", "", 200, 200 }),
    [](const auto& info) { return std::string(info.param.name); });

const char* kRedBlue = "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
                       "<rect x='0' y='0' width='20' height='20' fill='red'/>"
                       "<rect x='20' y='0' width='20' height='20' fill='blue'/></svg>";

TEST(SvgImage, DrawsScaledIntoAnySize)
{
    TSVGImage svg;
    svg.LoadFromBytes(Svg(kRedBlue));
    // The 40x20 picture is stretched by 2.5 across and 0.5 down, so red covers x 0 to 49 and blue
    // 50 to 99. Had the proportions been kept, a centred picture would be just 20 pixels wide and
    // both samples would miss it.
    const TRaster b = svg.RenderToBitmap(100, 10);
    EXPECT_EQ(b.ColorAt(10, 5), MakeArgb(255, 255, 0, 0));
    EXPECT_EQ(b.ColorAt(90, 5), MakeArgb(255, 0, 0, 255));
}

TEST(SvgImage, RenderingsAreCachedPerSize)
{
    TSVGImage svg;
    svg.LoadFromBytes(Svg(kRedBlue));
    svg.GetPngAtSize(640, 480);
    svg.GetPngAtSize(640, 480);
    EXPECT_EQ(svg.RenderCount(), 1);
    EXPECT_EQ(svg.GetPngAtSize(320, 240).Width(), 320);
    EXPECT_EQ(svg.RenderCount(), 2);
    // The own-size rendering is separate from the one other size that is kept.
    EXPECT_EQ(&svg.RenderAt(40, 20), &svg.PNGFallback());
    // Drawing at the picture's own size was the third rendering. It did not push out the 320x240
    // one, so this call adds nothing to the count, whereas 640x480 was replaced earlier.
    svg.GetPngAtSize(320, 240);
    EXPECT_EQ(svg.RenderCount(), 3);
}

TEST(SvgImage, PngStreamAndCompressedDataDescribeThePicture)
{
    TSVGImage svg;
    svg.LoadFromBytes(Svg(kRedBlue));
    TMemory png = svg.GetPngStream();
    TPNGImage back;
    back.LoadFromStream(png);
    EXPECT_EQ(back.Width(), 40);
    EXPECT_EQ(back.ColorAt(30, 10), MakeArgb(255, 0, 0, 255));

    const TMemory& z = svg.GetCompressedData();
    // The buffer has exactly the size of the source text: longer output makes uncompress fail, and
    // shorter output leaves zeros that the comparison finds.
    Bytes raw(svg.Bytes().size());
    uLongf size = uLongf(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &size, z.Data(), uLong(z.Size())), Z_OK);
    EXPECT_EQ(raw, svg.Bytes());
}

TEST(SvgImage, BrokenSvgShowsThePlaceholderWithoutRaising)
{
    TSVGImage svg;
    svg.LoadFromBytes(Svg("<svg xmlns='http://www.w3.org/2000/svg'><rect"));
    EXPECT_FALSE(svg.IsValid());
    const TRaster& png = svg.PNGFallback();
    EXPECT_EQ(png.Width(), 200);
    // The placeholder's size alone would also fit a blank picture, so dark pixels are counted;
    // each comparison adds 0 or 1.
    int dark = 0;
    for (int y = 0; y < png.Height(); ++y)
        for (int x = 0; x < png.Width(); ++x)
            dark += ArgbR(png.ColorAt(x, y)) < 128;
    EXPECT_GT(dark, 20) << "the placeholder text is drawn";
}

TEST(SvgImage, ExternalFilesAreNotLoaded)
{
    // A picture made from memory has no base folder: references to files on the disk stay unresolved.
    TSVGImage svg;
    svg.LoadFromBytes(
        Svg("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
            "width='10' height='10'><image width='10' height='10' xlink:href='file:///etc/passwd'/></svg>"));
    const TRaster b = svg.RenderToBitmap(10, 10);
    // The image element covers the whole 10x10 area, so a white centre means nothing was drawn
    // there: white is the background of the rendered bitmap.
    EXPECT_EQ(b.ColorAt(5, 5), MakeArgb(255, 255, 255, 255));
}

} // namespace
} // namespace vel

#include "containers/pictures/GifImage.h"
#include "platform/graphics/RecordingCanvas.h"

namespace vel {
namespace {

// The SVG is rendered at the size of its target, 80x40 for the rectangle 10,10 to 90,50, so it is
// drawn without scaling. The GIF passes its own 3x2 pixels and lets the canvas stretch them to
// 30x20. The empty GIF must leave no line in the record.
TEST(PictureDraw, SvgAndGifDrawTheirPictureIntoTheRectangle)
{
    TRecordingCanvas canvas(300, 300);
    TSVGImage svg;
    svg.LoadFromBytes(Svg(kRedBlue));
    svg.Draw(canvas, { 10, 10, 90, 50 });
    TGIFImage gif;
    TRaster frame;
    frame.Allocate(3, 2, TPixelFormat::Indexed1);
    frame.Palette() = { { 0, 0, 0 }, { 255, 255, 255 } };
    gif.Assign(frame);
    gif.Draw(canvas, { 0, 100, 30, 120 });
    TGIFImage empty;
    empty.Draw(canvas, { 0, 0, 5, 5 });
    EXPECT_EQ(canvas.Text(),
        "DrawBitmap 80x40 0,0,80,40 -> 10,10,90,50 00CC0020\n"
        "DrawBitmap 3x2 0,0,3,2 -> 0,100,30,120 00CC0020\n");
}

} // namespace
} // namespace vel
