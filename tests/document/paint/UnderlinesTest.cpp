/*
 * Checks how underlined runs become marks on a page. JoinUnderlineSegments merges neighbouring
 * runs that look alike, UnderlinePieces turns a run into bars and waves, and PaintUnderlines sends
 * those to a PDF sink or a canvas; StrikeBars does the strikethrough separately. Most expected
 * numbers rest on the sample run's baseline of 200 and ascent of 100, so a percentage of the
 * ascent reads directly as pixels.
 */
#include "document/paint/decorations/Underlines.h"
#include "document/paint/pdf/PdfSink.h"
#include "platform/graphics/RecordingCanvas.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace vel {
namespace {

// Ascent 100 and descent 25 give a height of 125, which the shadow and engrave offsets are taken
// from. The format slots are zeroed first, so a test sets just what it is about. Changing these
// numbers shifts nearly all expected rectangles below.
TUnderlineSegment Seg(int32_t first, int32_t end, int32_t style, int32_t left, int32_t right)
{
    TUnderlineSegment s;
    s.First = first;
    s.End = end;
    s.Left = left;
    s.Right = right;
    s.Baseline = 200;
    s.Ascent = 100;
    s.Descent = 25;
    std::fill(std::begin(s.Format.Slot), std::end(s.Format.Slot), 0);
    s.Format[csUnderline] = style;
    s.Format[csUnderlineColor] = kAutoColor;
    s.TextColor = 0x112233;
    return s;
}

// Without alignment the patterns aren't tied to a common origin; the patterned runs that use this
// context start at x 0.
TUnderlineContext Plain()
{
    TUnderlineContext c;
    c.AlignPatterns = false;
    return c;
}

struct JoinCase {
    const char* name;
    // Applied to the second run alone, just before joining.
    void (*change)(TUnderlineSegment& second);
    size_t joined;
};

class UnderlineJoin : public ::testing::TestWithParam<JoinCase> { };

TEST_P(UnderlineJoin, JoinsOnlyContinuationsWithTheSameLook)
{
    TUnderlineSegment a = Seg(0, 3, ulSingle, 10, 40);
    // The second run stays plain, so each case carries a difference in weight besides its own
    // change; that difference by itself must not prevent a join.
    a.Format[csBold] = 1;
    TUnderlineSegment b = Seg(3, 6, ulSingle, 40, 70);
    GetParam().change(b);
    auto out = JoinUnderlineSegments({ a, b });
    ASSERT_EQ(out.size(), GetParam().joined);
    if (out.size() == 1) {
        EXPECT_EQ(out[0].Left, 10);
        EXPECT_EQ(out[0].Right, 70);
        EXPECT_EQ(out[0].End, 6);
    }
}

// GapBetween moves the first character from 3 to 4 and leaves the pixels touching at 40, so it is
// the character positions that must be continuous. Subscript splits the line while superscript
// doesn't.
INSTANTIATE_TEST_SUITE_P(Cases, UnderlineJoin,
    ::testing::Values(JoinCase { "OnlyBoldDiffers", [](TUnderlineSegment&) {}, 1 },
        JoinCase { "OtherTextColour", [](TUnderlineSegment& s) { s.TextColor = 0xFF; }, 2 },
        JoinCase {
            "OtherUnderlineColour", [](TUnderlineSegment& s) { s.Format[csUnderlineColor] = 0xFF; }, 2 },
        JoinCase { "OtherStyle", [](TUnderlineSegment& s) { s.Format[csUnderline] = ulDouble; }, 2 },
        JoinCase { "Subscript", [](TUnderlineSegment& s) { s.Format[csVertPos] = 2; }, 2 },
        JoinCase { "SuperscriptStillJoins", [](TUnderlineSegment& s) { s.Format[csVertPos] = 1; }, 1 },
        JoinCase { "RaisedDifferently", [](TUnderlineSegment& s) { s.Format[csVertOffset] = 4; }, 2 },
        JoinCase { "GapBetween", [](TUnderlineSegment& s) { s.First = 4; }, 2 }),
    [](const auto& info) { return std::string(info.param.name); });

// Offsets of -2 and -6 differ and still join, unlike the 0 and 4 of RaisedDifferently. The second
// run has the greater ascent, 140 against 100, so the joined line takes its baseline of 210. Bold
// survives because both runs have it.
TEST(UnderlineJoinRules, LoweredRunsJoinAndTheTallestPartGivesTheBaseline)
{
    TUnderlineSegment a = Seg(0, 3, ulSingle, 10, 40);
    a.Format[csVertOffset] = -2;
    a.Format[csBold] = 1;
    TUnderlineSegment b = Seg(3, 6, ulSingle, 40, 70);
    b.Format[csVertOffset] = -6;
    b.Format[csBold] = 1;
    b.Ascent = 140;
    b.Baseline = 210;
    auto out = JoinUnderlineSegments({ a, b });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].Baseline, 210);
    EXPECT_EQ(out[0].Ascent, 140);
    EXPECT_EQ(out[0].Format[csBold], 1);
    // The joined bold-and-plain line is drawn as plain: 7 % thick, not 11 %.
    a.Format[csVertOffset] = 0;
    TUnderlineSegment c = Seg(3, 6, ulSingle, 40, 70);
    auto plain = JoinUnderlineSegments({ a, c });
    ASSERT_EQ(plain.size(), 1u);
    auto pieces = UnderlinePieces(plain[0], Plain());
    ASSERT_EQ(pieces.size(), 1u);
    // The top is 12 % of the ascent below the baseline, 200 + 12 = 212, and 7 % thickness ends it
    // at 219; a bold line would reach 223.
    EXPECT_EQ(pieces[0].Rect, (TRect { 10, 212, 70, 219 }));
}

struct GeometryCase {
    const char* name;
    int32_t style;
    bool bold;
    std::vector<TDecoPiece> expected;
};

class UnderlineGeometry : public ::testing::TestWithParam<GeometryCase> { };

// The whole list is compared, so the order of the pieces counts as well as their sizes.
TEST_P(UnderlineGeometry, FollowsTheStyleProportionsOfTheAscent)
{
    // Ascent 100, baseline 200, from x 0 to 40, text colour 0x112233.
    TUnderlineSegment s = Seg(0, 4, GetParam().style, 0, 40);
    s.Format[csBold] = GetParam().bold ? 1 : 0;
    EXPECT_EQ(UnderlinePieces(s, Plain()), GetParam().expected);
}

// Must equal the text colour set in Seg, because an automatic underline colour takes the colour of
// the text.
constexpr TColor kC = 0x112233;
TDecoPiece Bar(int32_t l, int32_t t, int32_t r, int32_t b)
{
    return { false, { l, t, r, b }, 0, 0, 0, kC };
}
// The height is two amplitudes plus the stroke: amplitude 6 and stroke 3 from 212 give 15 pixels,
// down to 227. The width is fixed to the 40 pixels of the test run.
TDecoPiece WavePiece(int32_t top, int32_t amplitude, int32_t period, int32_t stroke)
{
    return { true, { 0, top, 40, top + 2 * amplitude + stroke }, amplitude, period, stroke, kC };
}

