// The program's PNG files read back by libpng (through Cairo) pixel for pixel: the encoder's filter,
// chunk CRCs and zlib stream must all be right for that, and premultiplied alpha must survive.
#include "platform/graphics/PngWriter.h"
#include "platform/graphics/Bitmap.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vel {
namespace {

// Pictures whose bytes the encoder codes in unusual ways: bytes that never repeat (kept as they are),
// one colour all over (a single kind of copy), and a one-pixel-wide grey column whose rows differ from
// the row above by amounts counted in a Fibonacci series (so skewed that the shortest-code tree is
// deeper than deflate allows).
enum class TFill { Pattern, Noise, OneColour, Skewed };

uint32_t NoisePixel(int32_t x, int32_t y)
{
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h & 0xFFFFFF;
}

// Grey levels down the column: each row's step from the one above is 3 + k for the k-th of 17 step
// sizes, so the filtered bytes count 1, 2, 3, 5 ... 2584 (with the block's end, counted once, a
// Fibonacci series) and the filter byte as many as all of them.
std::vector<uint32_t> SkewedColumn()
{
    std::vector<uint32_t> column;
    uint32_t grey = 0, a = 1, b = 2;
    for (uint32_t k = 0; k < 17; ++k) {
        for (uint32_t n = 0; n < a; ++n) {
            grey = (grey + 3 + k) & 0xFF;
            column.push_back(grey * 0x010101);
        }
        const uint32_t next = a + b;
        a = b;
        b = next;
    }
    return column;
}

struct TPngCase {
    const char* name;
    int32_t width;
    int32_t height;
    bool alpha;
    int32_t band = 1; // rows repeated in bands of this many, the first band black
    bool grey = false;
    int32_t colourFrom = -1; // with grey: rows from this one on keep their colour
    uint32_t topByte = 0; // the byte opaque pixels leave unused, set to this in every other pixel
    bool marks = false; // small marks repeated along rows of lines, as letters on a page
    TFill fill = TFill::Pattern;
};

// A picture with something for every filter path: a gradient (differences that wrap below zero),
// a repeated row, a single dark pixel, and with alpha opaque, half-covered and clear pixels.
uint32_t PatternPixel(int32_t x, int32_t y, bool alpha)
{
    const uint32_t r = uint32_t(x * 37 + y * 11) & 0xFF, g = uint32_t(255 - x * 5) & 0xFF;
    const uint32_t b = y % 3 == 1 ? 0x40 : uint32_t(y * 29) & 0xFF;
    if (!alpha)
        return (r << 16) | (g << 8) | b;
    const uint32_t a = (x + y) % 3 == 0 ? 255 : (x + y) % 3 == 1 ? 128 : 0;
    // Premultiplied: no channel above alpha.
    return (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
}

std::unique_ptr<TBitmap> CasePicture(const TPngCase& c)
{
    auto picture = std::make_unique<TBitmap>(c.width, c.height, c.alpha);
    TBitmap& bitmap = *picture;
    const std::vector<uint32_t> skewed = c.fill == TFill::Skewed ? SkewedColumn() : std::vector<uint32_t>();
    bitmap.BeginDirectAccess();
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x) {
            uint32_t p = c.band > 1 && y < c.band ? 0 : PatternPixel(x, y / c.band, c.alpha);
            if (c.marks)
                p = x % 11 < 4 && y % 9 < 6
                    ? ((x / 11) % 3 == 0 ? 0x202020u : 0x5060A0u) * ((y % 9) + 1) % 0xFFFFFF
                    : 0xFFFFFF;
            if (c.fill == TFill::Noise)
                p = NoisePixel(x, y);
            else if (c.fill == TFill::OneColour)
                p = 0x336699;
            else if (c.fill == TFill::Skewed)
                p = skewed[size_t(y)];
            if (c.grey && (c.colourFrom < 0 || y < c.colourFrom))
                p = (p & 0xFF) * 0x010101;
            if (!c.alpha && (x + y) % 2 == 1)
                p |= c.topByte << 24;
            bitmap.Row(y)[x] = p;
        }
    bitmap.EndDirectAccess();
    return picture;
}

class PngWriterRoundTrip : public ::testing::TestWithParam<TPngCase> { };

TEST_P(PngWriterRoundTrip, ReadsBackPixelForPixel)
{
    const TPngCase& c = GetParam();
    ASSERT_TRUE(c.fill != TFill::Skewed || int32_t(SkewedColumn().size()) == c.height);
    const std::unique_ptr<TBitmap> picture = CasePicture(c);
    const TBitmap& bitmap = *picture;

    test::TTempDir temp;
    const auto file = temp / "picture.png";
    ASSERT_TRUE(bitmap.WritePng(file));
    auto back = TBitmap::ReadPng(file);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Width(), c.width);
    ASSERT_EQ(back->Height(), c.height);
    EXPECT_EQ(back->HasAlpha(), c.alpha);
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x) {
            const uint32_t want = bitmap.Pixel(x, y), got = back->Pixel(x, y);
            if (!c.alpha) {
                ASSERT_EQ(got & 0xFFFFFF, want & 0xFFFFFF) << "at " << x << "," << y;
                continue;
            }
            // Taking alpha out and putting it back may move a channel by one.
            ASSERT_EQ(got >> 24, want >> 24) << "at " << x << "," << y;
            for (int shift : { 0, 8, 16 })
                ASSERT_LE(std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)), 1)
                    << "at " << x << "," << y;
        }
}

