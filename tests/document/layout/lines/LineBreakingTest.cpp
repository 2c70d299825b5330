#include "LayoutFixture.h"

#include "TabTables.h"
#include "document/fields/DropCapSettings.h"
#include "document/layout/lines/LineGeometry.h"
#include "document/layout/lines/MeasureState.h"
#include "document/layout/lines/ZoomWidths.h"
#include "document/model/ParContent.h"
#include "services/EngineServices.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

std::vector<int32_t> Positions(const TLine& l)
{
    return l.Positions;
}

// Where lines break, with the character counts of every line.
struct TBreakCase {
    const char* name;
    std::u16string text;
    int32_t width;
    std::vector<int32_t> counts;
};

class BreakCases : public LayoutTest, public ::testing::WithParamInterface<TBreakCase> { };

TEST_P(BreakCases, LinesHoldTheseCharacters)
{
    const TBreakCase& c = GetParam();
    TPar& par = build->Replace(0, c.text);
    EXPECT_EQ(Breaks(par, c.width), c.counts);
}

INSTANTIATE_TEST_SUITE_P(LineBreaking, BreakCases,
    ::testing::Values(
        // 120 twips a letter, 60 a space: "aaaa bbbb " is 1080, "cccc" would pass 1200.
        TBreakCase { "AtTheLastSpace", u"aaaa bbbb cccc", 1200, { 10, 5 } },
        // Spaces hang past the limit and stay on the line; the next word starts the next line.
        TBreakCase { "SpacesHang", u"aaaa bbbbb          cc", 1200, { 20, 3 } },
        // A word longer than the line breaks where it overflows; exactly 1200 still fits.
        TBreakCase { "LongWordAtOverflow", u"xxxxxxxxxxxxxxx", 1200, { 10, 6 } },
        // A first glyph too wide for the line is placed anyway.
        TBreakCase { "ForcedFirstGlyph", u"xx", 100, { 1, 2 } },
        TBreakCase { "AfterAHyphen", u"aaaa-bbbbbbb", 1200, { 5, 8 } },
        // No break between a hyphen and a full stop (the stop is 60 twips), nor at a non-breaking hyphen.
        TBreakCase { "NotBeforeAFullStop", u"aa-.bbbbbbbbb", 1200, { 11, 3 } },
        TBreakCase { "NotAtANonBreakingHyphen", u"aaaa{nbh}bbbbbbbb", 1200, { 10, 4 } },
        // A dash right after a space is no opportunity of its own.
        TBreakCase { "DashAfterSpace", u"aaaaaaa -bbbbbbb", 1200, { 8, 9 } },
        // Every CJK ideograph is a break opportunity.
        TBreakCase { "Ideographs",
            u"\u4E00\u4E01\u4E02\u4E03\u4E04\u4E05\u4E06\u4E07\u4E08\u4E09\u4E0A\u4E0B", 1200, { 10, 3 } },
        // A line break ends the line; an empty paragraph is one line with its end mark.
        TBreakCase { "LineBreak", u"aa{br}bb", 1200, { 3, 3 } },
        TBreakCase { "EmptyParagraph", u"", 1200, { 1 } },
        // An optional hyphen breaks like a hyphen.
        TBreakCase { "OptionalHyphen", u"aaaa{-}bbbbbbbb", 1200, { 5, 9 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutTest, PositionsAreExactLayoutUnits)
{
    TPar& par = build->Replace(0, u"ab cd");
    FormatPar(par, 0, 12000);
    ASSERT_EQ(par.Lines.size(), 1u);
    const TLine& l = *par.Lines[0];
    // Letters 128, the space 64; the end mark is as wide as its symbol.
    EXPECT_EQ(std::vector<int32_t>(l.Positions.begin(), l.Positions.end() - 1),
        (std::vector<int32_t> { 0, 128, 256, 320, 448, 576 }));
    EXPECT_EQ(l.CharCount, 6);
    EXPECT_EQ(l.ContentOffset, 0);
    EXPECT_EQ(size_t(l.ContentLength), par.Content.Size());
    EXPECT_EQ(l.Height, 240);
    EXPECT_GT(l.Ascent, 0);
    EXPECT_EQ(l.Ascent + l.Descent, 256);
}

TEST_F(LayoutTest, EmptyLineTakesTheFontMetricsAndLinesContinue)
{
    TPar& par = build->Replace(0, u"aaaa bbbb cccc dddd");
    FormatPar(par, 0, 1200);
    ASSERT_EQ(par.Lines.size(), 2u);
    const TLine& a = *par.Lines[0];
    const TLine& b = *par.Lines[1];
    EXPECT_EQ(b.FirstChar, a.EndChar());
    EXPECT_EQ(b.ContentOffset, a.ContentOffset + a.ContentLength);
    EXPECT_EQ(b.Index, 1);
    EXPECT_EQ(b.Row, 1);
    // Formatting from line 1 keeps line 0 and produces the same second line.
    const std::vector<int32_t> before = Positions(b);
    FormatPar(par, 1, 1200);
    ASSERT_EQ(par.Lines.size(), 2u);
    EXPECT_EQ(par.Lines[0], &a);
    EXPECT_EQ(Positions(*par.Lines[1]), before);

    TPar& empty = build->Replace(0, u"");
    FormatPar(empty, 0, 1200);
    ASSERT_EQ(empty.Lines.size(), 1u);
    EXPECT_EQ(empty.Lines[0]->Ascent + empty.Lines[0]->Descent, 256);
}

TEST_F(LayoutTest, LinesComeFromTheFreeListAndGoBack)
{
    TPar& par = build->Replace(0, u"aaaa bbbb cccc dddd eeee");
    FormatPar(par, 0, 1200);
    const size_t lines = par.Lines.size();
    ASSERT_GT(lines, 1u);
    const size_t free = FreeLineCount();
    ResetLayout(par, false, 0);
    EXPECT_TRUE(par.Lines.empty());
    EXPECT_EQ(FreeLineCount(), free + lines);
    EXPECT_FALSE(par.Flags & (pfFormatted | pfAnalyzed));
    ResetLayout(par, true, 1200);
    EXPECT_EQ(par.Lines.size(), lines);
    EXPECT_TRUE(par.Flags & pfFormatted);
    EXPECT_EQ(FreeLineCount(), free);
    EXPECT_EQ(par.Lines[1]->LineNumber, 0);
    EXPECT_EQ(par.Lines[1]->Flags & lfNew, lfNew);
}

// Tabs: every case is one line of a paragraph with the given stops; the positions after the tab.
struct TTabCase {
    const char* name;
    std::u16string text;
    std::vector<TStop> stops;
    int32_t left, first;
    std::vector<int32_t> positions; // from position 0 up to before the end mark
};

class TabCases : public LayoutTest, public ::testing::WithParamInterface<TTabCase> { };

TEST_P(TabCases, TabsAdvanceTo)
{
    const TTabCase& c = GetParam();
    TPar& par = build->Replace(0, c.text);
    if (!c.stops.empty())
        par.Format.Set(ppTabs, InternStops(c.stops));
    par.Format.Set(ppLeftIndent, c.left);
    par.Format.Set(ppFirstIndent, c.first);
    FormatPar(par, 0, 12000);
    ASSERT_EQ(par.Lines.size(), 1u);
    const TLine& l = *par.Lines[0];
    EXPECT_EQ(std::vector<int32_t>(l.Positions.begin(), l.Positions.end() - 1), c.positions);
}

INSTANTIATE_TEST_SUITE_P(Tabs, TabCases,
    ::testing::Values(
        // Default stops every 720 twips (768 layout units).
        TTabCase { "DefaultStop", u"a{tab}b", {}, 0, 0, { 0, 128, 768, 896 } },
        // Right, centre and decimal stops at 2880 twips (3072 units); the text after is 384 wide.
        TTabCase { "Right", u"{tab}abc", { TStop { 2880, 2, 0 } }, 0, 0, { 0, 2688, 2816, 2944, 3072 } },
        TTabCase { "Centre", u"{tab}abc", { TStop { 2880, 1, 0 } }, 0, 0, { 0, 2880, 3008, 3136, 3264 } },
        TTabCase {
            "Decimal", u"{tab}12.5", { TStop { 2880, 3, 1 } }, 0, 0, { 0, 2816, 2944, 3072, 3136, 3264 } },
        // Text wider than the distance to a right stop adds nothing.
        TTabCase {
            "RightTooWide", u"x{tab}abc", { TStop { 240, 2, 0 } }, 0, 0, { 0, 128, 128, 256, 384, 512 } },
        // A hanging first line: the first tab goes to the left indent (720 twips).
        TTabCase { "HangingIndent", u"1.{tab}x", {}, 720, -720, { 0, 128, 192, 768, 896 } },
        // Unless the paragraph has a stop of its own before the indent.
        TTabCase { "HangingWithOwnStop", u"1.{tab}x", { TStop { 360, 0, 0 } }, 720, -720,
            { 0, 128, 192, 384, 512 } },
        // Bar tabs are skipped.
        TTabCase { "BarSkipped", u"{tab}x", { TStop { 360, 4, 0 }, TStop { 1440, 0, 0 } }, 0, 0,
            { 0, 1536, 1664 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutTest, TabWritesItsResolvedAlignmentAndLeaderBack)
{
    TPar& par = build->Replace(0, u"{tab}5");
    par.Format.Set(ppTabs, InternStops({ { 1440, 3, 1 } }));
    FormatPar(par, 0, 12000);
    const size_t entry = par.CharByteOffset(0);
    EXPECT_EQ(par.Content.Data()[entry + 4], uint8_t(3 + 16 * 1));
}

TEST_F(LayoutTest, TabOverflowingAfterHangingSpacesStartsTheNextLine)
{
    TPar& par = build->Replace(0, u"aaaaaaaaaa  {tab}b");
    EXPECT_EQ(Breaks(par, 1200), (std::vector<int32_t> { 12, 3 }));
    // Without spaces before it, an overflowing tab stays on the line.
    build->Replace(0, u"aaaaaaaaa{tab}b");
    EXPECT_EQ(Breaks(par, 1200), (std::vector<int32_t> { 10, 2 }));
}

// Alignment: the positions of the first line of "aaaa bb cccc" at 1200 twips (1280 units).
struct TAlignCase {
    const char* name;
    int32_t align;
    std::vector<int32_t> first; // positions of line 0
};

class AlignCases : public LayoutTest, public ::testing::WithParamInterface<TAlignCase> { };

TEST_P(AlignCases, FirstLine)
{
    TPar& par = build->Replace(0, u"aaaa bb cccc");
    par.Format.Set(ppAlignment, GetParam().align);
    FormatPar(par, 0, 1200);
    ASSERT_EQ(par.Lines.size(), 2u);
    EXPECT_EQ(Positions(*par.Lines[0]), GetParam().first);
}

INSTANTIATE_TEST_SUITE_P(Alignment, AlignCases,
    ::testing::Values(
        // The trailing space is ignored: the slack is 1280 - 832 = 448.
        TAlignCase { "Left", 0, { 0, 128, 256, 384, 512, 576, 704, 832, 896 } },
        TAlignCase { "Centre", 1, { 224, 352, 480, 608, 736, 800, 928, 1056, 1120 } },
        TAlignCase { "Right", 2, { 448, 576, 704, 832, 960, 1024, 1152, 1280, 1344 } },
        // Justified: the one inner space takes the whole slack.
        TAlignCase { "Justified", 3, { 0, 128, 256, 384, 512, 1024, 1152, 1280, 1344 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutTest, JustificationSparesTheLastLineAndLineBreaks)
{
    TPar& par = build->Replace(0, u"aa bb{br}cc dd");
    par.Format.Set(ppAlignment, 3);
    FormatPar(par, 0, 1200);
    ASSERT_EQ(par.Lines.size(), 2u);
    EXPECT_EQ(par.Lines[0]->Pos(3), 320);
    EXPECT_EQ(par.Lines[1]->Pos(3), 320);
    LayoutOptions().JustifyLineBreakLines = true;
    FormatPar(par, 0, 1200);
    LayoutOptions().JustifyLineBreakLines = false;
    // 1280 less the end of "bb" (576) goes to the space.
    EXPECT_EQ(par.Lines[0]->Pos(3), 320 + 704);
    EXPECT_EQ(par.Lines[1]->Pos(3), 320);
}

// Line heights in twips for the spacing rules (the text line itself is 240 twips).
struct THeightCase {
    const char* name;
    int32_t spacing, rule, before, after;
    std::vector<int32_t> heights;
};

class HeightCases : public LayoutTest, public ::testing::WithParamInterface<THeightCase> { };

TEST_P(HeightCases, Heights)
{
    const THeightCase& c = GetParam();
    TPar& par = build->Replace(0, u"aaaa bbbb cccc");
    par.Format.Set(ppLineSpacing, c.spacing);
    par.Format.Set(ppLineRule, c.rule);
    par.SpaceBefore = int16_t(c.before);
    par.SpaceAfter = int16_t(c.after);
    FormatPar(par, 0, 1200);
    std::vector<int32_t> heights;
    for (const TLine* l : par.Lines)
        heights.push_back(l->Height);
    EXPECT_EQ(heights, c.heights);
}

INSTANTIATE_TEST_SUITE_P(LineSpacing, HeightCases,
    ::testing::Values(THeightCase { "Single", 0, 0, 0, 0, { 240, 240 } },
        THeightCase { "ExactIgnoresTheFont", -360, 0, 0, 0, { 360, 360 } },
        THeightCase { "AtLeastRaises", 400, 0, 0, 0, { 400, 400 } },
        THeightCase { "AtLeastKeepsTaller", 100, 0, 0, 0, { 240, 240 } },
        THeightCase { "Double", 480, 1, 0, 0, { 480, 480 } },
        THeightCase { "OneAndAHalf", 360, 1, 0, 0, { 360, 360 } },
        THeightCase { "SpaceBeforeAndAfter", 0, 0, 120, 200, { 360, 440 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutTest, HyphenationRetryBreaksAtAPoint)
{
    struct TFake : IHyphenator {
        bool HasData(int32_t) override { return true; }
        std::vector<int32_t> Hyphenate(std::u16string_view word, int32_t) override
        {
            words.emplace_back(word);
            return { 3, 5 };
        }
        std::vector<std::u16string> words;
    } fake;
    TEngineServices services = InstalledEngineServices();
    services.Hyphenator = &fake;
    TEngineServicesScope scope(services);
    doc->AutoHyphenation = 1;
    doc->HyphenationZone = 0;
    TPar& par = build->Replace(0, u"xx abcdefgh");
    // "xx " is 300 twips; "abcde" plus the hyphen's 60 reach exactly 960.
    const std::vector<int32_t> counts = Breaks(par, 960);
    EXPECT_EQ(counts, (std::vector<int32_t> { 8, 4 }));
    EXPECT_EQ(par.Lines[0]->Flags & lfHyphenated, lfHyphenated);
    EXPECT_EQ(fake.words, (std::vector<std::u16string> { u"abcdefgh" }));

    // Without automatic hyphenation the word moves to the next line whole.
    doc->AutoHyphenation = 0;
    EXPECT_EQ(Breaks(par, 960), (std::vector<int32_t> { 3, 9 }));

    // The zone weighs the gap the line would end with if the word moved whole (960 - 300 = 660),
    // not the room left after the point: the point right at the margin is taken while that gap is
    // wider than the zone.
    doc->AutoHyphenation = 1;
    const struct {
        int32_t zone;
        std::vector<int32_t> counts;
    } zones[] = { { 360, { 8, 4 } }, { 659, { 8, 4 } }, { 660, { 3, 9 } }, { 1440, { 3, 9 } } };
    for (const auto& z : zones) {
        doc->HyphenationZone = z.zone;
        EXPECT_EQ(Breaks(par, 960), z.counts) << "zone " << z.zone;
    }
}

TEST_F(LayoutTest, LineOfOffsetPrefersTheEndOfThePreviousLine)
{
    TPar& par = build->Replace(0, u"aaaa bbbb cccc dddd{br}eeee ffff gggg");
    FormatPar(par, 0, 1200);
    ASSERT_GE(par.Lines.size(), 4u);
    const int32_t start3 = par.Lines[3]->FirstChar;
    EXPECT_EQ(LineOfOffset(par, start3, 2, true), 2);
    EXPECT_EQ(LineOfOffset(par, start3, 0x7FFFFFFF, true), 3);
    EXPECT_EQ(LineOfOffset(par, start3 + 1, 0, true), 3);
    EXPECT_EQ(LineOfOffset(par, 0, 0, true), 0);
    // Line 1 ends with the line break: its successor's start stays on its own line.
    ASSERT_TRUE(LineEndsWithBreak(*par.Lines[1]));
    const int32_t start2 = par.Lines[2]->FirstChar;
    EXPECT_EQ(LineOfOffset(par, start2, 1, false), 2);
    EXPECT_EQ(LineOfOffset(par, start2, 1, true), 1);
}

// Indents in layout units at a paragraph's start and later lines, in print layout and draft.
struct TIndentCase {
    const char* name;
    int32_t left, first;
    TViewMode viewMode;
    int32_t atStart, later;
};

class IndentCases : public LayoutTest, public ::testing::WithParamInterface<TIndentCase> { };

TEST_P(IndentCases, LineIndentAt)
{
    const TIndentCase& c = GetParam();
    TPar& par = build->Replace(0, u"aaaa bbbb");
    par.Format.Set(ppLeftIndent, c.left);
    par.Format.Set(ppFirstIndent, c.first);
    doc->ViewMode = c.viewMode;
    EXPECT_EQ(LineIndentAt(par, 0), c.atStart);
    EXPECT_EQ(LineIndentAt(par, 5), c.later);
}

// -360 twips are -385 layout units by the mirrored scale, +360 are 384.
INSTANTIATE_TEST_SUITE_P(Indents, IndentCases,
    ::testing::Values(TIndentCase { "HangingPrint", 0, -360, TViewMode::PrintLayout, -385, 0 },
        TIndentCase { "HangingDraft", 0, -360, TViewMode::Draft, 0, 385 },
        TIndentCase { "NotShiftedPrint", 720, -360, TViewMode::PrintLayout, 384, 768 },
        TIndentCase { "NotShiftedDraft", 720, -360, TViewMode::DraftWrap, 384, 768 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutTest, SavedLayoutComesBackUntouched)
{
    TPar& par = build->Replace(0, u"aaaa bbbb cccc");
    FormatPar(par, 0, 1200);
    par.Flags |= pfFormatted;
    const std::vector<TLine*> lines = par.Lines;
    TSavedLayout saved;
    SaveLayout(par, saved);
    EXPECT_TRUE(par.Lines.empty());
    EXPECT_FALSE(par.Flags & pfFormatted);
    build->Replace(0, u"1");
    FormatPar(par, 0, 1200);
    RestoreLayout(par, saved);
    EXPECT_TRUE(par.Lines == lines);
    EXPECT_EQ(par.CharCount, 15);
    EXPECT_TRUE(par.Flags & pfFormatted);
    EXPECT_EQ(par.GetChar(5), u'b');
}

TEST_F(LayoutTest, ZoomWidthsAreWholePixelsAtTheZoom)
{
    TPar& par = build->Replace(0, u"aaaa");
    FormatPar(par, 0, 12000);
    TLine& l = *par.Lines[0];
    doc->Zoom = doc->AppliedZoom = 150;
    BuildLines(l);
    // 12 pixels a letter at 150 %; 8 pixels at 100 %.
    EXPECT_EQ(std::vector<int16_t>(l.ZoomWidths.begin(), l.ZoomWidths.begin() + 4),
        (std::vector<int16_t> { 12, 12, 12, 12 }));
    EXPECT_EQ(LineCharX(l, 2), 16);
    EXPECT_EQ(LineCharAtX(l, 17), 2);
    EXPECT_EQ(LineCharAtX(l, 21), 3);
    EXPECT_TRUE(l.Flags & lfZoomWidthsValid);
    // A zoom change invalidates the widths of the paragraph's lines.
    doc->Zoom = doc->AppliedZoom = 100;
    BuildLines(l);
    EXPECT_EQ(l.ZoomWidths[0], 8);
    EXPECT_EQ(LineCharX(l, 4), 32);
}

TEST_F(LayoutTest, DropCapParagraphGetsOneLine)
{
    TPar& par = build->Replace(0, u"");
    par.Content.Clear();
    par.CharCount = 0;
    auto mark = NewMark(mkDropCap);
    auto settings = std::make_unique<TDropCapSettings>();
    settings->Values[1] = -720;
    mark->OwnedData = std::move(settings);
    TField* m = doc->AddMark(std::move(mark));
    m->Range = { { 0, 0 }, { 0, 1 } };
    par.AppendCode(uint8_t(csSize), 24);
    par.AppendCode(pcMarkStart, m->Handle());
    par.AppendText(u"W");
    par.AppendCode(pcMarkEnd, m->Handle());
    par.AppendText(u"ide text follows");
    par.AppendCode(pcSpecialChar, scParEnd);
    par.ContentChanged();
    FormatPar(par, 0, 1200);
    ASSERT_EQ(par.Lines.size(), 1u);
    EXPECT_EQ(par.Lines[0]->Flags & lfDropCap, lfDropCap);
    EXPECT_EQ(par.Lines[0]->CharCount, 1);
    EXPECT_EQ(par.Lines[0]->Height, 720);
    EXPECT_EQ(par.Lines[0]->Pos(0), 0);
}

TEST_F(LayoutTest, WrapPiecesStartRightOfAnObstacle)
{
    TPar& par = build->Replace(0, u"aaaa bbbb cccc dddd");
    TWrapContext wrap;
    wrap.Obstacles = { { 0, 0, 600, 200 } };
    wrap.Y = 0;
    FormatPar(par, 0, 2400, &wrap);
    ASSERT_GE(par.Lines.size(), 2u);
    const TLine& first = *par.Lines[0];
    EXPECT_EQ(
        first.Flags & (lfWrapPiece | lfFirstPiece | lfFirstRow), lfWrapPiece | lfFirstPiece | lfFirstRow);
    // The piece starts at 600 twips (640 units) and holds what fits in the 1800 twips left.
    EXPECT_EQ(first.Pos(0), 640);
    EXPECT_EQ(first.CharCount, 15);
    // Below the obstacle the text uses the full width again.
    const TLine& last = *par.Lines.back();
    EXPECT_EQ(last.Pos(0), 0);
}

TEST_F(LayoutTest, RealFontMeasuresAndBreaks)
{
    SetFontManager(nullptr);
    TFontManagerOptions options;
    SetFontManager(std::make_unique<TFontManager>(options));
    const TRegFont& entry = FontManager()->FindOrAddFont(u"Liberation Sans", kDefaultCharSet);
    TPar& par = build->Replace(0, u"");
    par.Content.Clear();
    par.CharCount = 0;
    par.AppendCode(uint8_t(csFont), entry.Handle);
    par.AppendCode(uint8_t(csSize), 24);
    par.AppendText(u"Hello wide world of lines");
    par.AppendCode(pcSpecialChar, scParEnd);
    par.ContentChanged();
    FormatPar(par, 0, 1440);
    ASSERT_GE(par.Lines.size(), 2u);
    const TLine& l = *par.Lines[0];
    // Liberation Sans at 12 pt: "H" is 0.722 em of a 256-unit em, a space 0.278 em.
    EXPECT_EQ(l.Pos(1) - l.Pos(0), 185);
    EXPECT_EQ(l.Pos(6) - l.Pos(5), 71);
    for (size_t k = 1; k < l.Positions.size(); ++k)
        EXPECT_GE(l.Positions[k], l.Positions[k - 1]);
    // Each line ends after a space and fits its 1440 twips (1536 units) when trailing spaces hang.
    for (const TLine* line : par.Lines) {
        if (line != par.Lines.back()) {
            EXPECT_EQ(par.GetChar(line->EndChar() - 1), u' ');
        }
    }
}

} // namespace
} // namespace vel::test