// Dots are 4 wide with gaps of 4, so five fit into 40 pixels. At this ascent a dash is at least as
// long as the run, which is why Dash and DotDash give one unbroken bar. The two waves of
// DoubleWave are 2 x 4 + 3 = 11 high and 10 apart, so their rectangles share one row.
INSTANTIATE_TEST_SUITE_P(Styles, UnderlineGeometry,
    ::testing::Values(GeometryCase { "Single", ulSingle, false, { Bar(0, 212, 40, 219) } },
        GeometryCase { "SingleBold", ulSingle, true, { Bar(0, 212, 40, 223) } },
        GeometryCase { "Double", ulDouble, false, { Bar(0, 207, 40, 210), Bar(0, 223, 40, 226) } },
        GeometryCase { "DoubleBold", ulDouble, true, { Bar(0, 207, 40, 212), Bar(0, 223, 40, 228) } },
        GeometryCase { "Thick", ulThick, false, { Bar(0, 207, 40, 219) } },
        GeometryCase { "Dotted", ulDotted, false,
            { Bar(0, 212, 4, 219), Bar(8, 212, 12, 219), Bar(16, 212, 20, 219), Bar(24, 212, 28, 219),
                Bar(32, 212, 36, 219) } },
        GeometryCase { "HeavyDotted", ulHeavyDotted, false,
            { Bar(0, 208, 4, 219), Bar(8, 208, 12, 219), Bar(16, 208, 20, 219), Bar(24, 208, 28, 219),
                Bar(32, 208, 36, 219) } },
        GeometryCase { "Dash", ulDash, false, { Bar(0, 212, 40, 219) } },
        GeometryCase { "DotDash", ulDotDash, false, { Bar(0, 212, 40, 219) } },
        GeometryCase { "Wave", ulWave, false, { WavePiece(212, 6, 18, 3) } },
        GeometryCase { "HeavyWaveBold", ulHeavyWave, true, { WavePiece(212, 6, 18, 6) } },
        GeometryCase {
            "DoubleWave", ulDoubleWave, false, { WavePiece(210, 4, 20, 3), WavePiece(220, 4, 20, 3) } },
        GeometryCase { "Hidden", ulHidden, false, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnderlinePatterns, DashesAndDotsKeepTheirPhaseAcrossRunsAndAreSizedByAscent)
{
    TUnderlineContext c;
    c.PatternOrigin = 0;
    c.AlignPatterns = true;
    // Small ascent: the dash minimum of 7 and gap minimum of 2 apply.
    TUnderlineSegment s = Seg(0, 4, ulDash, 13, 40);
    s.Ascent = 10;
    auto pieces = UnderlinePieces(s, c);
    ASSERT_FALSE(pieces.empty());
    // Period 9 from x 0: dashes at 9-16, 18-25, 27-34, 36-43 -> the run from 13 starts mid-dash.
    EXPECT_EQ(pieces[0].Rect.left, 13);
    // The dash from 9 to 16 is cut at the run's left edge and keeps its own end. If the pattern
    // restarted with the run, this would be 20.
    EXPECT_EQ(pieces[0].Rect.right, 16);
    EXPECT_EQ(pieces[1].Rect.left, 18);
    // Dot-dot-dash: dash 60 %, then gap, dot, gap, dot, gap of 12 % each.
    TUnderlineSegment d = Seg(0, 4, ulDotDotDash, 0, 200);
    auto dd = UnderlinePieces(d, Plain());
    ASSERT_GE(dd.size(), 3u);
    EXPECT_EQ(dd[0].Rect.right - dd[0].Rect.left, 60);
    EXPECT_EQ(dd[1].Rect.left, 72);
    EXPECT_EQ(dd[1].Rect.right, 84);
    EXPECT_EQ(dd[2].Rect.left, 96);
    // One period is the dash of 60 and five parts of 12: 60 + 5 x 12 = 120.
    EXPECT_EQ(dd[3].Rect.left, 120); // the next dash
}

// Characters 0-2 are "ab,", 3 is the space, 4 is "c", 5 the tab and 6 "d". With 10 pixels to a
// character, each word's edges are ten times its first and end positions.
TEST(UnderlineWordsOnly, SkipsSpacesAndTabsButUnderlinesPunctuation)
{
    std::u16string text = u"ab, c\td";
    TUnderlineContext c = Plain();
    c.Text = text;
    c.CharX = [](int32_t n) { return 10 * n; };
    TUnderlineSegment s = Seg(0, 7, ulWords, 0, 70);
    auto pieces = UnderlinePieces(s, c);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].Rect.left, 0);
    EXPECT_EQ(pieces[0].Rect.right, 30); // "ab,"
    EXPECT_EQ(pieces[1].Rect.left, 40);
    EXPECT_EQ(pieces[1].Rect.right, 50); // "c"
    EXPECT_EQ(pieces[2].Rect.left, 60);
}

