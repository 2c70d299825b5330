// The EMF and WMF player: mapping, objects, states, clipping, text, pictures and damaged input,
// checked on rendered pixels (Cairo canvas) and on the recording canvas's call list.
#include "TestPaths.h"
#include "platform/graphics/CairoCanvas.h"
#include "platform/graphics/RecordingCanvas.h"
#include "platform/graphics/metafile/Dib.h"
#include "platform/graphics/metafile/Metafile.h"
#include "platform/graphics/metafile/MetafileBuilder.h"

#include <climits>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace vel {
namespace {

using test::TEmfBuilder;
using test::TWmfBuilder;
using Bytes = std::vector<uint8_t>;

constexpr int32_t kBlackBrush = int32_t(0x80000004u), kNullPen = int32_t(0x80000008u);

// Plays into a white 100 x 50 bitmap (the builders' frame is 100 x 50 mm).
std::unique_ptr<TBitmap> Render(const Bytes& mf, TMetafilePlayStats* stats = nullptr, int w = 100, int h = 50)
{
    auto bmp = std::make_unique<TBitmap>(w, h);
    bmp->Fill(0xFFFFFF);
    TCairoCanvas canvas(*bmp);
    EXPECT_TRUE(PlayMetafile(canvas, mf, { 0, 0, w, h }, stats));
    canvas.Flush();
    return bmp;
}

bool IsBlack(const TBitmap& b, int x, int y)
{
    return (b.Pixel(x, y) & 0xFFFFFF) == 0;
}
bool IsWhite(const TBitmap& b, int x, int y)
{
    return (b.Pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
}

// Each mapping mode fills the top-left quadrant of the picture with black.
struct TMapCase {
    const char* name;
    std::vector<std::pair<uint32_t, std::vector<int32_t>>> setup;
    std::vector<int32_t> rect;
};

class MetafileMapping : public ::testing::TestWithParam<TMapCase> { };

TEST_P(MetafileMapping, FillsTheTopLeftQuadrant)
{
    TEmfBuilder emf;
    for (const auto& [type, params] : GetParam().setup) {
        switch (params.size()) {
        case 1:
            emf.Rec(type, { params[0] });
            break;
        case 2:
            emf.Rec(type, { params[0], params[1] });
            break;
        }
    }
    emf.Rec(37, { kBlackBrush }).Rec(37, { kNullPen });
    const auto& r = GetParam().rect;
    emf.Rec(43, { r[0], r[1], r[2], r[3] });
    const auto bmp = Render(emf.Finish());
    EXPECT_TRUE(IsBlack(*bmp, 10, 10));
    EXPECT_TRUE(IsBlack(*bmp, 45, 22));
    EXPECT_TRUE(IsWhite(*bmp, 55, 10));
    EXPECT_TRUE(IsWhite(*bmp, 10, 30));
    EXPECT_TRUE(IsWhite(*bmp, 75, 40));
}

INSTANTIATE_TEST_SUITE_P(Modes, MetafileMapping,
    ::testing::Values(
        // Device pixels of the reference device (10 per mm): 500 x 250 is a quarter of the frame.
        TMapCase { "Text", {}, { 0, 0, 500, 250 } },
        // 0.01 mm, y up from the origin.
        TMapCase { "HiMetric", { { 17, { 3 } } }, { 0, 0, 5000, -2500 } },
        TMapCase { "LoMetric", { { 17, { 2 } } }, { 0, 0, 500, -250 } },
        // 1440 twips = 254 device pixels.
        TMapCase { "Twips", { { 17, { 6 } } }, { 0, 0, 2835, -1417 } },
        TMapCase { "Anisotropic", { { 17, { 8 } }, { 9, { 2, 2 } }, { 11, { 1000, 500 } } }, { 0, 0, 1, 1 } },
        // Isotropic keeps both axes at the smaller scale: 2 x 1 units are the quarter.
        TMapCase { "Isotropic", { { 17, { 7 } }, { 9, { 2, 2 } }, { 11, { 1000, 500 } } }, { 0, 0, 2, 1 } },
        TMapCase { "WindowOrigin",
            { { 17, { 8 } }, { 9, { 1000, 500 } }, { 11, { 1000, 500 } }, { 10, { -100, -100 } } },
            { -100, -100, 400, 150 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MetafilePlayer, WorldTransformScalesDrawing)
{
    TEmfBuilder emf;
    // SETWORLDTRANSFORM with floats 2, 0, 0, 2, 0, 0.
    Bytes xf;
    for (float f : { 2.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f }) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        TEmfBuilder::Append32(xf, v);
    }
    emf.Raw(35, xf).Rec(37, { kBlackBrush }).Rec(37, { kNullPen }).Rec(43, { 0, 0, 250, 125 });
    const auto bmp = Render(emf.Finish());
    EXPECT_TRUE(IsBlack(*bmp, 45, 22));
    EXPECT_TRUE(IsWhite(*bmp, 55, 30));
}

TEST(MetafilePlayer, ObjectsStatesAndStockObjects)
{
    TEmfBuilder emf;
    emf.Rec(39, { 1, 0, 0x0000FF, 0 }) // brush 1: solid red
        .Rec(37, { 1 })
        .Rec(37, { kNullPen })
        .Rec(33, {}) // save: red brush
        .Rec(37, { kBlackBrush })
        .Rec(43, { 0, 0, 500, 500 }) // black left half
        .Rec(34, { -1 }) // restore: red again
        .Rec(43, { 500, 0, 1000, 500 }) // red right half
        .Rec(40, { 1 }) // deleting the selected brush keeps what is drawn
        .Rec(37, { 1 })
        .Rec(43, { 900, 400, 1000, 500 });
    const auto bmp = Render(emf.Finish());
    EXPECT_TRUE(IsBlack(*bmp, 20, 25));
    EXPECT_EQ(bmp->Pixel(70, 25) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(bmp->Pixel(95, 45) & 0xFFFFFF, 0xFF0000u);
}

TEST(MetafilePlayer, ClippingRecordsAndThePictureRectangleLimitDrawing)
{
    TEmfBuilder emf;
    emf.Rec(37, { kBlackBrush })
        .Rec(37, { kNullPen })
        .Rec(30, { 0, 0, 500, 500 }) // intersect: left half
        .Rec(29, { 0, 0, 200, 200 }) // exclude a corner
        .Rec(43, { -5000, -5000, 5000, 5000 }); // far beyond the picture
    auto bmp = std::make_unique<TBitmap>(200, 50);
    bmp->Fill(0xFFFFFF);
    {
        TCairoCanvas canvas(*bmp);
        ASSERT_TRUE(PlayMetafile(canvas, emf.Finish(), { 0, 0, 100, 50 }));
        canvas.Flush();
    }
    EXPECT_TRUE(IsBlack(*bmp, 40, 40));
    EXPECT_TRUE(IsWhite(*bmp, 10, 10)) << "excluded";
    EXPECT_TRUE(IsWhite(*bmp, 70, 40)) << "outside the intersected rectangle";
    EXPECT_TRUE(IsWhite(*bmp, 150, 25)) << "outside the picture";
}

TEST(MetafilePlayer, ClipRegionRecordReplacesTheClip)
{
    Bytes rgn;
    for (uint32_t v : { 32u, 1u, 1u, 16u, 0u, 0u, 500u, 250u }) // RGNDATAHEADER
        TEmfBuilder::Append32(rgn, v);
    for (uint32_t v : { 0u, 0u, 500u, 250u })
        TEmfBuilder::Append32(rgn, v);
    Bytes body;
    TEmfBuilder::Append32(body, uint32_t(rgn.size()));
    TEmfBuilder::Append32(body, 5); // RGN_COPY
    body.insert(body.end(), rgn.begin(), rgn.end());
    TEmfBuilder emf;
    emf.Raw(75, body).Rec(37, { kBlackBrush }).Rec(37, { kNullPen }).Rec(43, { 0, 0, 1000, 500 });
    const auto bmp = Render(emf.Finish());
    EXPECT_TRUE(IsBlack(*bmp, 10, 10));
    EXPECT_TRUE(IsWhite(*bmp, 75, 40));
}

TEST(MetafilePlayer, PathBracketFillsItsFigure)
{
    TEmfBuilder emf;
    emf.Rec(37, { kBlackBrush })
        .Rec(59, {})
        .Rec(27, { 0, 0 })
        .Rec(54, { 500, 0 })
        .Rec(54, { 500, 250 })
        .Rec(54, { 0, 250 })
        .Rec(61, {})
        .Rec(60, {})
        .Rec(62, { 0, 0, 0, 0 });
    const auto bmp = Render(emf.Finish());
    EXPECT_TRUE(IsBlack(*bmp, 25, 12));
    EXPECT_TRUE(IsWhite(*bmp, 75, 40));
}

// The 40-byte header of an uncompressed DIB.
Bytes DibHeader(uint32_t width, uint32_t height, uint16_t bitsPerPixel)
{
    Bytes info;
    for (uint32_t v : { 40u, width, height })
        TEmfBuilder::Append32(info, v);
    TEmfBuilder::Append16(info, 1);
    TEmfBuilder::Append16(info, bitsPerPixel);
    for (int i = 0; i < 6; ++i)
        TEmfBuilder::Append32(info, 0);
    return info;
}

TEST(MetafilePlayer, StretchDibitsKeepsBottomUpRowsTheRightWayUp)
{
    // A 2 x 2, 24-bit bottom-up DIB: bottom row blue, red; top row green, white.
    const Bytes info = DibHeader(2, 2, 24);
    const Bytes bits = { 255, 0, 0, 0, 0, 255, 0, 0, /* top */ 0, 255, 0, 255, 255, 255, 0, 0 };
    Bytes body;
    for (int32_t v : { 0, 0, 999, 499, /*xDest*/ 0, 0, /*xSrc*/ 0, 0, /*cx,cy src*/ 2, 2, /*offBmi*/ 80, 40,
             /*offBits*/ 120, 16, /*usage*/ 0, int32_t(0x00CC0020), /*cxDest*/ 1000, 500 })
        TEmfBuilder::Append32(body, uint32_t(v));
    body.insert(body.end(), info.begin(), info.end());
    body.insert(body.end(), bits.begin(), bits.end());
    TEmfBuilder emf;
    emf.Raw(81, body);
    const auto bmp = Render(emf.Finish());
    EXPECT_EQ(bmp->Pixel(20, 10) & 0xFFFFFF, 0x00FF00u) << "top left green";
    EXPECT_EQ(bmp->Pixel(80, 10) & 0xFFFFFF, 0xFFFFFFu) << "top right white";
    EXPECT_EQ(bmp->Pixel(20, 40) & 0xFFFFFF, 0x0000FFu) << "bottom left blue";
    EXPECT_EQ(bmp->Pixel(80, 40) & 0xFFFFFF, 0xFF0000u) << "bottom right red";
}

TEST(MetafilePlayer, TextRecordsReachTheCanvasWithTheirFont)
{
    Bytes font;
    TEmfBuilder::Append32(font, 1); // object index
    for (int32_t v : { -200, 0, 0, 0, 700 })
        TEmfBuilder::Append32(font, uint32_t(v));
    font.insert(font.end(), { 0, 0, 0, 0, 0, 0, 0, 0 });
    const std::u16string face = u"Liberation Serif";
    for (size_t i = 0; i < 32; ++i)
        TEmfBuilder::Append16(font, i < face.size() ? uint16_t(face[i]) : 0);
    TEmfBuilder emf;
    emf.Raw(82, font).Rec(37, { 1 }).Raw(84, test::EmfTextBody(100, 200, u"Привет"));
    TRecordingCanvas canvas(100, 50);
    TMetafilePlayStats stats;
    ASSERT_TRUE(PlayMetafile(canvas, emf.Finish(), { 0, 0, 100, 50 }, &stats));
    EXPECT_EQ(stats.skipped, 0);
    const std::string text = canvas.Text();
    EXPECT_NE(text.find("TextOut 0,0 \"Привет\""), std::string::npos) << text;
    // 200 logical units of em height at 0.1 device pixels each.
    EXPECT_NE(text.find("SelectFont Liberation Serif 20"), std::string::npos) << text;
}

TEST(MetafilePlayer, UnknownRecordsAreSkippedAndDamageStopsQuietly)
{
    TEmfBuilder emf;
    emf.Rec(0x7777, { 1, 2, 3 }).Rec(37, { kBlackBrush }).Rec(43, { 0, 0, 500, 250 });
    Bytes bytes = emf.Finish();
    TMetafilePlayStats stats;
    Render(bytes, &stats);
    EXPECT_EQ(stats.skipped, 1);
    EXPECT_FALSE(stats.truncated);

    // A record claiming more bytes than remain ends playback.
    Bytes cut = bytes;
    cut.resize(cut.size() - 30);
    Render(cut, &stats);
    EXPECT_TRUE(stats.truncated);

    // Records with absurd counts are refused without reading past them.
    TEmfBuilder bad;
    bad.Rec(3, { 0, 0, 10, 10, 0x7FFFFFFF, 1, 2 }) // polygon with 2^31 points
        .Rec(8, { 0, 0, 10, 10, 2, 3, 1, 2 }) // polypolygon whose counts do not add up
        .Rec(81, { 0, 0, 10, 10, 0, 0, 0, 0, 5, 5, 80, 40, 120, 1000000, 0, 0, 10, 10 });
    Render(bad.Finish(), &stats);
    EXPECT_EQ(stats.skipped, 3);
}

TEST(MetafilePlayer, NotAMetafileIsRefused)
{
    TRecordingCanvas canvas;
    EXPECT_FALSE(PlayMetafile(canvas, Bytes { 1, 2, 3 }, { 0, 0, 10, 10 }));
    EXPECT_FALSE(PlayMetafile(canvas, Bytes(200, 0), { 0, 0, 10, 10 }));
    TMetafileInfo info;
    EXPECT_FALSE(ReadMetafileInfo(Bytes { 0xD7, 0xCD, 0xC6 }, info));
}

TEST(MetafilePlayer, WmfWindowFillsThePicture)
{
    // 2880 x 1440 twips placeable picture; its window is mapped onto the destination.
    TWmfBuilder wmf(2880, 1440);
    wmf.Rec(0x020B, { 0, 0 })
        .Rec(0x020C, { 1440, 2880 })
        .Rec(0x02FC, { 0, 0x00FF, 0x0000, 0 }) // brush: red
        .Rec(0x012D, { 0 })
        .Rec(0x02FA, { 5, 0, 0, 0, 0 }) // null pen
        .Rec(0x012D, { 1 })
        .Rec(0x041B, { 720, 1440, 0, 0 }) // rectangle: bottom, right, top, left
        .Rec(0x0324, { 3, 1440, 720, 2880, 720, 2880, 1440 }); // polygon: triangle in the bottom right
    const Bytes bytes = wmf.Finish();
    TMetafileInfo info;
    ASSERT_TRUE(ReadMetafileInfo(bytes, info));
    EXPECT_EQ(info.kind, TMetafileKind::Wmf);
    EXPECT_EQ(info.widthPixels, 192);
    EXPECT_EQ(info.heightPixels, 96);
    const auto bmp = Render(bytes);
    EXPECT_EQ(bmp->Pixel(20, 10) & 0xFFFFFF, 0xFF0000u);
    EXPECT_TRUE(IsWhite(*bmp, 75, 10));
    EXPECT_EQ(bmp->Pixel(95, 45) & 0xFFFFFF, 0xFF0000u);
}

TEST(MetafilePlayer, WmfTextAndObjectSlots)
{
    TWmfBuilder wmf(1000, 1000, 1000);
    wmf.Rec(0x02FC, { 0, 0, 0, 0 }) // slot 0
        .Rec(0x02FC, { 0, 0, 0, 0 }) // slot 1
        .Rec(0x01F0, { 0 }) // free slot 0
        .Rec(0x02FA, { 0, 3, 0, 0x00FF, 0 }) // the pen takes slot 0 again
        .Rec(0x012D, { 0 })
        .Rec(0x0213, { 500, 500 })
        .Rec(0x0521, { 2, 'h' | ('i' << 8), 10, 20 }); // TEXTOUT "hi" at (20, 10)
    TRecordingCanvas canvas(100, 100);
    ASSERT_TRUE(PlayMetafile(canvas, wmf.Finish(), { 0, 0, 100, 100 }));
    const std::string text = canvas.Text();
    EXPECT_NE(text.find("LineTo 500,500"), std::string::npos) << text;
    EXPECT_NE(text.find("\"hi\""), std::string::npos) << text;
    EXPECT_NE(text.find("SelectPen"), std::string::npos);
}

Bytes ReadData(const char* name)
{
    std::ifstream in(
        std::string(VEL_SOURCE_DIR) + "/tests/platform/graphics/metafile/data/" + name, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
}

// Metafiles taken from real documents play without skipped records and draw their text.
struct TFixture {
    const char* file;
    TMetafileKind kind;
    int width, height;
    const char* text;
};

class MetafileFixtures : public ::testing::TestWithParam<TFixture> { };

TEST_P(MetafileFixtures, PlayCompletely)
{
    const TFixture& f = GetParam();
    const Bytes bytes = ReadData(f.file);
    ASSERT_FALSE(bytes.empty());
    TMetafileInfo info;
    ASSERT_TRUE(ReadMetafileInfo(bytes, info));
    EXPECT_EQ(info.kind, f.kind);
    EXPECT_EQ(info.widthPixels, f.width);
    EXPECT_EQ(info.heightPixels, f.height);
    TRecordingCanvas canvas(info.widthPixels, info.heightPixels);
    TMetafilePlayStats stats;
    ASSERT_TRUE(PlayMetafile(canvas, bytes, { 0, 0, info.widthPixels, info.heightPixels }, &stats));
    EXPECT_EQ(stats.skipped, 0);
    EXPECT_FALSE(stats.truncated);
    EXPECT_NE(canvas.Text().find(f.text), std::string::npos) << canvas.Text();
}

INSTANTIATE_TEST_SUITE_P(Documents, MetafileFixtures,
    ::testing::Values(TFixture { "banner-text.emf", TMetafileKind::Emf, 624, 55, "\"Дубль документа\"" },
        TFixture { "table.emf", TMetafileKind::Emf, 497, 189, "\"Привет!\"" },
        TFixture { "icon-caption.emf", TMetafileKind::Emf, 115, 74, "AlphaBlendBitmap 32x32" },
        TFixture { "placeable.wmf", TMetafileKind::Wmf, 91, 51, "\"CorelDRAW.csl\"" }),
    [](const auto& info) {
        std::string name = info.param.file;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(Dib, RefusesHeadersThatDoNotFitOrAreTooLarge)
{
    Bytes info;
    for (uint32_t v : { 40u, 100000u, 100000u })
        TEmfBuilder::Append32(info, v);
    TEmfBuilder::Append16(info, 1);
    TEmfBuilder::Append16(info, 24);
    for (int i = 0; i < 6; ++i)
        TEmfBuilder::Append32(info, 0);
    EXPECT_EQ(DecodeDib(info, Bytes(16, 0)), nullptr);
    Bytes shortHeader(info.begin(), info.begin() + 20);
    EXPECT_EQ(DecodeDib(shortHeader, Bytes(16, 0)), nullptr);
}

TEST(Dib, DecodesRle8)
{
    Bytes info;
    for (uint32_t v : { 40u, 4u, 2u })
        TEmfBuilder::Append32(info, v);
    TEmfBuilder::Append16(info, 1);
    TEmfBuilder::Append16(info, 8);
    TEmfBuilder::Append32(info, 1); // BI_RLE8
    for (int i = 0; i < 5; ++i)
        TEmfBuilder::Append32(info, 0);
    for (uint32_t c : { 0x000000u, 0xFF0000u })
        TEmfBuilder::Append32(info, c);
    // Bottom row: 4 x index 1; end of line; top row: 2 x index 0, 2 x index 1; end of bitmap.
    const Bytes bits = { 4, 1, 0, 0, 2, 0, 2, 1, 0, 1 };
    const auto bmp = DecodeDib(info, bits);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->Pixel(0, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(bmp->Pixel(0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(bmp->Pixel(3, 0) & 0xFFFFFF, 0xFF0000u);
}

// Bit-field pixels: each channel is read at its mask's place and widened to 8 bits, whatever the
// masks; masks reaching the top bit (or all 32 bits) decode like any other instead of never ending.
struct TBitfieldCase {
    const char* name;
    uint16_t bitCount;
    uint32_t masks[3];
    uint32_t pixel;
    uint32_t rgb;
};

class DibBitfields : public ::testing::TestWithParam<TBitfieldCase> { };

TEST_P(DibBitfields, DecodeEachChannelFromItsMask)
{
    const TBitfieldCase& c = GetParam();
    Bytes info;
    for (uint32_t v : { 40u, 1u, 1u })
        TEmfBuilder::Append32(info, v);
    TEmfBuilder::Append16(info, 1);
    TEmfBuilder::Append16(info, c.bitCount);
    TEmfBuilder::Append32(info, 3); // BI_BITFIELDS
    for (int i = 0; i < 5; ++i)
        TEmfBuilder::Append32(info, 0);
    for (uint32_t m : c.masks)
        TEmfBuilder::Append32(info, m);
    Bytes bits;
    TEmfBuilder::Append32(bits, c.pixel);
    const auto bmp = DecodeDib(info, bits);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->Pixel(0, 0) & 0xFFFFFF, c.rgb);
}

INSTANTIATE_TEST_SUITE_P(Masks, DibBitfields,
    ::testing::Values(TBitfieldCase { "Rgb565", 16, { 0xF800, 0x07E0, 0x001F }, 0xF81F, 0xFF00FF },
        TBitfieldCase { "AllOnes32", 32, { 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF }, 0xAB000000, 0xABABAB },
        TBitfieldCase { "TopBits32", 32, { 0xFF000000, 0x00FF0000, 0x80000000 }, 0x80110000, 0x8011FF },
        TBitfieldCase { "AllOnes16", 16, { 0xFFFFFFFF, 0xFFFF, 0 }, 0x1234, 0x001200 },
        TBitfieldCase { "OneBit", 32, { 0x1, 0x2, 0x4 }, 0x5, 0xFF00FF }),
    [](const auto& info) { return std::string(info.param.name); });

// A packed DIB (header and bits) of a width x height 24-bit picture in one colour (0x00RRGGBB);
// `declaredWidth` and `declaredHeight`, when given, go into the header instead.
Bytes SolidDib(
    int32_t width, int32_t height, uint32_t rgb, int32_t declaredWidth = 0, int32_t declaredHeight = 0)
{
    Bytes dib = DibHeader(uint32_t(declaredWidth ? declaredWidth : width),
        uint32_t(declaredHeight ? declaredHeight : height), 24);
    const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    for (int32_t y = 0; y < height; ++y) {
        Bytes row(stride, 0);
        for (int32_t x = 0; x < width; ++x) {
            row[size_t(x) * 3] = uint8_t(rgb);
            row[size_t(x) * 3 + 1] = uint8_t(rgb >> 8);
            row[size_t(x) * 3 + 2] = uint8_t(rgb >> 16);
        }
        dib.insert(dib.end(), row.begin(), row.end());
    }
    return dib;
}

// A WMF whose one-unit window fills the picture, holding one StretchDIB record: the DIB drawn at
// (0, 0) with the size given in logical units (each unit is a whole picture's width on the device).
Bytes WmfStretchDib(const Bytes& dib, int16_t dstWidth, int16_t dstHeight, uint32_t rop)
{
    TWmfBuilder wmf(1, 1, 1);
    std::vector<uint16_t> words = { uint16_t(rop), uint16_t(rop >> 16), 0, 2, 2, 0, 0, uint16_t(dstHeight),
        uint16_t(dstWidth), 0, 0 };
    for (size_t i = 0; i + 1 < dib.size(); i += 2)
        words.push_back(uint16_t(dib[i] | (dib[i + 1] << 8)));
    Bytes body;
    TEmfBuilder::Append32(body, uint32_t(3 + words.size()));
    TEmfBuilder::Append16(body, 0x0F43); // META_STRETCHDIB
    for (uint16_t w : words)
        TEmfBuilder::Append16(body, w);
    Bytes out = wmf.Finish();
    // The record goes before the end-of-file record (the last 6 bytes), and the header counts it.
    out.insert(out.end() - 6, body.begin(), body.end());
    const uint32_t words32 = uint32_t(out.size() - 22) / 2;
    for (int i = 0; i < 4; ++i)
        out[22 + 6 + size_t(i)] = uint8_t(words32 >> (8 * i));
    return out;
}

// EMR_STRETCHDIBITS of a DIB to a destination box, from a source box (0, 0, 2, 2 unless given).
Bytes EmfStretchDibits(
    const Bytes& dib, int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t xSrc = 0, int32_t ySrc = 0)
{
    Bytes body;
    for (int32_t v : { 0, 0, -1, -1, x, y, xSrc, ySrc, 2, 2 })
        TEmfBuilder::Append32(body, uint32_t(v));
    const uint32_t header = 40, offBmi = 8 + 72;
    for (uint32_t v : { offBmi, header, offBmi + header, uint32_t(dib.size() - header), 0u, 0x00CC0020u })
        TEmfBuilder::Append32(body, v);
    TEmfBuilder::Append32(body, uint32_t(cx));
    TEmfBuilder::Append32(body, uint32_t(cy));
    body.insert(body.end(), dib.begin(), dib.end());
    TEmfBuilder emf;
    return emf.Raw(81, body).Finish();
}

// EMR_ALPHABLEND of a 2 x 2 picture of 32-bit pixels (opaque blue) from a source box to a
// destination box.
Bytes EmfAlphaBlend(int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t xSrc, int32_t ySrc)
{
    Bytes dib = DibHeader(2, 2, 32);
    for (int i = 0; i < 4; ++i)
        TEmfBuilder::Append32(dib, 0xFF0000FFu);
    Bytes body;
    for (int32_t v : { 0, 0, -1, -1, x, y, cx, cy, 0x00FF0000, xSrc, ySrc })
        TEmfBuilder::Append32(body, uint32_t(v));
    for (int i = 0; i < 7; ++i) // the source's transform (identity) and background colour
        TEmfBuilder::Append32(body, i == 0 || i == 3 ? 0x3F800000u : 0u);
    const uint32_t offBmi = 8 + 100;
    for (uint32_t v : { 0u, offBmi, 40u, offBmi + 40, uint32_t(dib.size() - 40), 2u, 2u })
        TEmfBuilder::Append32(body, v);
    body.insert(body.end(), dib.begin(), dib.end());
    TEmfBuilder emf;
    return emf.Raw(114, body).Finish();
}

// An EMF that selects the black stock brush, scales the world a thousand times and fills the
// pattern (EMR_BITBLT without a bitmap, PATCOPY) over boxes far larger than the device: one spanning
// the whole coordinate range, one around the picture.
Bytes EmfPatternFillBeyondTheDevice()
{
    TEmfBuilder emf;
    emf.Rec(37, { int32_t(0x80000004u) });
    Bytes transform;
    for (uint32_t v : { 0x447A0000u, 0u, 0u, 0x447A0000u, 0u, 0u }) // 1000, 0, 0, 1000, 0, 0
        TEmfBuilder::Append32(transform, v);
    emf.Raw(35, transform);
    for (const auto& [at, size] : { std::pair { INT32_MIN, INT32_MAX }, std::pair { -(1 << 26), 1 << 27 } }) {
        Bytes blt;
        for (int32_t v : { 0, 0, -1, -1, at, at, size, size, 0x00F00021, 0, 0 })
            TEmfBuilder::Append32(blt, uint32_t(v));
        for (int i = 0; i < 12; ++i) // the source's transform and colour, no bitmap
            TEmfBuilder::Append32(blt, i == 0 || i == 3 ? 0x3F800000u : 0u);
        emf.Raw(76, blt);
    }
    return emf.Finish();
}

// An EMF drawing a line of text in a font of the given height and escapement (logical units).
Bytes EmfTextInFont(int32_t height, int32_t escapement)
{
    Bytes font;
    TEmfBuilder::Append32(font, 1); // object index
    for (int32_t v : { height, 0, escapement, escapement, 400 })
        TEmfBuilder::Append32(font, uint32_t(v));
    font.insert(font.end(), { 0, 0, 0, 0, 0, 0, 0, 0 });
    const std::u16string face = u"Liberation Sans";
    for (size_t i = 0; i < 32; ++i)
        TEmfBuilder::Append16(font, i < face.size() ? uint16_t(face[i]) : 0);
    TEmfBuilder emf;
    emf.Raw(82, font).Rec(37, { 1 }).Raw(84, test::EmfTextBody(100, 200, u"Wide text"));
    return emf.Finish();
}

// Text is never drawn in a font taller than the canvas is large, whatever the metafile asks: a
// small canvas gets small glyphs, a large one keeps the metafile's size up to its own.
struct TFontCapCase {
    const char* name;
    int32_t height; // logical units, at 0.1 device pixels each on a 100 mm wide canvas of 100 px
    int canvasWidth, canvasHeight;
    int expectedPixels;
};

class MetafileFontSize : public ::testing::TestWithParam<TFontCapCase> { };

TEST_P(MetafileFontSize, FollowsTheCanvas)
{
    const TFontCapCase& c = GetParam();
    TRecordingCanvas canvas(c.canvasWidth, c.canvasHeight);
    ASSERT_TRUE(PlayMetafile(canvas, EmfTextInFont(c.height, 0), { 0, 0, 100, 50 }));
    const std::string text = canvas.Text();
    const std::string select = "SelectFont Liberation Sans ";
    const size_t at = text.find(select);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_DOUBLE_EQ(std::stod(text.substr(at + select.size())), c.expectedPixels) << text;
}

INSTANTIATE_TEST_SUITE_P(Sizes, MetafileFontSize,
    ::testing::Values(TFontCapCase { "Ordinary", -200, 100, 50, 20 },
        TFontCapCase { "HugeOnASmallCanvas", -2000000, 100, 50, 100 },
        TFontCapCase { "HugeOnATallCanvas", -2000000, 100, 3000, 3000 },
        TFontCapCase { "TinyCanvas", -2000000, 4, 4, 16 }),
    [](const auto& info) { return std::string(info.param.name); });

// Files made to hurt the player: each plays without an exception, without undefined arithmetic, and
// in bounded memory; a bitmap that cannot be drawn makes the picture count as damaged.
struct THostileCase {
    const char* name;
    Bytes (*make)();
    int damagedBitmaps;
    uint32_t pixelAt10 = 0xFFFFFFFFu; // the expected colour at (10, 10), when it is checked
};

class HostileMetafiles : public ::testing::TestWithParam<THostileCase> { };

TEST_P(HostileMetafiles, PlayInBoundsAndReportWhatCannotBeDrawn)
{
    const Bytes bytes = GetParam().make();
    TMetafilePlayStats stats;
    const auto bmp = Render(bytes, &stats, 64, 48);
    EXPECT_EQ(stats.damagedBitmaps, GetParam().damagedBitmaps);
    if (GetParam().pixelAt10 != 0xFFFFFFFFu) {
        EXPECT_EQ(bmp->Pixel(10, 10) & 0xFFFFFF, GetParam().pixelAt10);
    }
    TRecordingCanvas recording(200, 200);
    EXPECT_TRUE(PlayMetafile(recording, bytes, { 10, 10, 190, 150 }));
}

INSTANTIATE_TEST_SUITE_P(Files, HostileMetafiles,
    ::testing::Values(
        // A 2 x 2 picture stretched over 32767 window widths by a raster operation that combines it
        // with the page: only the part on the surface is worked out.
        THostileCase { "StretchedFarBeyondTheSurface",
            [] { return WmfStretchDib(SolidDib(2, 2, 0xFF0000), 32767, 32767, 0x008800C6); }, 0, 0xFF0000 },
        THostileCase { "StretchedAndMirrored",
            [] { return WmfStretchDib(SolidDib(2, 2, 0x00FF00), -32768, 32767, 0x008800C6); }, 0 },
        // A header declaring a picture wider than a page shows at 600 dpi.
        THostileCase { "BitmapWiderThanThePictureLimit",
            [] { return WmfStretchDib(SolidDib(2, 2, 0xFF0000, 20000, 2), 1, 1, 0x00CC0020); }, 1, 0xFFFFFF },
        // A run-length picture of 10000 rows from a few bytes of data.
        THostileCase { "RunLengthRowsTheDataCannotReach",
            [] {
                Bytes dib = SolidDib(1, 0, 0, 10000, 10000);
                dib[16] = 1; // BI_RLE8
                dib[14] = 8; // 8 bits per pixel
                for (int i = 0; i < 1024; ++i)
                    dib.push_back(0);
                dib.insert(dib.end(), { 2, 0, 0, 1 });
                return WmfStretchDib(dib, 1, 1, 0x00CC0020);
            },
            1 },
        // Destination boxes at the end of the coordinate range.
        THostileCase { "DestinationPastTheCoordinateRange",
            [] { return EmfStretchDibits(SolidDib(2, 2, 0xFF0000), INT32_MAX - 5, INT32_MAX - 5, 100, 100); },
            0 },
        THostileCase { "DestinationBeforeTheCoordinateRange",
            [] { return EmfStretchDibits(SolidDib(2, 2, 0xFF0000), INT32_MIN + 5, 0, -100, INT32_MIN); }, 0 },
        // A source or a destination at the ends of the int range, and a size that is the least int:
        // no edge or size overflows on the way to the painter.
        THostileCase { "SourceAtTheLeastInt",
            [] { return EmfStretchDibits(SolidDib(2, 2, 0xFF0000), 0, 0, 1000, 500, INT32_MIN, 0); }, 0 },
        THostileCase { "DestinationWidthOfTheLeastInt",
            [] { return EmfStretchDibits(SolidDib(2, 2, 0xFF0000), INT32_MAX, 0, INT32_MIN, 500); }, 0 },
        THostileCase { "BlendedFromAndToTheEndsOfTheRange",
            [] { return EmfAlphaBlend(INT32_MAX, 0, INT32_MIN, 500, INT32_MIN, 0); }, 0 },
        // A pattern fill scaled far past the device's pixels still fills the picture.
        THostileCase { "PatternFillFarBeyondTheDevice", EmfPatternFillBeyondTheDevice, 0, 0 },
        // Text turned by the least escapement there is.
        THostileCase { "TextAtTheLeastEscapement", [] { return EmfTextInFont(-200, INT32_MIN); }, 0 },
        // Arcs, chords and pies whose box spans the whole coordinate range.
        THostileCase { "ArcsOverTheWholeRange",
            [] {
                TEmfBuilder emf;
                for (uint32_t type : { 45u, 46u, 47u, 55u }) // arc, chord, pie, arc-to
                    emf.Rec(type, { INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, 0, INT32_MIN, 7 });
                emf.Rec(41, { INT32_MIN, INT32_MAX, 1 << 28, 0, 0x43B40000 }); // angle arc of 360 degrees
                return emf.Finish();
            },
            0 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel
