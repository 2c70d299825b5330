/*
 * Checks what is drawn for single lines of text: runs, underlines, tab leaders, shading, spelling
 * waves, line numbers and selection. Some tests paint a whole page and pick calls out by their
 * prefix, which gives positions including the 40-pixel margin. Others hand one laid-out line to
 * PaintLine at a chosen origin, and set the clip or update region themselves where the result
 * depends on it. The spelling test draws on a real bitmap, because the wave is judged by its
 * pixels. View flags are shared settings, so tests that switch them put them back.
 */
#include "PaintFixture.h"

#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/model/ParContent.h"
#include "document/model/TabStops.h"
#include "document/paint/decorations/PaintOutput.h"
#include "document/paint/lines/LinePainter.h"
#include "document/paint/pages/BoxPainter.h"
#include "document/paint/view/PaintState.h"
#include "document/text/SpellState.h"
#include "platform/graphics/CairoCanvas.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <memory>

namespace vel {
namespace {

using test::PaintTest;

class PaintLineTest : public PaintTest { };

TEST_F(PaintLineTest, TextRunsAreDrawnAtTheirLaidOutPositions)
{
    TPar& par = build->Open(u"Hello big world");
    build->End(par);
    Layout();
    auto text = With(PaintPage(), "TextOut");
    ASSERT_FALSE(text.empty());
    // One run for the whole line: 8-pixel letters, 4-pixel spaces and "i", from the left margin (40 px).
    EXPECT_EQ(text[0].rfind("TextOut 40,", 0), 0u) << text[0];
    EXPECT_NE(text[0].find("\"Hello big world\" adv 8,8,8,8,8,4,8,4,8,4,8,8,8,8,8"), std::string::npos)
        << text[0];
}

TEST_F(PaintLineTest, AdjacentRunsDifferingOnlyInBoldShareOneUnderline)
{
    TPar& par = build->Open(u"");
    // Underline stays on across all three runs. Bold ends before "plain", and the colour changes
    // before "red", so only the second change should break the underline.
    par.AppendCode(uint8_t(csUnderline), 1);
    build->Run(par, csBold, 1, u"bold", 0);
    par.AppendText(u"plain");
    par.AppendCode(uint8_t(csColor), 0x0000FF);
    par.AppendText(u"red");
    par.AppendCode(uint8_t(csUnderline), 0);
    build->End(par);
    Layout();
    // "bold" is 32 pixels wide and "plain" 36, so the first underline runs from 40 to 40 + 68 =
    // 108, where the red one takes over.
    auto fills = With(PaintPage(), "FillRect");
    // The first fill is the page; then one underline for "boldplain" and one for "red".
    ASSERT_EQ(fills.size(), 3u) << testing::PrintToString(fills);
    EXPECT_NE(fills[1].find("FillRect 40,"), std::string::npos);
    EXPECT_NE(fills[1].find(",108,"), std::string::npos) << fills[1]; // "boldplain": 8 letters of 8, "i" of 4
    EXPECT_NE(fills[2].find("FillRect 108,"), std::string::npos) << fills[2];
    EXPECT_NE(fills[2].find("#FF0000"), std::string::npos) << fills[2];
}

TEST_F(PaintLineTest, OptionalHyphenIsInvisibleInsideALine)
{
    // The builder turns {-} into an optional hyphen. The word fits on the line, so no break makes
    // the hyphen visible.
    TPar& par = build->Open(u"co{-}operate");
    build->End(par);
    Layout();
    auto text = With(PaintPage(), "TextOut");
    ASSERT_FALSE(text.empty());
    for (const auto& t : text)
        EXPECT_EQ(t.find('-'), std::string::npos) << t;
}

TEST_F(PaintLineTest, SelectionOfOnlyTheParagraphMarkIsAtLeastTwoPixelsWide)
{
    TPar& par = build->Open(u"abc");
    build->End(par);
    Layout();
    doc->Selection = AcquireFragment();
    // "abc" takes positions 0 to 2, so the range from 3 to 4 covers just the paragraph mark.
    doc->Selection->SetRange(0, 3, 0, 4);
    TLine& line = *par.Lines.front();
    TRecordingCanvas canvas;
    // PaintLine is called directly here, so the clip is set by hand. The selection is gathered in
    // the Highlights region, which is examined instead of the recorded calls.
    DocPaintState(*doc).SurfaceClip = { 0, 0, 1000, 1000 };
    PaintLine(line, canvas, 0, 0, ppAllPasses);
    const TRegion& region = DocPaintState(*doc).Highlights[0];
    ASSERT_FALSE(region.IsEmpty());
    // A narrow or zero-width mark is widened to 2 pixels, so that selecting it alone still shows.
    // A wider one keeps its measured width.
    EXPECT_EQ(region.Bounds().Width(), std::max(2, LineCharPixelX(line, 4) - LineCharPixelX(line, 3)));
    EXPECT_EQ(region.Bounds().left, LineCharPixelX(line, 3));
    EXPECT_EQ(region.Bounds().Height(), LinePixelHeight(line));
}

TEST_F(PaintLineTest, DotLeaderOfARightTabEndsAtTheTabsEnd)
{
    TPar& par = build->Open(u"ab{tab}cd");
    build->End(par);
    TTabTable table;
    // The stop is at 3000 twips, which is 200 pixels. The table has to be interned and set before
    // Layout(), which places "cd" against it.
    AddPackedTabStop(table, PackTabStop(3000, 2, 1));
    par.Format.Set(ppTabs, TabManager().InternTable(table));
    Layout();
    TLine& line = *par.Lines.front();
    auto text = With(PaintPage(), "TextOut");
    std::string leader;
    for (const auto& t : text)
        if (t.find("\"...") != std::string::npos)
            leader = t;
    ASSERT_FALSE(leader.empty()) << testing::PrintToString(text);
    // "TextOut x,y "....." adv 4,4,...": the last dot ends where the tab ends.
    const int32_t x = std::stoi(leader.substr(8));
    const size_t dots = std::count(leader.begin(), leader.end(), '.');
    // "ab" is at 0 and 1 and the tab at 2, so position 3 is where the tab ends. The margin of 40
    // turns the line position into a page position, and each dot is 4 wide: ten dots from x = 100
    // would end at 140.
    EXPECT_EQ(40 + LineCharPixelX(line, 3), x + int32_t(dots) * 4);
}

TEST_F(PaintLineTest, LinesOutsideTheUpdateRegionAreSkipped)
{
    TPar& par = build->Open(u"abc");
    build->End(par);
    Layout();
    TDocPaintState& state = DocPaintState(*doc);
    // The region covers y from 500 to 600, while the line is painted at 0 and is 16 pixels high,
    // so they do not meet.
    state.UpdateRegion = TRegion({ 0, 500, 100, 600 });
    state.HasUpdateRegion = true;
    TRecordingCanvas canvas;
    canvas.RecordState(false);
    PaintLine(*par.Lines.front(), canvas, 0, 0, ppAllPasses);
    EXPECT_TRUE(canvas.Lines().empty());
    // The same line is painted again without the region, to show that the region was the reason
    // for the empty result.
    state.HasUpdateRegion = false;
    PaintLine(*par.Lines.front(), canvas, 0, 0, ppAllPasses);
    EXPECT_FALSE(canvas.Lines().empty());
}

TEST_F(PaintLineTest, ShadedParagraphFillsItsFrameBeforeTheText)
{
    TPar& par = build->Open(u"shaded");
    build->End(par);
    par.Format.Set(ppShading, 0x00FFFF);
    Layout();
    auto lines = PaintPage();
    // The number of lines stands for "not found", and each index is set once, so both end up at
    // the first match. Shading 0x00FFFF is recorded as #FFFF00 because red is in the low byte.
    size_t fill = lines.size(), text = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("FillRect", 0) == 0 && lines[i].find("#FFFF00") != std::string::npos
            && fill == lines.size())
            fill = i;
        if (lines[i].rfind("TextOut", 0) == 0 && text == lines.size())
            text = i;
    }
    ASSERT_LT(fill, lines.size()) << testing::PrintToString(lines);
    EXPECT_LT(fill, text);
    // From the left margin over the text width (4800 twips = 320 pixels).
    EXPECT_EQ(lines[fill].substr(0, 22), "FillRect 40,48,360,64 ");
}