TEST(UnderlineEffects, ShadowAndEmbossDrawAGreyCopyAndTheColourComesFromTheFormat)
{
    TUnderlineSegment s = Seg(0, 4, ulSingle, 0, 40);
    s.Format[csShadow] = 1;
    s.Format[csUnderlineColor] = 0x0000FF;
    auto shadow = UnderlinePieces(s, Plain());
    ASSERT_EQ(shadow.size(), 2u);
    // Shadow offset max(1, 4 % of 125) = 5; the baseline drops by it too.
    EXPECT_EQ(shadow[0].Colour, 0xC0C0C0u);
    // The line itself drops from 212 to 217, and the grey copy lies 5 further right and down, at
    // 5, 222. The copy comes first in the list, so the coloured line is painted over it.
    EXPECT_EQ(shadow[0].Rect, (TRect { 5, 222, 45, 229 }));
    EXPECT_EQ(shadow[1].Colour, 0x0000FFu);
    EXPECT_EQ(shadow[1].Rect, (TRect { 0, 217, 40, 224 }));

    s.Format[csShadow] = 0;
    s.Format[csEngrave] = 1;
    auto engrave = UnderlinePieces(s, Plain());
    ASSERT_EQ(engrave.size(), 2u);
    EXPECT_EQ(engrave[0].Colour, 0x808080u);
    // 2 % of 125 is 2.5, rounded up to 3. Here the grey copy lies up and to the left of the line.
    EXPECT_EQ(engrave[1].Rect.left - engrave[0].Rect.left, 3); // 2 % of 125, down-right
    EXPECT_EQ(engrave[1].Rect.top - engrave[0].Rect.top, 3);
}

// The same two runs go to both outputs, each with just one target set. The PDF gets the wave as
// its measurements, while the canvas gets it as a polyline; the plain bar is the same filled
// rectangle, 40,212 to 80,219, in both.
TEST(UnderlineOutput, WavesGoToThePdfSinkAndToTheCanvasOtherwise)
{
    std::vector<TUnderlineSegment> segs { Seg(0, 2, ulWave, 0, 40), Seg(2, 4, ulSingle, 40, 80) };
    TRecordingPdfSink pdf;
    TPaintOutput toPdf;
    toPdf.Pdf = &pdf;
    toPdf.Device = true;
    PaintUnderlines(toPdf, segs, Plain());
    EXPECT_EQ(pdf.Text(), "wave 0-40 y 213 amp 6 period 18 stroke 3 #112233\nfill 40,212,80,219 #112233\n");

    TRecordingCanvas canvas;
    // State changes are left out of the record, so the count of two lines covers the drawing calls
    // alone.
    canvas.RecordState(false);
    TPaintOutput toCanvas;
    toCanvas.Canvas = &canvas;
    PaintUnderlines(toCanvas, segs, Plain());
    ASSERT_EQ(canvas.Lines().size(), 2u);
    EXPECT_EQ(canvas.Lines()[0].rfind("Polyline", 0), 0u) << canvas.Text();
    EXPECT_EQ(canvas.Lines()[1].rfind("FillRect 40,212,80,219", 0), 0u) << canvas.Text();
}

TEST(StrikeThrough, SingleAndDoubleBars)
{
    TCharFormat f {};
    std::fill(std::begin(f.Slot), std::end(f.Slot), 0);
    f[csStrike] = 1;
    // The bar starts 70 below the 100 passed in and is 7 thick: 170 to 177.
    EXPECT_EQ(StrikeBars(f, 0, 50, 100, 100), (std::vector<TRect> { { 0, 170, 50, 177 } }));
    f[csStrike] = 0;
    f[csDoubleStrike] = 1;
    // Two bars of the same thickness at 60 and 74 below, with a gap of 7 between 167 and 174.
    EXPECT_EQ(
        StrikeBars(f, 0, 50, 100, 100), (std::vector<TRect> { { 0, 160, 50, 167 }, { 0, 174, 50, 181 } }));
    f[csDoubleStrike] = 0;
    EXPECT_TRUE(StrikeBars(f, 0, 50, 100, 100).empty());
}

} // namespace
} // namespace vel
