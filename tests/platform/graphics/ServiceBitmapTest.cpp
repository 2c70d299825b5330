#include "platform/graphics/ServiceBitmap.h"
#include "platform/graphics/RecordingCanvas.h"

#include "support/EngineFixture.h"
#include "support/TestHome.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace vel {
namespace {

constexpr TColor kRed = 0x0000FF; // document colour: red in the low byte
constexpr uint32_t kRedPixel = 0xFF0000;

class ServiceBitmapTest : public ::testing::Test {
protected:
    ServiceBitmapTest()
        : sb(32, 16) // 64 x 48 pixels
    {
        sb.RecreateDib();
    }
    uint32_t Px(int32_t x, int32_t y) { return sb.Bitmap().Pixel(x, y) & 0xFFFFFF; }
    int Count(uint32_t px)
    {
        int n = 0;
        for (int32_t y = 0; y < sb.Height(); ++y)
            for (int32_t x = 0; x < sb.Width(); ++x)
                n += Px(x, y) == px;
        return n;
    }
    TServiceBitmap sb;
};

TEST_F(ServiceBitmapTest, SizeIsTheScreenPlusAMargin)
{
    TServiceBitmap b(1920, 1080);
    EXPECT_EQ(b.Width(), 1952);
    EXPECT_EQ(b.Height(), 1112);
    EXPECT_FALSE(b.HasPixels());
    EXPECT_EQ(b.Clip, (TRect { 0, 0, 1952, 1112 }));
    b.FillBounds(0, 0, kRed, 10, 10); // no pixels yet: nothing happens, nothing crashes
}

TEST_F(ServiceBitmapTest, FillsAreClippedAndSwapRedAndBlue)
{
    sb.Clip = { 10, 10, 20, 20 };
    sb.FillBox(0, 0, kRed, 100, 100);
    EXPECT_EQ(Count(kRedPixel), 100);
    EXPECT_EQ(Px(10, 10), kRedPixel);
    EXPECT_EQ(Px(19, 19), kRedPixel);
    EXPECT_EQ(Px(20, 19), 0u);
    EXPECT_EQ(Px(9, 10), 0u);
}

TEST_F(ServiceBitmapTest, AFillWhollyOutsideTheClipChangesNothing)
{
    sb.Clip = { 10, 10, 20, 20 };
    sb.FillRect({ 30, 30, 40, 40 }, kRed);
    sb.FillRect({ 0, 0, 10, 10 }, kRed); // touches the clip's corner only
    sb.FillBounds(15, 15, kRed, 12, 18); // bottom above top: empty
    EXPECT_EQ(Count(kRedPixel), 0);
}

TEST_F(ServiceBitmapTest, SetPixelIgnoresTheClipButNotTheBitmapEdges)
{
    sb.Clip = { 10, 10, 20, 20 };
    sb.SetPixel(0, 0, kRed);
    sb.SetPixel(-1, 0, kRed);
    sb.SetPixel(sb.Width(), 0, kRed);
    sb.SetPixel(0, sb.Height(), kRed);
    EXPECT_EQ(Count(kRedPixel), 1);
    EXPECT_EQ(Px(0, 0), kRedPixel);
}

TEST_F(ServiceBitmapTest, FramesAreOnePixelOutlines)
{
    sb.FrameBox(2, 3, kRed, 5, 6); // x 2..7, y 3..7
    EXPECT_EQ(Count(kRedPixel), 2 * 6 + 2 * 3);
    EXPECT_EQ(Px(2, 3), kRedPixel);
    EXPECT_EQ(Px(7, 7), kRedPixel);
    EXPECT_EQ(Px(4, 5), 0u);
    sb.FrameRect({ 20, 20, 30, 30 }, 0xFFFFFF);
    EXPECT_EQ(Count(0xFFFFFF), 4 * 9);
}

struct TPatternCase {
    const char* name;
    int pattern;
    int32_t x1, x2;
    TRect clip;
    const char* expected; // one character per pixel from x = 0: '#' set, '.' not
};

class PatternLineTest : public ServiceBitmapTest, public ::testing::WithParamInterface<TPatternCase> { };

TEST_P(PatternLineTest, SetsThePatternCells)
{
    const TPatternCase& c = GetParam();
    const int32_t n = int32_t(std::strlen(c.expected));
    if (!c.clip.IsEmpty())
        sb.Clip = c.clip;
    sb.PatternLineH(c.x1, c.x2, c.pattern, kRed, 4);
    std::string row;
    for (int32_t i = 0; i < n; ++i)
        row += Px(i, 4) == kRedPixel ? '#' : '.';
    EXPECT_EQ(row, c.expected);
    EXPECT_EQ(Count(kRedPixel), int(std::count(row.begin(), row.end(), '#')));

    // The vertical line is the same along a column, with the clip turned by a quarter.
    sb.Bitmap().Fill(0);
    sb.ResetClip();
    if (!c.clip.IsEmpty())
        sb.Clip = { c.clip.top, c.clip.left, c.clip.bottom, c.clip.right };
    sb.PatternLineV(4, c.x1, c.pattern, kRed, c.x2);
    std::string column;
    for (int32_t i = 0; i < n; ++i)
        column += Px(4, i) == kRedPixel ? '#' : '.';
    EXPECT_EQ(column, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Patterns, PatternLineTest,
    ::testing::Values(
        // Pattern 0 on a 5-pixel line sets the first, third and fifth pixels.
        TPatternCase { "p0_five", 0, 0, 4, {}, "#.#.#...." },
        TPatternCase { "p1", 1, 0, 8, {}, "#..#..#..." },
        TPatternCase { "p2", 2, 0, 11, {}, "#....#....#..." },
        TPatternCase { "p3", 3, 0, 15, {}, "#..#....#..#....." },
        TPatternCase { "p4", 4, 0, 15, {}, "##.##...##.##...." },
        // The clip hides the start but the pattern still counts from x1.
        TPatternCase { "clipped_start", 1, 0, 8, { 2, 0, 64, 48 }, "...#..#..." },
        // The end is cut to the clip's right edge.
        TPatternCase { "clipped_end", 0, 0, 20, { 0, 0, 5, 48 }, "#.#.#....." },
        TPatternCase { "right_of_clip", 0, 6, 12, { 0, 0, 5, 48 }, "..............." }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceBitmapTest, PixelWritesAndCanvasDrawingKeepTheirOrder)
{
    // Canvas drawing that is still pending must land before the pixel write over it.
    sb.Canvas().FillRect({ 0, 0, 10, 10 }, TColor(0x00FF00));
    sb.FillBounds(0, 0, kRed, 5, 5);
    sb.Canvas().FillRect({ 4, 4, 6, 6 }, TColor(0xFF0000));
    EXPECT_EQ(Px(0, 0), kRedPixel);
    EXPECT_EQ(Px(9, 9), 0x00FF00u);
    EXPECT_EQ(Px(4, 4), 0x0000FFu);
}

TEST_F(ServiceBitmapTest, RecorderNotesThePixelOperations)
{
    TRecordingCanvas rec;
    sb.SetRecorder(&rec);
    sb.FillBox(1, 2, kRed, 3, 4);
    sb.PatternLineH(0, 9, 2, 0x808080, 7);
    ASSERT_EQ(rec.Lines().size(), 2u);
    EXPECT_EQ(rec.Lines()[0], "SB.Fill 1,2,5,5 #FF0000");
    EXPECT_EQ(rec.Lines()[1], "SB.PatternLineH 0,7,10,8 #808080 p2");
}

// A sample of the five patterns and the fills, kept as a picture for a person to look at.
TEST(ServiceBitmapSample, WritesThePatternSampleAsPng)
{
    test::TTempDir temp;
    TServiceBitmap b(200 - 32, 120 - 32);
    b.RecreateDib();
    b.FillBox(0, 0, 0xFFFFFF, b.Height(), b.Width());
    for (int p = 0; p < 5; ++p) {
        b.PatternLineH(10, 189, p, 0x000000, 10 + p * 10);
        b.PatternLineV(10 + p * 10, 70, p, 0xFF0000, 110);
    }
    b.Clip = { 100, 60, 180, 110 };
    b.FillBox(90, 50, 0x00C0FF, 40, 40);
    b.FrameBox(120, 70, 0x0000FF, 30, 50);
    const auto file = temp / "patterns.png";
    ASSERT_TRUE(b.Bitmap().WritePng(file));
    auto back = TBitmap::ReadPng(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Pixel(10, 10) & 0xFFFFFF, 0u);
    EXPECT_EQ(back->Pixel(11, 10) & 0xFFFFFF, 0xFFFFFFu);
    test::KeepForLooking(file, "service-bitmap-patterns.png");
}

} // namespace
} // namespace vel