TEST_F(PaintLineTest, MisspelledWordsGetAWaveOnlyWhileTheirResultsAreCurrent)
{
    TPar& par = build->Open(u"good badd good");
    build->End(par);
    Layout();
    TLine& line = *par.Lines.front();
    // Paints the line on white and returns the columns that hold a pure red pixel. Columns come in
    // rising order and once each, so the first and last are the ends of the wave.
    auto redColumns = [&]() {
        TBitmap bitmap(300, 40);
        bitmap.Fill(0xFFFFFF);
        {
            // The canvas lives in an inner block, so it is gone before the bitmap's pixels are
            // read.
            TCairoCanvas canvas(bitmap);
            DocPaintState(*doc).SurfaceClip = { 0, 0, 300, 40 };
            PaintLine(line, canvas, 0, 0, ppAllPasses);
        }
        std::vector<int32_t> columns;
        for (int32_t x = 0; x < 300; ++x)
            for (int32_t y = 0; y < 40; ++y)
                if ((bitmap.Pixel(x, y) & 0xFFFFFF) == 0xFF0000) {
                    columns.push_back(x);
                    break;
                }
        return columns;
    };
    AddMisspelling(par, 5, 4, false);
    EXPECT_TRUE(redColumns().empty()); // not checked yet: nothing is marked
    MarkSpellChecked(par, 0, par.CharCount);
    const auto columns = redColumns();
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.front(), LineCharPixelX(line, 5));
    // "badd" covers positions 5 to 8. It starts at 32 + 4 = 36 and is 32 wide, so it ends before
    // 68 and the last red column is 67.
    EXPECT_EQ(columns.back(), LineCharPixelX(line, 9) - 1);
}

