// The rulers' arithmetic: the scale of each unit at a zoom, the limits and snapping of every drag and
// the hint texts in the user's unit.
#include "shell/docwindow/RulerModel.h"
#include "document/doc/Doc.h"
#include "document/layout/pages/Paginate.h"
#include "document/measurement/MeasureUnits.h"
#include "editing/selection/Selection.h"
#include "formats/import/ImportTestSupport.h"
#include "support/EngineFixture.h"
#include "support/FakeFormatServices.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

struct TScaleCase {
    int unit;
    int32_t pixelsPerInch;
    int32_t labelStep;
    int subdivisions;
};

class RulerScaleTest : public ::testing::TestWithParam<TScaleCase> { };

TEST_P(RulerScaleTest, LabelsDoubleAndTicksThinOutAsTheScaleShrinks)
{
    const TScaleCase c = GetParam();
    const TRulerScale scale = ComputeRulerScale(c.unit, c.pixelsPerInch);
    EXPECT_EQ(scale.LabelStep, c.labelStep);
    EXPECT_EQ(scale.Subdivisions, c.subdivisions);
}

INSTANTIATE_TEST_SUITE_P(Units, RulerScaleTest,
    ::testing::Values(
        // Inches at 100 %: a number every inch, 8 ticks.
        TScaleCase { 1, 96, 100, 8 },
        // An inch under 16 pixels: numbers every 2 inches; ticks thin 8 -> 4 -> 2.
        TScaleCase { 1, 14, 200, 2 },
        // Centimetres at 100 %: a number every centimetre, 4 ticks (9.4 px apart).
        TScaleCase { 0, 96, 100, 4 },
        // Points: 36 pt is half an inch, 48 px at 100 %, 6 ticks of 8 px; at 50 % six are too close
        // and fall back to 2, never 3.
        TScaleCase { 2, 96, 3600, 6 }, TScaleCase { 2, 48, 3600, 2 },
        // Millimetres: base step 20 mm, 10 ticks at 100 %.
        TScaleCase { 4, 96, 2000, 10 },
        // A zoom of almost nothing stops doubling before the step could wrap.
        TScaleCase { 1, 1, 1600, 1 }));

class RulerDragTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        SetCurrentMeasureUnit(TMeasureUnit::Inch);
        // A Letter page with inch margins, one column, caret in a plain paragraph.
        s.PageWidth = 12240;
        s.PageHeight = 15840;
        s.LeftMargin = s.RightMargin = s.TopMargin = s.BottomMargin = 1440;
        s.TextWidth = 12240 - 2880;
        s.ColumnCount = 1;
        s.CaretColumn = 0;
    }
    TRulerSnapshot s;
};

TEST_F(RulerDragTest, MarginsSnapToTheGridAndLeaveAtLeast180TwipsOfText)
{
    // A sixteenth of an inch is 90 twips.
    EXPECT_EQ(DragMarginValue(s, 0, 1800, 1440), 1800);
    EXPECT_EQ(DragMarginValue(s, 0, 1830, 1440), 1800);
    // Near the start value, the start wins.
    EXPECT_EQ(DragMarginValue(s, 0, 1500, 1440), 1440);
    EXPECT_EQ(DragMarginValue(s, 0, 12000, 1440), 12240 - 1440 - 180);
    EXPECT_EQ(DragMarginValue(s, 3, 20000, 1440), 15840 - 1440 - 180);
    EXPECT_EQ(DragMarginValue(s, 1, -500, 1440), 0);
}

TEST_F(RulerDragTest, TheHangingMarkerKeepsTheFirstLineAndTheBoxMovesBoth)
{
    const TIndentDrag start { 0, 720, 0 };
    const TIndentDrag hanging = DragIndentValue(s, 1, start, 1440, 720);
    EXPECT_EQ(hanging.Left, 1440);
    EXPECT_EQ(hanging.First, -720) << "the first line stays at 720";
    const TIndentDrag box = DragIndentValue(s, 2, start, 1440, 720);
    EXPECT_EQ(box.Left, 1440);
    EXPECT_EQ(box.First, 0);
    const TIndentDrag first = DragIndentValue(s, 0, start, 1080, 720);
    EXPECT_EQ(first.First, 360);
    EXPECT_EQ(first.Left, 720);
    // Not beyond the left margin into the page edge.
    EXPECT_EQ(DragIndentValue(s, 2, start, -5000, 720).Left, -1440);
    // The right marker measures from the column's right edge.
    EXPECT_EQ(DragIndentValue(s, 3, start, s.TextWidth - 720, s.TextWidth).Right, 720);
}

