/*
 * Draws on small pictures through TCairoCanvas and reads the result back to check fills, clipping,
 * pens, raster operations, transfers, text and direct pixel access. Most tests share a fixture
 * whose white bitmap lies beneath the canvas, so a drawing call is judged by counting or probing
 * pixels. The others set up their own targets: a recording canvas that lists calls and passes them
 * on, a PDF file whose bytes are searched, and a recording replayed onto a bitmap.
 */
#include "platform/graphics/CairoCanvas.h"
#include "platform/graphics/FixedMetricsFace.h"
#include "platform/graphics/RasterOps.h"
#include "platform/graphics/RecordingCanvas.h"

#include "platform/Files.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace vel {
namespace {

// The same red in two byte orders: drawing colours hold red in the lowest byte, pixels hold it in
// bits 16 to 23. Mixing them up turns red into blue.
constexpr TColor kCairoCanvasRed = 0x0000FF;
constexpr uint32_t kRedPx = 0xFF0000;
constexpr uint32_t kWhitePx = 0xFFFFFF;

class CairoCanvasTest : public ::testing::Test {
protected:
    CairoCanvasTest()
        : bmp(40, 30)
        , canvas(bmp)
    {
        bmp.Fill(kWhitePx);
    }
    // The top byte of an opaque pixel carries no colour, so it is masked off before comparing.
    uint32_t Px(int32_t x, int32_t y) { return bmp.Pixel(x, y) & 0xFFFFFF; }
    // Right and bottom edges are left out, as in the canvas's own rectangles, so { 2, 3, 7, 5 }
    // spans 5 by 2 pixels.
    int Count(uint32_t px, TRect area = { 0, 0, 40, 30 })
    {
        int n = 0;
        for (int32_t y = area.top; y < area.bottom; ++y)
            for (int32_t x = area.left; x < area.right; ++x)
                n += Px(x, y) == px;
        return n;
    }
    // Must stay declared before the canvas: members are constructed in this order and destroyed in
    // reverse, so the bitmap outlives the canvas that draws on it.
    TBitmap bmp;
    TCairoCanvas canvas;
};

TEST_F(CairoCanvasTest, FillRectCoversExactlyItsPixels)
{
    canvas.FillRect({ 2, 3, 7, 5 }, kCairoCanvasRed);
    EXPECT_EQ(Count(kRedPx), 10);
    // The same count inside the rectangle as in the whole picture means nothing was painted
    // outside it.
    EXPECT_EQ(Count(kRedPx, { 2, 3, 7, 5 }), 10);
}

TEST_F(CairoCanvasTest, ClipRegionTransformAndSavedStates)
{
    const int level = canvas.Save();
    TRegion clip;
    clip.UnionRect({ 0, 0, 5, 5 });
    clip.UnionRect({ 10, 10, 15, 15 });
    canvas.SetClipRegion(clip);
    canvas.SetTransform(TMatrix::Translation(1, 1));
    canvas.FillRect({ -10, -10, 100, 100 }, kCairoCanvasRed);
    // The fill reaches past every edge of the bitmap, so the red count is the area of the clip:
    // two squares of 25 pixels.
    EXPECT_EQ(Count(kRedPx), 50);
    // A clip rectangle given in logical units passes through the transform.
    canvas.IntersectClipRect({ 0, 0, 3, 3 }); // device 1..4
    TRegion now;
    EXPECT_TRUE(canvas.GetClipRegion(now));
    // Shifted by (1, 1), the rectangle lies wholly inside the first square, so the second square
    // drops out of the clip.
    EXPECT_EQ(now, TRegion(TRect { 1, 1, 4, 4 }));
    EXPECT_TRUE(canvas.Restore(level));
    // With no clip set the call returns false; it does not report an empty region.
    EXPECT_FALSE(canvas.GetClipRegion(now));
    EXPECT_TRUE(canvas.Transform().IsIdentity());
    EXPECT_FALSE(canvas.Restore(level)); // already gone
}

TEST_F(CairoCanvasTest, OnePixelLinesLeaveOutTheirEndPixel)
{
    canvas.SelectPen(TPen::Solid(kCairoCanvasRed));
    canvas.MoveTo({ 2, 2 });
    canvas.LineTo({ 12, 2 });
    EXPECT_EQ(Count(kRedPx), 10);
    EXPECT_EQ(Px(2, 2), kRedPx);
    EXPECT_EQ(Px(11, 2), kRedPx);
    EXPECT_EQ(Px(12, 2), kWhitePx);
    EXPECT_EQ(canvas.CurrentPosition(), (TPoint { 12, 2 }));
    // The second line starts on the pixel the first one left out, so joined lines paint their
    // shared corner once.
    canvas.LineTo({ 12, 10 });
    EXPECT_EQ(Px(12, 2), kRedPx);
    EXPECT_EQ(Px(12, 10), kWhitePx);
}

TEST_F(CairoCanvasTest, RectangleOutlinesWithThePenAndFillsWithTheBrush)
{
    canvas.SelectPen(TPen::Solid(kCairoCanvasRed));
    canvas.SelectBrush(TBrush::Solid(0x00FF00));
    canvas.Rectangle({ 0, 0, 10, 8 });
    EXPECT_EQ(Px(0, 0), kRedPx);
    EXPECT_EQ(Px(9, 7), kRedPx);
    EXPECT_EQ(Px(10, 8), kWhitePx);
    EXPECT_EQ(Px(5, 4), 0x00FF00u);
    // Two full rows of 10 and, between them, two columns of the 6 remaining rows, so corners are
    // counted once.
    EXPECT_EQ(Count(kRedPx), 2 * 10 + 2 * 6);
}

TEST_F(CairoCanvasTest, InvertingTwiceRestoresAndXorPensUndoThemselves)
{
    canvas.FillRect({ 0, 0, 20, 20 }, kCairoCanvasRed);
    canvas.InvertRect({ 5, 5, 25, 25 });
    EXPECT_EQ(Px(6, 6), 0x00FFFFu);
    EXPECT_EQ(Px(22, 22), 0u);
    canvas.InvertRect({ 5, 5, 25, 25 });
    // All 20 by 20 pixels are red again, including those inside the inverted area.
    EXPECT_EQ(Count(kRedPx), 400);

    canvas.SetRop2(TRop2::XorPen);
    // XOR with white flips every colour bit: white becomes black on the first pass and white again
    // on the second.
    canvas.SelectPen(TPen::Solid(0xFFFFFF));
    canvas.MoveTo({ 0, 25 });
    canvas.LineTo({ 30, 25 });
    EXPECT_EQ(Px(3, 25), 0u);
    // LineTo left the position at (30, 25), so it must be set back to draw over the same pixels.
    canvas.MoveTo({ 0, 25 });
    canvas.LineTo({ 30, 25 });
    EXPECT_EQ(Px(3, 25), kWhitePx);
}

TEST_F(CairoCanvasTest, FocusRectangleDrawnTwiceVanishes)
{
    canvas.DrawFocusRect({ 2, 2, 12, 9 });
    // Guards the check below, which would also pass if nothing were ever drawn.
    EXPECT_GT(Count(0), 0);
    canvas.DrawFocusRect({ 2, 2, 12, 9 });
    EXPECT_EQ(Count(kWhitePx), 40 * 30);
}

TEST(RasterOpsTest, TruthTablesMatchTheNamedOperations)
{
    // Read bit by bit, the low bytes F0, CC and AA run through all eight combinations of pattern,
    // source and destination, from 1,1,1 at bit 7 to 0,0,0 at bit 0. One call therefore yields an
    // operation's whole truth table; a plain source copy gives CC.
    const uint32_t p = 0x00F0F0F0, s = 0x00CCCCCC, d = 0x00AAAAAA;
    // With the canonical operands the result's low byte is the operation index itself.
    for (TRop rop : { TRop::SrcCopy, TRop::SrcPaint, TRop::SrcAnd, TRop::SrcInvert, TRop::PatInvert,
             TRop::DstInvert, TRop::MergePaint, TRop::Blackness, TRop::Whiteness })
        EXPECT_EQ(ApplyRop3(RopIndex(rop), p, s, d) & 0xFF, RopIndex(rop)) << std::hex << uint32_t(rop);
    EXPECT_EQ(ApplyRop2(uint8_t(TRop2::CopyPen), 0x123456, 0xFF654321), 0xFF123456u); // top byte kept
    EXPECT_EQ(ApplyRop2(uint8_t(TRop2::Not), 0, 0x00FF00FF), 0x0000FF00u);
    EXPECT_EQ(ApplyRop2(uint8_t(TRop2::XorPen), 0x0F0F0F, 0xFFFFFF), 0xF0F0F0u);
}

TEST_F(CairoCanvasTest, BlockTransfersCombineSourceAndDestination)
{
    TBitmap src(4, 4);
    src.Fill(0x00FF00);
    canvas.FillRect({ 0, 0, 40, 30 }, kCairoCanvasRed);
    canvas.DrawBitmap(src, { 0, 0, 4, 4 }, { 0, 0, 8, 8 }, TRop::SrcInvert); // stretched x2
    // Green XOR red is yellow, and a second transfer takes the green out again.
    EXPECT_EQ(Px(7, 7), 0xFFFF00u);
    EXPECT_EQ(Px(8, 8), kRedPx);
    canvas.DrawBitmap(src, { 0, 0, 4, 4 }, { 0, 0, 8, 8 }, TRop::SrcInvert);
    EXPECT_EQ(Px(7, 7), kRedPx);
    canvas.DrawBitmap(src, { 0, 0, 4, 4 }, { 10, 10, 14, 14 });
    EXPECT_EQ(Px(10, 10), 0x00FF00u);
    // CopyTo hands the picture to another canvas as a copy.
    TBitmap other(20, 20);
    TCairoCanvas otherCanvas(other);
    canvas.CopyTo(otherCanvas, { 10, 10, 14, 14 }, { 0, 0 });
    EXPECT_EQ(other.Pixel(3, 3) & 0xFFFFFF, 0x00FF00u);
    // A new bitmap starts black, and the 4 by 4 copy ends at pixel (3, 3).
    EXPECT_EQ(other.Pixel(4, 4) & 0xFFFFFF, 0u);
}

TEST_F(CairoCanvasTest, PixelLockSeesEarlierDrawing)
{
    canvas.FillRect({ 0, 0, 1, 1 }, kCairoCanvasRed);
    {
        // The inner scope ends the lock before the canvas draws again. Cairo has to finish pending
        // drawing before its pixels are touched directly, and be told afterwards which ones
        // changed, hence MarkChanged.
        TPixelLock lock(canvas);
        ASSERT_TRUE(lock.Locked());
        EXPECT_EQ(lock.Buffer().Row(0)[0] & 0xFFFFFF, kRedPx);
        // A pixel value, not a drawing colour, so this is blue.
        lock.Buffer().Row(0)[1] = 0x0000FF;
        lock.MarkChanged({ 1, 0, 2, 1 });
    }
    canvas.FillRect({ 2, 0, 3, 1 }, kCairoCanvasRed);
    EXPECT_EQ(Px(1, 0), 0x0000FFu);
    EXPECT_EQ(Px(2, 0), kRedPx);
}

// Advances are in thousandths of the em, and characters not listed get 500. At 20 pixels that
// makes 'i' 200 * 20 / 1000 = 4, 'W' 18 and 'a' 10.
TFontDesc FixedFont(double em = 10)
{
    TFixedMetricsFaceDescription desc;
    desc.advances[U'i'] = 200;
    desc.advances[U'W'] = 900;
    TFontDesc f;
    f.face = MakeFixedMetricsFace(desc);
    f.emPixels = em;
    return f;
}

TEST_F(CairoCanvasTest, TextIsPlacedAtTheGivenAdvances)
{
    canvas.SelectFont(FixedFont(20)); // ascent 16, descent 4; default advance 10 px
    canvas.SetTextColor(kCairoCanvasRed);
    canvas.SetBkMode(TBkMode::Transparent);
    const TCanvasTextMetrics m = canvas.TextMetrics();
    EXPECT_EQ(m.ascent, 16);
    EXPECT_EQ(m.descent, 4);
    std::vector<int32_t> adv;
    canvas.MeasureText(u"aiW", adv);
    EXPECT_EQ(adv, (std::vector<int32_t> { 10, 4, 18 }));

    // Each glyph of the test face is a box over the middle of its advance: with advances of 15 the
    // second box starts 15 pixels after the first.
    const int32_t widths[] = { 15, 15 };
    canvas.TextOut(0, 0, u"aa", widths);
    EXPECT_EQ(Px(5, 12), kRedPx);
    EXPECT_EQ(Px(20, 12), kRedPx);
    EXPECT_EQ(Px(13, 12), kWhitePx); // between the boxes
    EXPECT_EQ(Px(5, 17), kWhitePx); // below the baseline
}

TEST_F(CairoCanvasTest, OpaqueTextFillsItsCellAndUpdateCpAdvances)
{
    canvas.SelectFont(FixedFont(10)); // ascent 8, descent 2, advance 5
    canvas.SetBkMode(TBkMode::Opaque);
    canvas.SetBkColor(0x00FF00);
    canvas.SetTextAlign(txaUpdateCP | txaBaseline);
    canvas.MoveTo({ 3, 20 });
    // With txaUpdateCP the text starts at the current position, not at the coordinates given here,
    // and moves it on by two advances of 5, from 3 to 13. The baseline is at 20, so the cell
    // covers rows 12 to 21.
    canvas.TextOut(0, 0, u"ab");
    EXPECT_EQ(canvas.CurrentPosition(), (TPoint { 13, 20 }));
    EXPECT_EQ(Px(3, 12), 0x00FF00u); // top of the cell: the background colour
    EXPECT_EQ(Px(12, 21), 0x00FF00u);
    EXPECT_EQ(Px(13, 21), kWhitePx);
}

TEST(RecordingCanvasTest, ListsCallsAndForwardsThem)
{
    TBitmap bmp(10, 10);
    TCairoCanvas target(bmp);
    TRecordingCanvas rec(10, 10, 96, &target);
    rec.SelectPen(TPen::Solid(kCairoCanvasRed));
    rec.FillRect({ 1, 2, 3, 4 }, kCairoCanvasRed);
    // From here state changes are left out of the list but still take effect: SetTextColor is
    // missing from the text below, yet TextColor returns the new colour.
    rec.RecordState(false);
    rec.SetTextColor(0x00FF00);
    rec.MoveTo({ 0, 5 });
    rec.LineTo({ 9, 5 });
    rec.TextOut(1, 2, u"Hé", std::vector<int32_t> { 7, 8 }, etoClipped, nullptr);
    EXPECT_EQ(rec.Text(),
        "SelectPen solid 1 #FF0000\n"
        "FillRect 1,2,3,4 #FF0000\n"
        "MoveTo 0,5\n"
        "LineTo 9,5\n"
        "TextOut 1,2 \"Hé\" adv 7,8 clipped\n");
    EXPECT_EQ(rec.TextColor(), 0x00FF00u);
    EXPECT_EQ(bmp.Pixel(1, 2) & 0xFFFFFF, kRedPx);
    // The line is red only if the pen selected on the recorder also reached the target.
    EXPECT_EQ(bmp.Pixel(4, 5) & 0xFFFFFF, kRedPx);
    TPixelBuffer buf;
    EXPECT_TRUE(rec.LockPixels(buf));
    rec.UnlockPixels({});
    TRecordingCanvas alone;
    // Without a target there are no pixels to lock.
    EXPECT_FALSE(alone.LockPixels(buf));
}

TEST(PdfCanvasTest, WritesAPdfWithTheEmbeddedFont)
{
    test::TTempDir temp;
    const auto file = temp / "out.pdf";
    // The test needs this font installed at exactly this path.
    auto face = LoadFontFace("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 0);
    ASSERT_TRUE(face);
    {
        auto pdf = TCairoCanvas::CreatePdf(file, 816, 1056, 96); // a letter page at 96 dpi
        ASSERT_TRUE(pdf);
        TFontDesc f;
        f.face = face;
        f.emPixels = 16;
        pdf->SelectFont(f);
        pdf->SetBkMode(TBkMode::Transparent);
        pdf->TextOut(96, 96, u"Hello PDF");
        pdf->FillRect({ 96, 200, 400, 210 }, kCairoCanvasRed);
        pdf->NewPage();
        pdf->TextOut(96, 96, u"Second");
        EXPECT_TRUE(pdf->Finish());
    }
    // Read only after the canvas has been finished and destroyed, so that the file is complete.
    const std::string bytes = ReadFileBytes(file);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    EXPECT_NE(bytes.find("LiberationSans"), std::string::npos);
    EXPECT_NE(bytes.find("/Count 2"), std::string::npos);
    // PDF sizes are in points, 72 to the inch: 816 / 96 * 72 = 612 and 1056 / 96 * 72 = 792.
    EXPECT_NE(bytes.find("/MediaBox [ 0 0 612 792 ]"), std::string::npos);
}

TEST(RecordingSurfaceTest, ReplaysOntoABitmap)
{
    auto rec = TCairoCanvas::CreateRecording(20, 20);
    rec->FillRect({ 0, 0, 10, 10 }, kCairoCanvasRed);
    TBitmap bmp(20, 20);
    // The recording holds drawing commands, not pixels; they reach the bitmap here.
    rec->ReplayTo(bmp);
    EXPECT_EQ(bmp.Pixel(5, 5) & 0xFFFFFF, kRedPx);
    EXPECT_EQ(bmp.Pixel(15, 15) & 0xFFFFFF, 0u);
}

} // namespace
} // namespace vel