TEST_F(PaintLineTest, KeepWithNextShowsOneSquareBesideTheFirstLineOnlyWithFormattingMarks)
{
    // 39 letters, a space and 10 letters take 312 + 4 + 80 = 396 pixels. That is more than the 320
    // of the text width, so the paragraph wraps to two lines, and a square on both would be
    // counted as 2.
    TPar& keep = build->Open(std::u16string(39, u'a') + u" " + std::u16string(10, u'b'));
    build->End(keep);
    keep.Format.Set(ppKeepWithNext, 1);
    build->End(build->Open(u"plain"));
    Layout();
    ASSERT_EQ(keep.Lines.size(), 2u);
    // The square is 60 twips (4 pixels) in the marks colour, left of the text.
    auto squares = [&]() {
        int count = 0;
        for (const auto& l : PaintPage())
            if (l.rfind("FillRect", 0) == 0
                && l.find(PaintTest::Colour(PaletteColor(2))) != std::string::npos)
                ++count;
        return count;
    };
    EXPECT_EQ(squares(), 0);
    // This flag turns formatting marks on. It belongs to the shared settings, not the document,
    // and is cleared again at the end.
    GetConfigMan().View().flags |= 0x40;
    EXPECT_EQ(squares(), 1);
    keep.Format.Set(ppKeepWithNext, 0);
    EXPECT_EQ(squares(), 0);
    GetConfigMan().View().flags &= ~0x40;
}

