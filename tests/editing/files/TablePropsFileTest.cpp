// The working copy behind the Table Properties dialog and the table dialogs' arithmetic, on small RTF
// files read through the load method and laid out: what each page changes in the copy, applied as
// one dcFormatRows step that Undo takes back exactly.
#include "document/doc/Doc.h"
#include "document/layout/pages/Paginate.h"
#include "document/paint/caret/Caret.h"
#include "editing/EditTestSupport.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/tables/FormatRowsStep.h"
#include "editing/tables/TableArgs.h"
#include "editing/tables/TableProps.h"
#include "editing/undo/UndoStack.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "support/EngineFixture.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vel {
namespace {

std::string Rtf(const std::string& body)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n" + body + "}";
}

// Two rows of three cells, 2000 twips each, starting at 0.
const std::string kGrid
    = Rtf("\\pard\\plain\\f0\\fs24 Before.\\par\n"
          "\\trowd\\cellx2000\\cellx4000\\cellx6000\\pard\\plain\\intbl a1\\cell b1\\cell c1\\cell\\row\n"
          "\\trowd\\cellx2000\\cellx4000\\cellx6000\\pard\\plain\\intbl a2\\cell b2\\cell c2\\cell\\row\n"
          "\\trowd\\cellx2000\\cellx4000\\cellx6000\\pard\\plain\\intbl a3\\cell b3\\cell c3\\cell\\row\n"
          "\\pard\\plain\\f0\\fs24 After.\\par\n");

class TablePropsFileTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        folder_ = test::NewDocumentFolder("tableprops");
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        EngineTest::TearDown();
    }
    std::unique_ptr<TDoc> LoadRtf(const std::string& rtf)
    {
        const std::filesystem::path file = folder_ / ("in" + std::to_string(++files_) + ".rtf");
        std::ofstream(file, std::ios::binary) << rtf;
        auto doc = test::LoadFixture(file);
        return doc;
    }
    static std::string Rows(TDoc& doc)
    {
        std::ostringstream out;
        for (int32_t p = 0; p < doc.ParCount(); ++p) {
            if (!doc.IsRowEndPar(p))
                continue;
            const TRowFormat& f = doc.GetRowOfPar(p)->Format;
            out << f.Align << ' ' << f.Left << ' ' << f.Height << ' ' << f.WidthPct << ' ' << int(f.HeaderRow)
                << ':';
            for (int32_t c = 0; c < UsableCellCount(f); ++c)
                out << ' ' << f.Cells[c].Right << '/' << int(f.Cells[c].VAlign) << '/' << f.Cells[c].BackColor
                    << '/' << f.Cells[c].Borders[0].Style << ',' << f.Cells[c].Borders[1].Style << ','
                    << f.Cells[c].Borders[2].Style << ',' << f.Cells[c].Borders[3].Style;
            out << '\n';
        }
        return out.str();
    }
    // Applies the model as the Table Properties command does; one Undo gives back the rows.
    void ApplyAndUndo(TDoc& doc, const TTablePropsModel& model, const std::string& before)
    {
        const TFormatRows_Request request = model.Request();
        ASSERT_FALSE(request.Rows.empty());
        ExecuteCommand<dcFormatRows>(doc, { .Request = &request });
        EXPECT_NE(Rows(doc), before);
        applied = Rows(doc);
        Undo(doc);
        EXPECT_EQ(Rows(doc), before);
    }
    static void Caret(TDoc& doc, int32_t par, int32_t offset)
    {
        SetCaret(doc, par, offset, mcDropSelection, 0);
    }

    std::string applied;
    std::filesystem::path folder_;
    int files_ = 0;
};

TEST_F(TablePropsFileTest, TablePageScalesWidthAlignsAndIndents)
{
    auto doc = LoadRtf(kGrid);
    Caret(*doc, 1, 0);
    TTablePropsModel model;
    ASSERT_TRUE(model.Load(*doc));
    EXPECT_EQ(model.Rows.size(), 3u);
    EXPECT_EQ(model.TableWidth(), 6000);
    EXPECT_EQ(model.SelectedRows, std::vector<int32_t> { 0 });
    ASSERT_EQ(model.SelectedCells.size(), 1u);
    EXPECT_EQ(model.Columns().size(), 3u);

    // Percent: the preferred width is the share of the text width in fiftieths of a percent.
    model.AvailableWidth = 12000;
    model.SetPercentWidth(true);
    EXPECT_EQ(model.Rows[0].WidthPct, 2500);
    model.SetTableWidthPermille(250); // 25.0 %: half the width
    EXPECT_EQ(model.TableWidth(), 3000);
    EXPECT_EQ(model.Rows[2].Cells[0].Right - model.Rows[2].Left, 1000);
    EXPECT_EQ(model.Rows[0].WidthPct, 1250);
    model.SetTableWidthTwips(4500);
    EXPECT_EQ(model.TableWidth(), 4500);
    EXPECT_EQ(model.Rows[1].WidthPct, 0);
    model.SetIndent(720);
    EXPECT_EQ(model.MinLeft(), 720);
    EXPECT_EQ(model.Rows[0].Cells[2].Right, 720 + 4500);
    model.SetAlignment(1);
    ApplyAndUndo(*doc, model, Rows(*doc));
    EXPECT_NE(applied.find("1 720 "), std::string::npos) << applied;
}