const TPngCase kPngCases[] = { TPngCase { "Opaque", 61, 37, false }, TPngCase { "WithAlpha", 33, 20, true },
    TPngCase { "OnePixel", 1, 1, false }, TPngCase { "OneColumn", 1, 50, true },
    TPngCase { "OneRow", 300, 1, false },
    // Stretches of rows equal to the row above, at the start, between others and at the end, in
    // rows whose length splits into runs of every kind: shorter than a copy, exactly one longest
    // copy, one longest and a remainder, several.
    TPngCase { "BandsNarrow", 1, 30, false, 4 }, TPngCase { "BandsOneLongestCopy", 259, 20, false, 3, true },
    TPngCase { "BandsWithRemainder", 87, 40, false, 7 }, TPngCase { "BandsWithAlpha", 70, 33, true, 6 },
    TPngCase { "BandsWide", 1000, 45, false, 5, true }, TPngCase { "BandsRgbWide", 900, 24, false, 8 },
    // Grey rows down to a coloured one: the picture cannot be written as grey after all.
    TPngCase { "GreyThenColour", 120, 40, false, 4, true, 30 },
    // Pixels equal but for the unused byte are the same colour.
    TPngCase { "UnusedByteSet", 64, 30, false, 3, false, -1, 0xFF },
    // The same runs of pixels again and again along a row and down the page, copied from earlier.
    TPngCase { "RepeatedMarks", 700, 60, false, 1, false, -1, 0, true },
    // Enough symbols for several blocks, the boundaries falling inside rows: bytes that never
    // repeat (stored as they are) and marks (codes made for each block).
    TPngCase { "NoiseOverBlocks", 200, 120, false, 1, false, -1, 0, false, TFill::Noise },
    TPngCase { "MarksOverBlocks", 2000, 120, false, 1, false, -1, 0, true },
    TPngCase { "OneColour", 500, 40, false, 1, false, -1, 0, false, TFill::OneColour },
    TPngCase { "SkewedSteps", 1, 6763, false, 1, false, -1, 0, false, TFill::Skewed } };

INSTANTIATE_TEST_SUITE_P(Pictures, PngWriterRoundTrip, ::testing::ValuesIn(kPngCases),
    [](const auto& info) { return std::string(info.param.name); });

// A picture's file is the same whatever pictures the same thread wrote before it: grey pictures after
// coloured ones (taken apart as colour first, then made grey) and the other way round, against each
// written by a thread of its own.
TEST(PngWriter, FileDoesNotDependOnThePicturesWrittenBefore)
{
    std::vector<std::unique_ptr<TBitmap>> pictures;
    std::vector<std::vector<uint8_t>> alone;
    for (const TPngCase& c : kPngCases) {
        pictures.push_back(CasePicture(c));
        std::thread([&] { alone.push_back(EncodePng(*pictures.back())); }).join();
    }
    for (const bool backwards : { false, true })
        std::thread([&] {
            for (size_t k = 0; k < pictures.size(); ++k) {
                const size_t i = backwards ? pictures.size() - 1 - k : k;
                for (int again = 0; again < 2; ++again)
                    EXPECT_EQ(EncodePng(*pictures[i]), alone[i])
                        << kPngCases[i].name << (backwards ? " backwards" : "") << (again ? " again" : "");
            }
        }).join();
}

// A white page compresses to a small fraction of its pixels: the Up filter makes every row after the
// first all zeros.
TEST(PngWriter, BlankPageIsSmall)
{
    TBitmap page(816, 1056);
    page.Fill(0xFFFFFF);
    const auto png = EncodePng(page);
    ASSERT_GT(png.size(), 8u);
    EXPECT_LT(png.size(), 816u * 1056u * 3u / 100u);
}

TEST(PngWriter, FailsWhenTheFileCannotBeWritten)
{
    test::TTempDir temp;
    TBitmap bitmap(4, 4);
    EXPECT_FALSE(bitmap.WritePng(temp / "no-such-folder" / "picture.png"));
    EXPECT_FALSE(TBitmap(0, 0).WritePng(temp / "empty.png"));
}

} // namespace
} // namespace vel