TEST_F(PaintLineTest, TextBoundariesAreDottedGuidesOnTheScreenOnly)
{
    build->End(build->Open(u"text"));
    Layout();
    auto dotted = [&]() { return With(PaintPage(), "LineTo").size(); };
    const int32_t saved = GetConfigMan().View().flags;
    GetConfigMan().View().flags &= ~0x20;
    EXPECT_EQ(dotted(), 0u);
    GetConfigMan().View().flags |= 0x20;
    EXPECT_EQ(dotted(), 4u); // above and below the body, beside both margins
    // The guide flag is still set here, so rendering for output must suppress the lines by itself.
    doc->SetFlag(TModeFlag::RenderingForOutput, true);
    EXPECT_EQ(dotted(), 0u);
    doc->SetFlag(TModeFlag::RenderingForOutput, false);
    GetConfigMan().View().flags = saved;
}

TEST_F(PaintLineTest, ALineNumberEndsTheNumberDistanceLeftOfTheText)
{
    TPar& par = build->Open(u"numbered");
    build->End(par);
    Layout();
    TLine& line = *par.Lines.front();
    // The number is set by hand after layout, since the painter draws whatever the line carries.
    line.LineNumber = 12;
    TRecordingCanvas canvas;
    canvas.RecordState(false);
    PaintLine(line, canvas, 100, 0, ppAllPasses);
    auto text = With(canvas.Lines(), "TextOut");
    ASSERT_FALSE(text.empty());
    // "12": two 8-pixel digits ending 360 twips (24 pixels) left of the line box at 100.
    EXPECT_EQ(text[0].rfind("TextOut 60,", 0), 0u) << text[0];
    EXPECT_NE(text[0].find("\"12\""), std::string::npos);
}

TEST_F(PaintLineTest, ALineNumberFollowsTheSectionsCountByAndDistance)
{
    TPar& par = build->Open(u"numbered");
    build->End(par);
    Layout();
    TPageParams& setup = doc->Sections.front()->PageSetup;
    // Both settings change after Layout(), so the painter has to read them when it draws. Counting
    // by 6 hides 11 and shows 12.
    setup.LineNumberCountBy = 6;
    setup.LineNumberDistance = 720;
    TLine& line = *par.Lines.front();
    // Each paint gets a canvas of its own that lives to the end of the test.
    std::vector<std::unique_ptr<TRecordingCanvas>> canvases;
    auto numbers = [&](int32_t number) {
        line.LineNumber = number;
        TRecordingCanvas& canvas = *canvases.emplace_back(std::make_unique<TRecordingCanvas>());
        canvas.RecordState(false);
        PaintLine(line, canvas, 100, 0, ppAllPasses);
        std::vector<std::string> out;
        // The paragraph's own text is drawn as well, so it is left out to keep just the number.
        for (const std::string& call : With(canvas.Lines(), "TextOut"))
            if (call.find("\"numbered\"") == std::string::npos)
                out.push_back(call);
        return out;
    };
    EXPECT_TRUE(numbers(11).empty());
    const auto shown = numbers(12);
    ASSERT_EQ(shown.size(), 1u);
    // "12": two 8-pixel digits ending 720 twips (48 pixels) left of the line box at 100.
    EXPECT_EQ(shown[0].rfind("TextOut 36,", 0), 0u) << shown[0];
}

TEST_F(PaintLineTest, ASelectionChangePaintsOnlyTheLinesItTouches)
{
    build->End(build->Open(u"one"));
    build->End(build->Open(u"two"));
    build->End(build->Open(u"three"));
    Layout();
    TCompoundFragment changed;
    // The change covers two characters of paragraph 1. The whole line "two" is expected to be
    // painted again, and its neighbours are not.
    changed.SetRange(1, 0, 1, 2);
    TRecordingCanvas canvas(1000, 1000);
    canvas.RecordState(false);
    DocPaintState(*doc).SurfaceClip = { 0, 0, 1000, 1000 };
    PaintBoxes(*PageAt(*doc, 0), canvas, 0, &changed, 0);
    const auto text = With(canvas.Lines(), "TextOut");
    ASSERT_EQ(text.size(), 1u) << testing::PrintToString(canvas.Lines());
    EXPECT_NE(text[0].find("\"two\""), std::string::npos);
    EXPECT_FALSE(DocPaintState(*doc).Changes.IsEmpty());
}

} // namespace
} // namespace vel
