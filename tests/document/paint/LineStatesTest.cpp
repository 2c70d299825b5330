/*
 * Paints single lines and checks what the surrounding state adds to or takes from them: mark
 * signs, the composition underline, dimming and spelling waves. Most tests record the drawing
 * calls and filter the filled rectangles by colour; the spelling tests paint on a bitmap and count
 * pixels. State is set on the document, its paint state or shared settings before PaintLine runs.
 * Tests that paint several times reset each switch before the next check, so that one cause is
 * tested at a time.
 */
#include "PaintFixture.h"

#include "document/fields/Field.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/lines/Line.h"
#include "document/model/ParContent.h"
#include "document/paint/decorations/LineMarks.h"
#include "document/paint/decorations/PaintOutput.h"
#include "document/paint/lines/LinePainter.h"
#include "document/paint/pdf/PdfSink.h"
#include "document/paint/view/PaintState.h"
#include "document/text/SpellState.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CairoCanvas.h"
#include "services/settings/ConfigMan.h"
#include "support/FakeDocServices.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::PaintTest;

// What a line shows beside its text because of the state around it: mark brackets, the composition
// underline, dimming, and the spelling results the painter has refreshed.
class LineStatesTest : public PaintTest {
protected:
    // The view flags belong to the shared configuration, so they are saved here and restored in
    // TearDown; ShowMarks may then change them freely.
    void SetUp() override
    {
        PaintTest::SetUp();
        savedFlags = GetConfigMan().View().flags;
    }
    void TearDown() override
    {
        GetConfigMan().View().flags = savedFlags;
        PaintTest::TearDown();
    }
    void ShowMarks(bool on)
    {
        auto& flags = GetConfigMan().View().flags;
        // Only bit 0x40 changes; the other view flags keep their values.
        flags = on ? (flags | 0x40) : (flags & ~0x40);
    }
    // "ab" + a mark around "word" + "cd".
    TField* MarkedPar(std::unique_ptr<TField> mark)
    {
        TPar& par = build->Open(u"ab");
        // The document takes over the mark, and from here on it is reached through the returned
        // pointer. Both codes carry the same handle, which ties the start and the end to this one
        // mark.
        TField* m = doc->AddMark(std::move(mark));
        par.AppendCode(pcMarkStart, m->Handle());
        par.AppendText(u"word");
        par.AppendCode(pcMarkEnd, m->Handle());
        par.AppendText(u"cd");
        build->End(par);
        // The range counts text characters and leaves the two codes out: "ab" takes 0 and 1, so
        // "word" runs from 2 to 6. At 8 pixels a character that is 16 to 48, the numbers used in
        // the sign cases.
        m->Range = { { 0, 2, 0, 0 }, { 0, 6, 0, 0 } };
        Layout();
        return m;
    }
    // Paints the first line of paragraph 0 at the origin, so recorded coordinates are relative to
    // the line itself. The caller needs a finished layout, since the line is taken from the
    // paragraph's line list.
    std::vector<std::string> PaintLineOnly(uint8_t passes = ppAllPasses)
    {
        TRecordingCanvas canvas;
        canvas.RecordState(false);
        // The clip is far larger than the line, so nothing is left out for lying outside the
        // surface.
        DocPaintState(*doc).SurfaceClip = { 0, 0, 1000, 1000 };
        PaintLine(*doc->ParAt(0)->Lines.front(), canvas, 0, 0, passes);
        return canvas.Lines();
    }
    // The fill rectangles of a colour.
    static std::vector<TRect> FillsIn(const std::vector<std::string>& lines, TColor colour)
    {
        std::vector<TRect> out;
        for (const auto& l : With(lines, "FillRect ")) {
            // The blank in front makes the colour match as a separate word of the record, after
            // the coordinates.
            if (l.find(" " + Colour(colour)) == std::string::npos)
                continue;
            TRect r;
            // A record counts only when all four coordinates are read.
            if (std::sscanf(l.c_str(), "FillRect %d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) == 4)
                out.push_back(r);
        }
        return out;
    }
    int32_t savedFlags = 0;
};

// One mark, the switches in force while it is painted, and the horizontal extent its signs should
// cover. The two switches are separate: an overtyping placeholder depends on holdersShown and
// ignores marksShown.
struct SignCase {
    const char* name;
    uint8_t kind;
    uint8_t fieldType;
    uint8_t markFlags;
    bool marksShown;
    bool holdersShown;
    int32_t left; // where the signs start (0: none); "ab" ends at 16, "word" at 48
    int32_t right;
};

class MarkSigns : public LineStatesTest, public ::testing::WithParamInterface<SignCase> { };

TEST_P(MarkSigns, AreDrawnWhereAndWhenTheirMarkAsks)
{
    const SignCase& c = GetParam();
    auto mark = std::make_unique<TField>(c.kind);
    mark->FieldType = c.fieldType;
    mark->MarkFlags = c.markFlags;
    mark->Text = u"XE \"entry\"";
    MarkedPar(std::move(mark));
    ShowMarks(c.marksShown);
    DocPaintState(*doc).ShowOvertypeHolders = c.holdersShown;
    // Flag 4 turns the mark into an overtyping placeholder, whose bar is red and passes through
    // the contrast palette. The other signs share palette colour 2.
    const TColor colour = c.markFlags & 4 ? ContrastPaletteColor(0x0000FF) : PaletteColor(2);
    const auto fills = FillsIn(PaintLineOnly(), colour);
    // 0 can stand for "no signs" because every expected sign starts at 15 or further right.
    if (c.left == 0) {
        EXPECT_TRUE(fills.empty()) << testing::PrintToString(PaintLineOnly());
        return;
    }
    ASSERT_FALSE(fills.empty()) << testing::PrintToString(PaintLineOnly());
    // Start values beyond any real coordinate, so the first rectangle replaces both. The loop then
    // finds the outer edges of all signs together: for a bookmark, the left edge of the opening
    // bracket and the right edge of the closing one.
    int32_t left = 0x7FFFFFFF, right = -0x7FFFFFFF;
    for (const TRect& r : fills) {
        left = std::min(left, r.left);
        right = std::max(right, r.right);
    }
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkSigns,
    ::testing::Values(
        // A bookmark's brackets: an opening one five units wide at its start, a closing one at its end.
        SignCase { "BookmarkWithMarksShown", mkBookmark, 0, 0, true, false, 16, 48 },
        SignCase { "BookmarkWithoutMarks", mkBookmark, 0, 0, false, false, 0, 0 },
        SignCase { "HiddenBookmark", mkBookmark, 0, 2, true, false, 0, 0 },
        // An overtyping placeholder: a red bar two units wide at its start, while such marks show.
        SignCase { "OvertypeHolderShown", mkBookmark, 0, 4, false, true, 15, 17 },
        SignCase { "OvertypeHolderNotShown", mkBookmark, 0, 4, true, false, 0, 0 },
        // An index entry: one bracket eight units wide at its start.
        SignCase { "IndexEntryWithMarks", mkField, 4, 0, true, false, 16, 24 },
        SignCase { "IndexEntryWithoutMarks", mkField, 4, 0, false, false, 0, 0 },
        SignCase { "OtherFieldsGetNone", mkField, 33, 0, true, false, 0, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineStatesTest, MarkSignsNeverGoToPaper)
{
    MarkedPar(std::make_unique<TField>(uint8_t(mkBookmark)));
    // Marks are switched on so that the output flag alone can be the reason for the missing
    // brackets.
    ShowMarks(true);
    doc->SetFlag(TModeFlag::RenderingForOutput, true);
    EXPECT_TRUE(FillsIn(PaintLineOnly(), PaletteColor(2)).empty());
    doc->SetFlag(TModeFlag::RenderingForOutput, false);
}

TEST_F(LineStatesTest, CompositionStringGetsARedDottedUnderlineOverItsCharactersOnly)
{
    TPar& par = build->Open(u"abcdefgh");
    build->End(par);
    Layout();
    TDocPaintState& state = DocPaintState(*doc);
    state.Composing = true;
    // Three characters from offset 2 are "cde": 2 x 8 = 16 pixels to 5 x 8 = 40.
    state.CompositionStart = { 0, 2, 0, 0 };
    state.CompositionLength = 3;
    const auto red = FillsIn(PaintLineOnly(), 0x0000FF);
    ASSERT_FALSE(red.empty());
    // Dots from "c" (16 pixels in) to the end of "e" (40), below the baseline.
    const int32_t baseline = LineBaselineOffset(*par.Lines.front());
    for (const TRect& r : red) {
        EXPECT_GE(r.left, 16);
        EXPECT_LE(r.right, 40);
        EXPECT_GT(r.top, baseline);
    }
    EXPECT_GE(red.size(), 2u); // dotted, not one bar
    // Nothing of it on paper.
    doc->SetFlag(TModeFlag::RenderingForOutput, true);
    EXPECT_TRUE(FillsIn(PaintLineOnly(), 0x0000FF).empty());
    doc->SetFlag(TModeFlag::RenderingForOutput, false);
    // The output flag is already cleared, so this check shows that ending the composition removes
    // the underline by itself.
    state.Composing = false;
    EXPECT_TRUE(FillsIn(PaintLineOnly(), 0x0000FF).empty());
}

TEST_F(LineStatesTest, ADimmedParagraphIsGreyWithPaleShadingAndNoHighlight)
{
    TPar& par = build->Open(u"");
    build->Run(par, csHighlight, 0x00FFFF, u"lit", int32_t(kAutoColor));
    par.AppendText(u" text");
    build->End(par);
    par.Format.Set(ppShading, 0x0000C0);
    Layout();
    // The undimmed line comes first: it proves that highlight and shading are drawn at all, which
    // gives the later absence checks their meaning.
    auto normal = PaintLineOnly();
    EXPECT_FALSE(FillsIn(normal, 0x00FFFF).empty());
    EXPECT_FALSE(FillsIn(normal, 0x0000C0).empty());

    // Editing a header dims the body.
    doc->EditedHeaderFooter = doc->AddMark(NewMark(mkHeaderFooter));
    // Painted by hand instead of through PaintLineOnly, so that the canvas is still there to print
    // its records when a check fails.
    TRecordingCanvas canvas;
    DocPaintState(*doc).SurfaceClip = { 0, 0, 1000, 1000 };
    PaintLine(*par.Lines.front(), canvas, 0, 0, ppAllPasses);
    const auto dimmed = canvas.Lines();
    EXPECT_TRUE(FillsIn(dimmed, 0x00FFFF).empty()) << canvas.Text();
    EXPECT_TRUE(FillsIn(dimmed, 0x0000C0).empty());
    EXPECT_FALSE(FillsIn(dimmed, TColor(PaleColor(0x0000C0))).empty()) << canvas.Text();
    EXPECT_FALSE(With(dimmed, "SetTextColor " + Colour(ContrastPaletteColor(0xC0C0C0))).empty());

    // The PDF export shows it at full strength, highlight and all.
    TRecordingPdfSink sink;
    // The header is still being edited, so the dimming condition holds and only the PDF output
    // lifts it. The pointer is cleared right after painting because the sink is a local object.
    doc->PdfOutput = &sink;
    PaintLineOnly();
    doc->PdfOutput = nullptr;
    EXPECT_NE(sink.Text().find("#0000C0"), std::string::npos) << sink.Text();
    EXPECT_NE(sink.Text().find("#00FFFF"), std::string::npos) << sink.Text();

    // The user's setting turns dimming off.
    PaintOptions().Dimming = false;
    EXPECT_FALSE(FillsIn(PaintLineOnly(), 0x00FFFF).empty());
    // The option is shared and not part of the document, so it is switched back on for later
    // tests.
    PaintOptions().Dimming = true;
    doc->EditedHeaderFooter = nullptr;
}

class SpellingRefreshTest : public LineStatesTest {
protected:
    // Paints the line on a pixel surface; answers how many pixels the spelling colour took.
    int32_t PaintAndCountWavePixels()
    {
        TBitmap bitmap(400, 60);
        bitmap.Fill(0xFFFFFF);
        {
            // The inner block ends the canvas before the pixels are read; the flush makes sure
            // that pending drawing has reached the bitmap.
            TCairoCanvas canvas(bitmap);
            DocPaintState(*doc).SurfaceClip = { 0, 0, 400, 60 };
            PaintLine(*doc->ParAt(0)->Lines.front(), canvas, 0, 0, ppAllPasses);
            canvas.Flush();
        }
        int32_t n = 0;
        bitmap.BeginDirectAccess();
        for (int32_t y = 0; y < bitmap.Height(); ++y)
            for (int32_t x = 0; x < bitmap.Width(); ++x)
                n += (bitmap.Row(y)[x] & 0xFFFFFF) == 0xFF0000; // 0x0000FF as RGB pixels
        bitmap.EndDirectAccess();
        return n;
    }
    void SetUp() override
    {
        LineStatesTest::SetUp();
        // Created after the base set-up and released before the base tear-down, so it lives only
        // while the rest of the fixture is in place.
        fake = std::make_unique<TFakeDocServices>();
    }
    void TearDown() override
    {
        fake.reset();
        LineStatesTest::TearDown();
    }
    std::unique_ptr<TFakeDocServices> fake;
};

TEST_F(SpellingRefreshTest, AStaleLineIsCheckedBeforeItIsDrawnAndItsMisspellingsMarked)
{
    TPar& par = build->Open(u"good badd");
    build->End(par);
    Layout();
    SpellingMarkOptions() = {};
    // Plays the part of the spelling checker. Stale results are dropped first, then the range is
    // marked as checked, and then "badd" is added at offset 5 with length 4. Marking the range is
    // what makes the second paint find current results.
    fake->checkDocument = [](TDoc& d, int, const TTextRange& r) {
        TPar& p = *d.ParAt(r.Start.Par);
        ResetSpellStateIfStale(p);
        MarkSpellChecked(p, r.Start.Offset, r.End.Offset);
        AddMisspelling(p, 5, 4, false);
    };
    EXPECT_GT(PaintAndCountWavePixels(), 0);
    ASSERT_EQ(fake->spellChecks.size(), 1u);
    EXPECT_EQ(fake->spellChecks[0].first, 2);
    EXPECT_EQ(fake->spellChecks[0].second.Start.Offset, 0);
    // The request covers the whole line, not just one word.
    EXPECT_EQ(fake->spellChecks[0].second.End.Offset, par.Lines.front()->EndChar());
    // The flags pushed around the check are popped again.
    EXPECT_FALSE(doc->Flag(TModeFlag::RepaintsDeferred));
    // Current results are not checked again.
    PaintAndCountWavePixels();
    EXPECT_EQ(fake->spellChecks.size(), 1u);
}

TEST_F(SpellingRefreshTest, NoRefreshWhileACheckRunsAndAMissedPaintIsHandedToTheShell)
{
    TPar& par = build->Open(u"badd");
    build->End(par);
    Layout();
    SpellingMarkOptions() = {};
    fake->checkRunning = true;
    // With a check already running the painter asks for nothing, and as no misspelling is recorded
    // yet, no wave appears either.
    EXPECT_EQ(PaintAndCountWavePixels(), 0);
    EXPECT_TRUE(fake->spellChecks.empty());

    fake->checkRunning = false;
    // This check finds no errors; it only reports that a paint was missed while it ran.
    fake->checkDocument = [](TDoc& d, int, const TTextRange&) { DocPaintState(d).MissedPaint = true; };
    PaintAndCountWavePixels();
    EXPECT_EQ(fake->spellChecks.size(), 1u);
    EXPECT_FALSE(DocPaintState(*doc).MissedPaint);
    // The painter clears the missed-paint flag and passes it on as state marker 22, exactly once.
    EXPECT_EQ(std::count(fake->stateMarkers.begin(), fake->stateMarkers.end(), 22), 1);
}

} // namespace
} // namespace vel