TEST_F(TablePropsFileTest, CellWidthsInUnitsAndPercent)
{
    auto doc = LoadRtf(kGrid);
    Caret(*doc, 1, 0);
    TTablePropsModel model;
    ASSERT_TRUE(model.Load(*doc));
    // Units: the cell and every edge after it move; the row grows.
    model.SetCellWidths(model.ColumnCells({ 0 }), false, 3000);
    EXPECT_EQ(model.Rows[1].Cells[0].Right - model.Rows[1].Left, 3000);
    EXPECT_EQ(model.TableWidth(), 7000);

    // Percent: the row keeps its width; the cells to the right give what they can spare, never
    // going below 180 twips.
    TTablePropsModel percent;
    ASSERT_TRUE(percent.Load(*doc));
    percent.SetCellWidths(percent.ColumnCells({ 0 }), true, 1000); // 100 % of the table
    for (const TRowFormat& row : percent.Rows) {
        EXPECT_EQ(row.Cells[2].Right - row.Left, 6000);
        EXPECT_EQ(row.Cells[1].Right - row.Cells[0].Right, kMinCellWidth);
        EXPECT_EQ(row.Cells[2].Right - row.Cells[1].Right, kMinCellWidth);
    }
    // Shrinking the last cell gives the freed width to its left neighbour.
    TTablePropsModel last;
    ASSERT_TRUE(last.Load(*doc));
    last.SetCellWidths(last.ColumnCells({ 2 }), true, 100); // 10 % = 600
    EXPECT_EQ(last.Rows[0].Cells[2].Right - last.Rows[0].Cells[1].Right, 600);
    EXPECT_EQ(last.Rows[0].Cells[1].Right - last.Rows[0].Cells[0].Right, 3400);
    EXPECT_EQ(last.TableWidth(), 6000);
    ApplyAndUndo(*doc, last, Rows(*doc));
}

TEST_F(TablePropsFileTest, RowsHeightsHeaderRowsAndCellAlignment)
{
    auto doc = LoadRtf(kGrid);
    // The second row alone may not repeat as a header row; the first may.
    Caret(*doc, 5, 0);
    TTablePropsModel model;
    ASSERT_TRUE(model.Load(*doc));
    EXPECT_EQ(model.SelectedRows, std::vector<int32_t> { 1 });
    EXPECT_FALSE(model.HeaderRowAllowed());
    EXPECT_FALSE(ToggleHeaderRows(*doc));
    model.SetHeight(-720);
    model.SetVAlign(model.TargetCells(false, false), 2);
    ApplyAndUndo(*doc, model, Rows(*doc));
    EXPECT_NE(applied.find("0 0 -720 0 0: 2000/2/-16777216"), std::string::npos) << applied;

    Caret(*doc, 1, 0);
    const std::string before = Rows(*doc);
    ASSERT_TRUE(ToggleHeaderRows(*doc));
    EXPECT_EQ(doc->GetRowOfPar(1)->Format.HeaderRow, 1);
    Caret(*doc, 1, 0);
    ASSERT_TRUE(ToggleHeaderRows(*doc)); // every selected row is one already: off again
    EXPECT_EQ(Rows(*doc), before);

    // Cell alignment 5: centred vertically, right-aligned paragraphs.
    Caret(*doc, 1, 0);
    ApplyCellAlignment(*doc, 5);
    EXPECT_EQ(doc->Caret.Par, 1);
    EXPECT_EQ(doc->GetRowOfPar(1)->Format.Cells[0].VAlign, 1);
    EXPECT_EQ(doc->GetRowOfPar(1)->Format.Cells[1].VAlign, 0);
    Undo(*doc);
    EXPECT_EQ(Rows(*doc), before);
}

TEST_F(TablePropsFileTest, BordersOfABlockAndShading)
{
    auto doc = LoadRtf(kGrid);
    // The block a1:b2.
    SetSelection(*doc, 1, 0, 6, 1, ssReplace);
    TTablePropsModel model;
    ASSERT_TRUE(model.Load(*doc));
    const std::vector<TCellRef> block = model.TargetCells(false, true);
    ASSERT_EQ(block.size(), 4u);
    const auto neighbours = model.FindNeighbours(block);
    EXPECT_EQ(neighbours[0].Sides, (1 << bsRight) | (1 << bsBottom));

    TBorderSide thick {};
    thick.Style = 1;
    thick.Width = 60;
    thick.Colour = kAutoColor;
    // Inside borders only: the block's outer sides go, the inside ones come.
    model.ApplyBorders(block, false, kOuterParts, kInsideParts, thick);
    const TRowFormat& r0 = model.Rows[0];
    EXPECT_EQ(r0.Cells[0].Borders[bsRight].Width, 60);
    EXPECT_EQ(r0.Cells[0].Borders[bsBottom].Width, 60);
    EXPECT_EQ(r0.Cells[0].Borders[bsLeft].Style, kNoBorderStyle);
    EXPECT_EQ(r0.Cells[1].Borders[bsRight].Style, kNoBorderStyle);
    // The cell beside the block loses the side facing it.
    EXPECT_EQ(r0.Cells[2].Borders[bsLeft].Style, kNoBorderStyle);
    const auto parts = model.DisplayedParts(block);
    EXPECT_EQ(parts[bpInsideH].Width, 60);
    EXPECT_EQ(parts[bpLeft].Style, kNoBorderStyle);

    // Shading of the block; a mixed target shows no common colour.
    model.SetShading(block, 0x00FF00);
    EXPECT_EQ(model.CommonShading(block), 0x00FF00);
    EXPECT_EQ(model.CommonShading(model.TargetCells(true, false)), kUnset32);
    ApplyAndUndo(*doc, model, Rows(*doc));
}

