/*
 * Checks the pure calculations behind line decorations: tab leaders, break labels, the bars of
 * mark figures, and the spelling wave written into a pixel buffer. The first three compare
 * returned values with hand-worked numbers and need no document. The wave tests share a small
 * white bitmap and read it back column by column as text.
 */
#include "document/paint/decorations/LineMarks.h"
#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(TabLeader, DotsEndAtTheTabsEndAndUnderscoresOverfill)
{
    // A right tab of 100 pixels filled with 7-pixel dots: 14 dots from x 2, the last ending at 100.
    TLeaderLayout dots = LayoutLeader(1, 100, 7, false);
    // 100 / 7 gives 14 dots and leaves 2 pixels. The rest goes in front, so 2 + 14 x 7 = 100; the
    // centred kind halves it to 1.
    EXPECT_EQ(dots.Count, 14);
    EXPECT_EQ(dots.FirstOffset + dots.Count * 7, 100);
    TLeaderLayout centred = LayoutLeader(2, 100, 7, true);
    EXPECT_EQ(centred.FirstOffset, 1);
    TLeaderLayout underscores = LayoutLeader(3, 100, 7, false);
    EXPECT_EQ(underscores.FirstOffset, 0);
    EXPECT_EQ(underscores.Count, 16); // 14 x 1.2, at least one more
    // Two underscores fit into 20 pixels and 2 x 1.2 is still 2 after truncation, so the rule of
    // at least one more gives 3.
    EXPECT_EQ(LayoutLeader(3, 20, 7, false).Count, 3);
    EXPECT_EQ(LayoutLeader(0, 100, 7, false).Count, 0);
    EXPECT_EQ(LeaderChar(1), u'.');
    EXPECT_EQ(LeaderChar(3), u'_');
}

TEST(BreakLabels, TextByBreakCharacterAndSectionKind)
{
    EXPECT_EQ(BreakLabelText(8, 0), u"Page Break");
    EXPECT_EQ(BreakLabelText(6, 0), u"Column Break");
    EXPECT_EQ(BreakLabelText(3, 0), u"Section Break (Continuous)");
    EXPECT_EQ(BreakLabelText(3, 1), u"Section Break (Next Page)");
    EXPECT_EQ(BreakLabelText(3, 2), u"Section Break (Even Page)");
    EXPECT_EQ(BreakLabelText(3, 3), u"Section Break (Odd Page)");
}

TEST(MarkFigures, LineBreakArrowBarsAndBracketsMirror)
{
    auto arrow = LineBreakMarkBars(10, 20, 2);
    ASSERT_EQ(arrow.size(), 4u);
    EXPECT_EQ(arrow[0], (TRect { 10, 28, 28, 30 })); // 9u wide at y + 4u
    // The stem ends at y 28, exactly where the horizontal bar begins, so the two bars meet without
    // overlapping.
    EXPECT_EQ(arrow[3], (TRect { 28, 20, 30, 28 })); // the stem at x + 9u
    auto open = MarkBracketBars(50, 0, 20, true, false, 1, 1);
    auto close = MarkBracketBars(50, 0, 20, false, false, 1, 1);
    ASSERT_EQ(open.size(), close.size());
    EXPECT_EQ(open[0], (TRect { 50, 0, 51, 20 }));
    // The closing bracket mirrors the opening one about x = 50: one covers 50 to 51, the other 49
    // to 50.
    EXPECT_EQ(close[0], (TRect { 49, 0, 50, 20 }));
    EXPECT_EQ(open[1].right - open[1].left, 5);
    EXPECT_EQ(MarkBracketBars(50, 0, 20, true, true, 1, 1)[1].right, 58); // index entry: 8 units
}

class SpellingWave : public ::testing::Test {
protected:
    TBitmap bitmap { 40, 20 };
    TPixelBuffer px;
    void SetUp() override
    {
        bitmap.Fill(0xFFFFFF);
        // The buffer points into the bitmap's own memory, so what the wave writes shows up in
        // Pixel(). Stride() is in bytes, and dividing by 4 turns it into 32-bit pixels.
        px = { bitmap.Row(0), bitmap.Width(), bitmap.Height(), bitmap.Stride() / 4 };
    }
    // Gives one character per row from the top, so an index in the string is a y coordinate: '.'
    // is untouched white, 'R' is full red, 'b' is anything between or other.
    std::string Column(int32_t x)
    {
        std::string s;
        for (int32_t y = 0; y < 20; ++y) {
            uint32_t p = bitmap.Pixel(x, y) & 0xFFFFFF;
            s += p == 0xFFFFFF ? '.' : p == 0xFF0000 ? 'R' : 'b';
        }
        return s;
    }
};

TEST_F(SpellingWave, ColumnsFollowTheTriangleWithBlendedEdges)
{
    TSpellingWave w;
    w.Left = 0;
    w.Right = 12;
    w.Baseline = 8;
    w.Period = 8;
    w.Mark = 0x0000FF; // red
    w.AntiAliasLevel = 4; // factor 2
    TRect written = WriteSpellingWave(px, { 0, 0, 40, 20 }, w);
    EXPECT_FALSE(written.IsEmpty());
    // l = 0: offset 0, column top at 8 + 2 - 1 = 9: blended 9, red 10, blended 11.
    EXPECT_EQ(Column(0), ".........bRb........");
    // l = 2: v = |2 - 2| - 2 = -2 -> two pixels higher.
    EXPECT_EQ(Column(2), ".......bRb..........");
    // l = 6 (second half): offset -v = 2 -> two pixels lower.
    EXPECT_EQ(Column(6), "...........bRb......");
    // Right is exclusive: the wave covers columns 0 to 11.
    EXPECT_EQ(Column(12), "....................");
    // Red stays at 255 while green and blue become 255 - 127 = 128, which is 0x80.
    EXPECT_EQ(bitmap.Pixel(0, 9) & 0xFFFFFF, 0xFF8080u); // 255 - (255 - 0) / 2
}

TEST_F(SpellingWave, ClampsToTheClipAndDrawsNoEdgesWithoutAntiAliasing)
{
    TSpellingWave w;
    w.Left = 0;
    w.Right = 40;
    w.Baseline = 8;
    w.AntiAliasLevel = 0;
    TRect written = WriteSpellingWave(px, { 5, 0, 20, 20 }, w);
    EXPECT_EQ(written.left, 5);
    EXPECT_EQ(written.right, 19); // one unit short of the clip's right edge
    EXPECT_EQ(Column(10).find('b'), std::string::npos);
    // The wave now starts on the clip's right edge, so no column is left and the written rectangle
    // is empty.
    w.Left = 30;
    EXPECT_TRUE(WriteSpellingWave(px, { 0, 0, 30, 20 }, w).IsEmpty());
}

} // namespace
} // namespace vel