TEST_F(RulerDragTest, AltFreesDraggedValuesButNotClickedTabs)
{
    TFakeFormatServices fake;
    fake.altHeld = true;
    TFormatServicesScope scope(fake);
    EXPECT_EQ(DragMarginValue(s, 0, 1833, 1440), 1833);
    EXPECT_EQ(SnapTabPosition(1833, 1440), 1833);
    EXPECT_EQ(SnapTabPosition(1833, kUnset32), 1800);
}

TEST_F(RulerDragTest, AColumnGapMovedWholeLeavesEachColumnAtLeast720Twips)
{
    s.ColumnCount = 2;
    s.EqualColumns = false;
    s.ColumnWidth[0] = 4000;
    s.ColumnGap[0] = 720;
    s.ColumnWidth[1] = 4640;
    EXPECT_EQ(DragColumnGapWhole(s, 0, 360 + 360, 4000, 4640), 720);
    EXPECT_EQ(DragColumnGapWhole(s, 0, 9000, 4000, 4640), 4000 + 4640 - 720);
    // A column already narrower than 720 may stay so.
    EXPECT_EQ(DragColumnGapWhole(s, 0, 0, 500, 8140), 500);
}

TEST_F(RulerDragTest, HintsNameTheValueInTheUsersUnit)
{
    EXPECT_EQ(RulerHintText(2, s, 1440, false), "Page left margin (1\")");
    EXPECT_EQ(RulerHintText(7, s, -360, false), "First line outdent (0.25\")");
    EXPECT_EQ(RulerHintText(8, s, 720, true),
        "Left indent (0.5\") (selected paragraphs have not the same value of left indent each)");
    s.Mirrored = true;
    s.EvenPage = true;
    EXPECT_EQ(RulerHintText(3, s, 0, false), "Change page outside margin");
    EXPECT_EQ(RulerHintText(6, s, 1440, false), "Page inside margin (1\")");
}

// The snapshot of a document read by the load method and laid out: two paragraphs with different
// indents, then a two-cell table with 108-twip cell margins.
class RulerSnapshotTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        const std::filesystem::path file = temp.Path() / "snapshot.rtf";
        WriteBytes(file,
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw12240\\margl1440\\margr1440\\f0\\fs24 "
            "\\pard\\li720\\fi-360 First paragraph\\par \\pard\\li1440 Second paragraph\\par "
            "\\trowd\\trgaph108\\trleft-108\\cellx2000\\cellx5000\\pard\\intbl a\\cell b\\cell\\row "
            "\\pard After\\par}");
        doc = LoadForLayout(file);
        ASSERT_TRUE(doc);
        PaginateToEnd(*doc);
    }
    std::unique_ptr<TDoc> doc;
};

TEST_F(RulerSnapshotTest, MixedIndentsShowTheFirstParagraphsMarkersInactive)
{
    SetSelection(*doc, 0, 2, 1, 3, ssReplace);
    const TRulerSnapshot s = TakeRulerSnapshot(*doc);
    EXPECT_EQ(s.LeftIndent, kRulerMixed);
    const TRulerIndents shown = ShownIndents(s);
    EXPECT_TRUE(shown.FirstInactive);
    EXPECT_FALSE(shown.RightInactive);
    EXPECT_EQ(shown.Left, 720);
    EXPECT_EQ(shown.First, -360);
    // One paragraph alone: its own values, active.
    Deselect(*doc, 0);
    doc->Caret = { 1, 2, 0, 0 };
    const TRulerIndents one = ShownIndents(TakeRulerSnapshot(*doc));
    EXPECT_FALSE(one.FirstInactive);
    EXPECT_EQ(one.Left, 1440);
}

TEST_F(RulerSnapshotTest, ACaretInACellMeasuresFromTheCellsTextEdge)
{
    doc->Caret = { 3, 0, 0, 0 }; // the second cell
    const TRulerSnapshot s = TakeRulerSnapshot(*doc);
    // Cell text boundaries: the cell edges with the 108-twip margins inside them.
    EXPECT_EQ(s.CellLeft[0], -108 + 108);
    EXPECT_EQ(s.CellRight[0], 2000 - 108);
    EXPECT_EQ(s.CellLeft[1], 2000 + 108);
    EXPECT_EQ(s.CellRight[1], 5000 - 108);
    EXPECT_EQ(s.CellLeft[2], kRulerNoCell);
    EXPECT_EQ(s.CaretCellLeft, 2108);
    EXPECT_EQ(s.CaretCellRight, s.TextWidth - 4892);
    // A changed caret place in the same cell changes nothing the ruler shows.
    doc->Caret = { 3, 1, 0, 0 };
    EXPECT_TRUE(RulerSnapshotsEqual(s, TakeRulerSnapshot(*doc), false));
}

} // namespace
} // namespace vel::test