// Size 0 everywhere: no width, scale or share divides by it.
TEST_F(TablePropsFileTest, EmptyWidthsDivideByNothing)
{
    auto doc
        = LoadRtf(Rtf("\\trowd\\cellx0\\cellx0\\pard\\plain\\intbl a\\cell b\\cell\\row\n\\pard x\\par\n"));
    Caret(*doc, 0, 0);
    TTablePropsModel model;
    ASSERT_TRUE(model.Load(*doc));
    model.AvailableWidth = 0;
    model.Load(model.Sources, 0);
    EXPECT_GT(model.AvailableWidth, 0);
    for (TRowFormat& row : model.Rows)
        for (int32_t c = 0; c < UsableCellCount(row); ++c)
            row.Cells[c].Right = row.Left;
    EXPECT_EQ(model.TableWidth(), 0);
    model.SetTableWidthTwips(3000);
    model.SetTableWidthPermille(500);
    model.SetPercentWidth(true);
    model.SetCellWidths(model.TargetCells(true, true), true, 500);
    EXPECT_GE(model.TableWidth(), 0);
}

TEST_F(TablePropsFileTest, ConversionSeparatorsAndCounts)
{
    struct Case {
        const char* body;
        char16_t separator;
        int32_t columns;
        int32_t paragraphs;
    };
    const Case cases[] = {
        { "a,b\\par c,d\\par e,f\\par", kSepComma, 2, 3 },
        { "a\\tab b\\tab c\\par d\\tab e\\par f\\par", kSepParagraphs, 1, 3 },
        { "a-b\\par c\\endash d\\par", u'-', 2, 2 },
        { "x\\tab y\\par", kSepTab, 2, 1 },
    };
    for (const Case& c : cases) {
        auto doc = LoadRtf(Rtf(std::string("\\pard\\plain ") + c.body + " end\\par\n"));
        const int32_t last = doc->StoryCounts[stMain] - 1;
        SetSelection(*doc, 0, 0, last, 0, ssReplace);
        EXPECT_EQ(DetectTableSeparator(*doc), c.separator) << c.body;
        EXPECT_EQ(ConvertColumnCount(*doc, c.separator), c.columns) << c.body;
        EXPECT_EQ(SelectedParagraphCount(*doc), c.paragraphs) << c.body;
    }
    // 70 tabs never propose more than 63 columns.
    std::string tabs;
    for (int i = 0; i < 70; ++i)
        tabs += "x\\tab ";
    auto doc = LoadRtf(Rtf("\\pard\\plain " + tabs + "\\par end\\par\n"));
    SetSelection(*doc, 0, 0, 0, doc->ParAt(0)->CharCount - 1, ssReplace);
    EXPECT_EQ(ConvertColumnCount(*doc, kSepTab), 63);
}

TEST_F(TablePropsFileTest, SplitLimitAndSortKeys)
{
    std::string edges;
    std::string cells;
    for (int i = 1; i <= 62; ++i) {
        edges += "\\cellx" + std::to_string(i * 150);
        cells += "c\\cell ";
    }
    auto doc = LoadRtf(Rtf("\\trowd" + edges + "\\pard\\plain\\intbl " + cells + "\\row\n\\pard x\\par\n"));
    Caret(*doc, 0, 0);
    EXPECT_FALSE(SplitExceedsRowLimit(*doc, 2));
    EXPECT_TRUE(SplitExceedsRowLimit(*doc, 3));

    struct KeyCase {
        std::array<int32_t, 3> keys;
        int level;
        std::array<int32_t, 3> expected;
    };
    const KeyCase keyCases[] = {
        { { 1, 1, 0 }, 0, { 1, 2, 0 } }, // the first key takes the second's column: the second moves
        { { 1, 0, 3 }, 1, { 1, 0, 0 } }, // no second key: no third
        { { 1, 0, 3 }, 2, { 2, 1, 3 } }, // a third without a second: the second becomes column 1
    };
    for (const KeyCase& c : keyCases) {
        std::array<int32_t, 3> keys = c.keys;
        NormalizeSortKeys(keys, c.level, 4);
        EXPECT_EQ(keys, c.expected);
    }
}

} // namespace
} // namespace vel
