// The table commands the program's own way: small RTF files read through the load method into a
// document with a window, the commands run through the executor, the result saved as RTF and read
// back; every command undoes to exactly the document it found.
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/TabStops.h"
#include "document/paint/caret/Caret.h"
#include "document/text/TextExtraction.h"
#include "editing/EditTestSupport.h"
#include "editing/executor/CommandTable.h"
#include "editing/marks/MarkList.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/tables/FormatRowsStep.h"
#include "editing/tables/InsertTableSort.h"
#include "editing/tables/TableCommands.h"
#include "editing/tables/TableConvert.h"
#include "editing/tables/TableEditing.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "platform/TextConv.h"
#include "shell/Velcore.h"
#include "support/CorpusCopy.h"
#include "support/EngineFixture.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace vel {
namespace {

// A header and three rows of two cells; the edges at 2000 and 4000 twips.
const char* const kGridRtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
\pard\plain\f0\fs24 Before.\par
\trowd\cellx2000\cellx4000\pard\plain\intbl\f0\fs24 a1\cell b1\cell\row
\trowd\cellx2000\cellx4000\pard\plain\intbl\f0\fs24 a2\cell b2\cell\row
\trowd\cellx2000\cellx4000\pard\plain\intbl\f0\fs24 a3\cell b3\cell\row
\pard\plain\f0\fs24 After.\par
})";

std::string RowRtf(const std::string& edges, const std::string& cells)
{
    return "\\trowd" + edges + "\\pard\\plain\\intbl\\f0\\fs24 " + cells + "\\row\n";
}

std::string Rtf(const std::string& body)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n" + body + "}";
}

class TableFileTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        folder_ = test::NewDocumentFolder("tables");
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        EngineTest::TearDown();
    }

    std::unique_ptr<TDoc> LoadFile(const std::filesystem::path& file)
    {
        auto doc = test::LoadFixture(file);
        return doc;
    }
    std::unique_ptr<TDoc> LoadRtf(const std::string& rtf)
    {
        const std::filesystem::path file = folder_ / ("in" + std::to_string(++files_) + ".rtf");
        std::ofstream(file, std::ios::binary) << rtf;
        return LoadFile(file);
    }
    std::filesystem::path SaveRtf(TDoc& doc)
    {
        const std::filesystem::path file = folder_ / ("out" + std::to_string(++files_) + ".rtf");
        TDocSavingOptions options;
        options.Format = 0;
        options.FileName = file;
        options.Range = MainTextRange(doc);
        EXPECT_EQ(SaveDocument(doc, options), srOk);
        return file;
    }
    std::unique_ptr<TDoc> SaveAndReload(TDoc& doc) { return LoadFile(SaveRtf(doc)); }

    // The main text as "text|" per cell, "/" per row end and "text\n" per other paragraph.
    static std::string Shape(TDoc& doc)
    {
        std::string out;
        for (int32_t p = 0; p < doc.StoryCounts[stMain]; ++p) {
            const TPar* par = doc.ParAt(p);
            if (doc.IsRowEndPar(p)) {
                out += "/";
                continue;
            }
            out += Utf16ToUtf8(
                GetRangeTextInPar(doc, { { p, 0, 0, 0 }, { p, par->CharCount - 1, 0, 0 } }, 0));
            out += par->GetLastChar() == scCellEnd ? "|" : doc.IsParInTable(p) ? "~" : "\n";
        }
        return out;
    }
    // Everything an edit may change, table row values included.
    static std::string FullDump(TDoc& doc)
    {
        std::ostringstream out;
        out << test::DumpDoc(doc);
        for (const auto& row : doc.Rows) {
            const TRowFormat& f = row->Format;
            out << "row " << f.Left << ' ' << f.Height << ' ' << f.CellCount << ' ' << int(f.HeaderRow)
                << ':';
            for (int32_t c = 0; c < UsableCellCount(f); ++c)
                out << ' ' << f.Cells[c].Right << '/' << int(f.Cells[c].Merged) << int(f.Cells[c].MergeFirst)
                    << '/' << f.Cells[c].Borders[3].Width;
            out << '\n';
        }
        return out.str();
    }
    // The row values of the table rows in document order.
    static std::vector<TRowFormat> RowFormats(TDoc& doc)
    {
        std::vector<TRowFormat> formats;
        for (int32_t p = 0; p < doc.ParCount(); ++p)
            if (doc.IsRowEndPar(p))
                formats.push_back(doc.GetRowOfPar(p)->Format);
        return formats;
    }
    static void Caret(TDoc& doc, int32_t par, int32_t offset)
    {
        SetCaret(doc, par, offset, mcDropSelection, 0);
    }
    static void Select(TDoc& doc, int32_t sp, int32_t so, int32_t ep, int32_t eo)
    {
        SetSelection(doc, sp, so, ep, eo, ssReplace);
    }
    // Runs a command, checks that one Undo restores the document exactly and one Redo the result.
    template <TDocCommand Code> void Run(TDoc& doc, TArgsOf<Code> args = {})
    {
        const std::string before = FullDump(doc);
        ExecuteCommand<Code>(doc, std::move(args));
        const std::string after = FullDump(doc);
        if (after == before)
            return;
        Undo(doc);
        EXPECT_EQ(FullDump(doc), before) << CommandName(Code) << " undone";
        Redo(doc);
        EXPECT_EQ(FullDump(doc), after) << CommandName(Code) << " redone";
    }

    std::filesystem::path folder_;
    int files_ = 0;
};

// A 3 x 2 table inserted inside a paragraph splits it; one inserted right under a table keeps an
// ordinary paragraph between them; one at the end of the text does not end the story.
TEST_F(TableFileTest, InsertTableStartsAParagraphAndNeverJoinsOrEndsTheStory)
{
    auto doc = LoadRtf(Rtf("\\pard\\plain\\f0\\fs24 Hello world\\par\n"));
    Caret(*doc, 0, 5);
    Run<dcInsertTable>(*doc, { .Rows = 3, .Columns = 2 });
    EXPECT_EQ(Shape(*doc), "Hello\n||/||/||/ world\n");
    EXPECT_EQ(doc->Caret.Par, 1);
    Caret(*doc, 10, 0);
    Run<dcInsertTable>(*doc, { .Rows = 1, .Columns = 1 });
    EXPECT_EQ(Shape(*doc), "Hello\n||/||/||/\n|/ world\n");
    Caret(*doc, 13, 6);
    Run<dcInsertTable>(*doc, { .Rows = 1, .Columns = 2 });
    auto back = SaveAndReload(*doc);
    EXPECT_EQ(Shape(*back), "Hello\n||/||/||/\n|/ world\n||/\n");
    const std::vector<TRowFormat> rows = RowFormats(*back);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].CellCount, 2);
}

// Tab selects the next cell's text; in the last cell it adds a row whose cells are not merged.
TEST_F(TableFileTest, TabMovesThroughCellsAndAddsARowAtTheEnd)
{
    auto doc = LoadRtf(Rtf(RowRtf("\\clvmgf\\cellx2000\\cellx4000", "a1\\cell b1\\cell")
        + RowRtf("\\clvmrg\\cellx2000\\cellx4000", "\\cell b2\\cell")
        + "\\pard\\plain\\f0\\fs24 After.\\par\n"));
    Caret(*doc, 0, 1);
    Run<dcGoToNextCell>(*doc);
    EXPECT_EQ(doc->Caret.Par, 1);
    ASSERT_TRUE(HasSelection(*doc));
    EXPECT_EQ((*doc->Selection)[0].End.Offset, 2);
    Caret(*doc, 4, 1);
    Run<dcGoToNextCell>(*doc);
    EXPECT_EQ(Shape(*doc), "a1|b1|/|b2|/||/After.\n");
    const std::vector<TRowFormat> rows = RowFormats(*doc);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].Cells[0].Merged, 0);
    EXPECT_EQ(doc->Caret.Par, 6);
    GoToPrevCell(*doc, doc->Caret.Par);
    EXPECT_EQ(doc->Caret.Par, 4);
}

// Rows above and below the selected rows copy them; Enter on a row-end mark adds a copy below.
TEST_F(TableFileTest, InsertRowsAboveBelowAndAtTheRowEnd)
{
    auto doc = LoadRtf(kGridRtf);
    Select(*doc, 1, 0, 4, 1); // a1 .. a2
    Run<dcInsertRowsAbove>(*doc);
    EXPECT_EQ(Shape(*doc), "Before.\n||/||/a1|b1|/a2|b2|/a3|b3|/After.\n");
    Caret(*doc, 15, 0); // a3
    Run<dcInsertRowsBelow>(*doc);
    EXPECT_EQ(Shape(*doc), "Before.\n||/||/a1|b1|/a2|b2|/a3|b3|/||/After.\n");
    Caret(*doc, 9, 0); // the row end after a1 b1
    Run<dcInsertAtTableMarker>(*doc, {});
    EXPECT_EQ(Shape(*SaveAndReload(*doc)), "Before.\n||/||/a1|b1|/||/a2|b2|/a3|b3|/||/After.\n");
}

// The four deletion modes: rows, the table, cells shifting left (the row gets narrower) and cells
// shifting up (the contents below move up, the lowest cell stays empty). The only cell of a one-row
// table deleted with its neighbours shifting left takes the row with it.
TEST_F(TableFileTest, DeleteCellsInAllFourModes)
{
    auto doc = LoadRtf(kGridRtf);
    Caret(*doc, 4, 0); // a2
    Run<dcDeleteCells>(*doc, { .Mode = dcmRows });
    EXPECT_EQ(Shape(*doc), "Before.\na1|b1|/a3|b3|/After.\n");
    Caret(*doc, 1, 0);
    Run<dcDeleteCells>(*doc, { .Mode = dcmShiftLeft });
    EXPECT_EQ(Shape(*doc), "Before.\nb1|/a3|b3|/After.\n");
    std::vector<TRowFormat> rows = RowFormats(*doc);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].CellCount, 1);
    EXPECT_EQ(rows[0].Cells[0].Right, 2000);
    Run<dcDeleteCells>(*doc, { .Mode = dcmTable });
    EXPECT_EQ(Shape(*doc), "Before.\nAfter.\n");

    doc = LoadRtf(kGridRtf);
    Caret(*doc, 2, 0); // b1
    Run<dcDeleteCells>(*doc, { .Mode = dcmShiftUp });
    EXPECT_EQ(Shape(*SaveAndReload(*doc)), "Before.\na1|b2|/a2|b3|/a3||/After.\n");

    doc = LoadRtf(Rtf("\\pard\\plain\\f0\\fs24 Before.\\par\n" + RowRtf("\\cellx2000", "only\\cell")
        + "\\pard\\plain\\f0\\fs24 After.\\par\n"));
    Caret(*doc, 1, 0);
    Run<dcDeleteCells>(*doc, { .Mode = dcmShiftLeft });
    EXPECT_EQ(Shape(*doc), "Before.\nAfter.\n");
}

// Two empty cells side by side merge into one empty cell with the second's right edge; two cells
// with text keep both texts as paragraphs of one cell.
TEST_F(TableFileTest, MergeCellsInARow)
{
    auto doc = LoadRtf(Rtf(RowRtf("\\cellx2000\\cellx4000\\cellx6000", "\\cell\\cell z\\cell")
        + RowRtf("\\cellx2000\\cellx4000\\cellx6000", "x\\cell y\\cell z\\cell")
        + "\\pard\\plain\\f0\\fs24 After.\\par\n"));
    Select(*doc, 0, 0, 1, 1);
    EXPECT_TRUE(GetMergeBlock(*doc).CanMerge);
    Run<dcMergeCells>(*doc);
    EXPECT_EQ(Shape(*doc), "|z|/x|y|z|/After.\n");
    std::vector<TRowFormat> rows = RowFormats(*doc);
    EXPECT_EQ(rows[0].CellCount, 2);
    EXPECT_EQ(rows[0].Cells[0].Right, 4000);
    EXPECT_EQ(rows[0].Cells[0].Merged, 0);
    Select(*doc, 3, 0, 4, 2);
    Run<dcMergeCells>(*doc);
    auto back = SaveAndReload(*doc);
    EXPECT_EQ(Shape(*back), "|z|/x~y|z|/After.\n");
    EXPECT_EQ(RowFormats(*back)[1].Cells[0].Right, 4000);
}

// Merging one column over three rows: the top cell holds all three texts and starts the group, the
// lower cells continue it with one empty paragraph each.
TEST_F(TableFileTest, MergeCellsDownAColumn)
{
    auto doc = LoadRtf(kGridRtf);
    Select(*doc, 1, 0, 7, 2); // a1 .. a3
    const TMergeBlock block = GetMergeBlock(*doc);
    ASSERT_TRUE(block.CanMerge);
    EXPECT_EQ(block.LastRow - block.FirstRow, 2);
    Run<dcMergeCells>(*doc);
    EXPECT_EQ(Shape(*doc), "Before.\na1~a2~a3|b1|/|b2|/|b3|/After.\n");
    std::vector<TRowFormat> rows = RowFormats(*doc);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].Cells[0].Merged && rows[0].Cells[0].MergeFirst);
    EXPECT_TRUE(rows[1].Cells[0].Merged && !rows[1].Cells[0].MergeFirst);
    EXPECT_TRUE(rows[2].Cells[0].Merged && !rows[2].Cells[0].MergeFirst);
    auto back = SaveAndReload(*doc);
    rows = RowFormats(*back);
    EXPECT_TRUE(rows[2].Cells[0].Merged && !rows[2].Cells[0].MergeFirst);
    // Merging the second column of rows whose first column is merged already leaves the lower row
    // made only of continuation cells: the repair takes it away.
    doc = LoadRtf(Rtf(RowRtf("\\clvmgf\\cellx2000\\cellx4000", "a\\cell x\\cell")
        + RowRtf("\\clvmrg\\cellx2000\\cellx4000", "\\cell y\\cell")
        + "\\pard\\plain\\f0\\fs24 After.\\par\n"));
    Select(*doc, 1, 0, 4, 1);
    Run<dcMergeCells>(*doc);
    EXPECT_EQ(Shape(*SaveAndReload(*doc)), "a|x~y|/After.\n");

    // b1 and a2 (a Ctrl-selection) form no rectangle: they cannot merge.
    doc = LoadRtf(kGridRtf);
    doc->Selection->SetRange(2, 0, 2, 3);
    doc->Selection->AppendRange(TTextRange { { 4, 0, 0, 0 }, { 4, 3, 0, 0 } });
    EXPECT_FALSE(GetMergeBlock(*doc).CanMerge);
}

// A cell of five paragraphs split into two columns keeps three and gives two to the new cell; split
// into two rows, its column gets a row of its own while the other columns span both rows.
TEST_F(TableFileTest, SplitCellsIntoColumnsAndRows)
{
    auto doc
        = LoadRtf(Rtf(RowRtf("\\cellx2000\\cellx4000", "p1\\par p2\\par p3\\par p4\\par p5\\cell b\\cell")
            + "\\pard\\plain\\f0\\fs24 After.\\par\n"));
    Caret(*doc, 0, 0);
    Run<dcSplitCells>(*doc, { .Columns = 2, .Rows = 1 });
    EXPECT_EQ(Shape(*doc), "p1~p2~p3|p4~p5|b|/After.\n");
    std::vector<TRowFormat> rows = RowFormats(*doc);
    EXPECT_EQ(rows[0].CellCount, 3);
    EXPECT_EQ(rows[0].Cells[0].Right, 1000);
    EXPECT_EQ(rows[0].Cells[1].Right, 2000);

    doc = LoadRtf(Rtf(RowRtf("\\cellx2000\\cellx4000", "a\\par b\\cell c\\cell")
        + "\\pard\\plain\\f0\\fs24 After.\\par\n"));
    Caret(*doc, 0, 0);
    Run<dcSplitCells>(*doc, { .Columns = 1, .Rows = 2 });
    EXPECT_EQ(Shape(*doc), "a|c|/b||/After.\n");
    rows = RowFormats(*doc);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].Cells[1].MergeFirst);
    EXPECT_TRUE(rows[1].Cells[1].Merged && !rows[1].Cells[1].MergeFirst);
    EXPECT_FALSE(rows[1].Cells[0].Merged);
}

// Splitting before the second row leaves two tables with an ordinary paragraph between them.
TEST_F(TableFileTest, SplitTableAndDistributeColumns)
{
    auto doc = LoadRtf(kGridRtf);
    Caret(*doc, 4, 1);
    Run<dcSplitTable>(*doc);
    EXPECT_EQ(Shape(*doc), "Before.\na1|b1|/\na2|b2|/a3|b3|/After.\n");
    EXPECT_FALSE(doc->InSameTable(1, 5));

    doc = LoadRtf(Rtf(RowRtf("\\cellx1000\\cellx4000\\cellx6000", "a\\cell b\\cell c\\cell")
        + "\\pard\\plain\\f0\\fs24 After.\\par\n"));
    Caret(*doc, 0, 0);
    Run<dcDistributeColumns>(*doc);
    const std::vector<TRowFormat> rows = RowFormats(*SaveAndReload(*doc));
    EXPECT_EQ(rows[0].Cells[0].Right, 2000);
    EXPECT_EQ(rows[0].Cells[1].Right, 4000);
    EXPECT_EQ(rows[0].Cells[2].Right, 6000);

    // Distributing the rows: a tall row and a short one both get the average of their heights.
    doc = LoadRtf(Rtf(RowRtf("\\cellx2000", "a\\par b\\par c\\par d\\cell") + RowRtf("\\cellx2000", "e\\cell")
        + "\\pard\\plain\\f0\\fs24 After.\\par\n"));
    Caret(*doc, 0, 0);
    Run<dcDistributeRows>(*doc);
    const std::vector<TRowFormat> even = RowFormats(*doc);
    ASSERT_EQ(even.size(), 2u);
    EXPECT_GT(even[0].Height, 500);
    EXPECT_EQ(even[0].Height, even[1].Height);
}

// The repair: a row made only of continuation cells goes; an automatic row whose cells are all merged
// keeps at least 360 twips; a group's top cell without a continuation below stops being merged.
TEST_F(TableFileTest, RepairTableRestoresTheMergeRules)
{
    auto doc = LoadRtf(Rtf(RowRtf("\\clvmgf\\cellx2000\\clvmgf\\cellx4000", "a\\cell b\\cell")
        + RowRtf("\\clvmrg\\cellx2000\\clvmrg\\cellx4000", "\\cell\\cell")
        + RowRtf("\\clvmgf\\cellx2000\\cellx4000", "c\\cell d\\cell")
        + "\\pard\\plain\\f0\\fs24 After.\\par\n"));
    ASSERT_EQ(RowFormats(*doc).size(), 3u);
    const std::string before = FullDump(*doc);
    auto op = BeginOperation(*doc, 61);
    const bool deleted = RepairTable(*doc, 0);
    CommitOperation(*doc, std::move(op));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(Shape(*doc), "a|b|/c|d|/After.\n");
    const std::vector<TRowFormat> rows = RowFormats(*doc);
    EXPECT_EQ(rows[0].Cells[0].Merged, 0);
    EXPECT_EQ(rows[1].Cells[0].MergeFirst, 0);
    Undo(*doc);
    EXPECT_EQ(FullDump(*doc), before);
}

// Columns inserted left of two selected cells of a three-cell row: five cells, the table wider by
// twice the width of the cell right of the edge; a row without that edge keeps its cells.
TEST_F(TableFileTest, InsertColumnsLeftAndRight)
{
    auto doc = LoadRtf(Rtf(RowRtf("\\cellx1000\\cellx3000\\cellx6000", "a\\cell b\\cell c\\cell")
        + RowRtf("\\cellx1500\\cellx6000", "d\\cell e\\cell") + "\\pard\\plain\\f0\\fs24 After.\\par\n"));
    Select(*doc, 1, 0, 2, 1); // b and c
    Run<dcInsertColumnsLeft>(*doc);
    EXPECT_EQ(Shape(*doc), "a|||b|c|/d|e|/After.\n");
    std::vector<TRowFormat> rows = RowFormats(*doc);
    EXPECT_EQ(rows[0].CellCount, 5);
    EXPECT_EQ(rows[0].Cells[4].Right, 6000 + 2 * 2000);
    EXPECT_EQ(rows[1].CellCount, 2);
    EXPECT_EQ(rows[1].Cells[1].Right, 6000);
    Caret(*doc, 6, 0); // d
    Run<dcInsertColumnsRight>(*doc);
    EXPECT_EQ(Shape(*SaveAndReload(*doc)), "a|||b|c|/d||e|/After.\n");
}

// A long cell is answered from the table caches; a structural command empties them, so the answers
// after it (the layout fills the caches again) are those of the new structure.
TEST_F(TableFileTest, StructuralCommandsResetTheTableCaches)
{
    std::string cell;
    for (int i = 0; i < 70; ++i)
        cell += "p\\par ";
    auto doc = LoadRtf(Rtf(RowRtf("\\cellx2000\\cellx4000", cell + "end\\cell b\\cell")
        + "\\pard\\plain\\f0\\fs24 After.\\par\n"));
    TTextRange range;
    doc->GetCellRange(5, range);
    EXPECT_EQ(range.End.Par, 70);
    EXPECT_GT(doc->CellCacheSize(), 0u);
    Caret(*doc, 5, 0);
    ExecuteCommand<dcInsertRowsAbove>(*doc);
    doc->GetCellRange(10, range);
    EXPECT_EQ(range.Start.Par, 3);
    EXPECT_EQ(range.End.Par, 73);
}

// A click on a column marker: every row with an edge there gets a cell as wide as the narrowest cell
// ending at the edge, the cells after it moving right.
TEST_F(TableFileTest, InsertColumnAtTheMarker)
{
    auto doc = LoadRtf(kGridRtf);
    TPendingTableInsert insert;
    insert.Kind = 2;
    insert.TablePar = 1;
    insert.EdgeX = 2000;
    Caret(*doc, 1, 0);
    Run<dcInsertAtTableMarker>(*doc, { .Insert = &insert });
    EXPECT_EQ(Shape(*doc), "Before.\na1||b1|/a2||b2|/a3||b3|/After.\n");
    const std::vector<TRowFormat> rows = RowFormats(*SaveAndReload(*doc));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].Cells[1].Right, 4000);
    EXPECT_EQ(rows[2].Cells[2].Right, 6000);

    // With both columns selected the new column at their right edge shares their width: the table
    // keeps its 4000 twips, three columns of about 1333 (the last edge snaps to the table's 4000).
    doc = LoadRtf(kGridRtf);
    Select(*doc, 1, 0, 8, 2);
    ASSERT_EQ(doc->TableSelectionType(), 3);
    insert.EdgeX = 4000;
    Run<dcInsertAtTableMarker>(*doc, { .Insert = &insert });
    const std::vector<TRowFormat> shared = RowFormats(*doc);
    EXPECT_EQ(shared[0].CellCount, 3);
    EXPECT_EQ(shared[0].Cells[0].Right, 1333);
    EXPECT_EQ(shared[0].Cells[1].Right, 2666);
    EXPECT_EQ(shared[0].Cells[2].Right, 4000);
    EXPECT_EQ(shared[2].Cells[2].Right, 4000);
}

// No row may pass 63 cells: the command refuses with the message and changes nothing.
TEST_F(TableFileTest, InsertColumnsRefusesPastTheCellLimit)
{
    std::string edges;
    std::string cells;
    for (int c = 1; c <= 63; ++c) {
        edges += "\\cellx" + std::to_string(c * 100);
        cells += "\\cell ";
    }
    auto doc = LoadRtf(Rtf(RowRtf(edges, cells) + "\\pard\\plain\\f0\\fs24 After.\\par\n"));
    const std::string before = FullDump(*doc);
    Caret(*doc, 0, 0);
    ExecuteCommand<dcInsertColumnsLeft>(*doc);
    EXPECT_EQ(FullDump(*doc), before);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_NE(messages.shown.back().text.find("maximum number of columns"), std::string::npos);
    messages.shown.clear();
    ExecuteCommand<dcInsertCells>(*doc, {});
    EXPECT_EQ(FullDump(*doc), before);
    EXPECT_FALSE(messages.shown.empty());
}

// Inserting cells shifting right adds cells in the selected row only; shifting down, the selected
// cell's column moves down a row and a row joins the table.
TEST_F(TableFileTest, InsertCellsShiftingRightAndDown)
{
    auto doc = LoadRtf(kGridRtf);
    Caret(*doc, 5, 0); // b2
    Run<dcInsertCells>(*doc, {});
    EXPECT_EQ(Shape(*doc), "Before.\na1|b1|/a2||b2|/a3|b3|/After.\n");
    doc = LoadRtf(kGridRtf);
    Caret(*doc, 2, 0); // b1
    Run<dcInsertCells>(*doc, { .ShiftDown = true });
    EXPECT_EQ(Shape(*SaveAndReload(*doc)), "Before.\na1||/a2|b1|/a3|b2|/|b3|/After.\n");
}

// Table to text with commas joins each row's cells; with paragraph ends every cell becomes a
// paragraph. Text to table with paragraph ends makes each paragraph a cell; a hyphen with three
// columns splits "left-right" into two cells and an empty one.
TEST_F(TableFileTest, TableToTextAndBack)
{
    auto doc = LoadRtf(Rtf(RowRtf("\\cellx2000\\cellx4000", "a1\\cell b1\\cell")
        + RowRtf("\\cellx2000\\cellx4000", "a2\\cell b2\\cell") + "\\pard\\plain\\f0\\fs24 After.\\par\n"));
    Caret(*doc, 0, 0);
    Run<dcTableToText>(*doc, { .Separator = ',' });
    EXPECT_EQ(Shape(*SaveAndReload(*doc)), "a1,b1\na2,b2\nAfter.\n");
    doc = LoadRtf(Rtf(RowRtf("\\cellx2000\\cellx4000", "a1\\cell b1\\cell")
        + RowRtf("\\cellx2000\\cellx4000", "a2\\cell b2\\cell") + "\\pard\\plain\\f0\\fs24 After.\\par\n"));
    Caret(*doc, 0, 0);
    Run<dcTableToText>(*doc, { .Separator = kSeparatorParagraphs });
    EXPECT_EQ(Shape(*doc), "a1\nb1\na2\nb2\nAfter.\n");
    Undo(*doc);
    Run<dcTableToText>(*doc, { .Separator = kSeparatorTabs });
    auto tabbed = SaveAndReload(*doc);
    EXPECT_EQ(Shape(*tabbed), "a1\tb1\na2\tb2\nAfter.\n");
    const TTabTable* stops = TabManager().Table(tabbed->ParAt(0)->Format.Get(ppTabs));
    ASSERT_NE(stops, nullptr);
    ASSERT_EQ(stops->Count(), 2);
    EXPECT_EQ(TabStopPosition(stops->Stops[0]), 2000);

    doc = LoadRtf(Rtf("\\pard\\plain\\f0\\fs24 one\\par two\\par three\\par four\\par After.\\par\n"));
    Select(*doc, 0, 0, 3, 4);
    Run<dcTextToTable>(*doc, { .Columns = 2, .Rows = 2, .Separator = kSeparatorParagraphs });
    EXPECT_EQ(Shape(*SaveAndReload(*doc)), "one|two|/three|four|/After.\n");

    doc = LoadRtf(Rtf("\\pard\\plain\\f0\\fs24 left-right\\par After.\\par\n"));
    Select(*doc, 0, 0, 0, 10);
    Run<dcTextToTable>(*doc, { .Columns = 3, .Rows = 1, .Separator = '-' });
    EXPECT_EQ(Shape(*doc), "left|right||/After.\n");
    EXPECT_EQ(RowFormats(*doc)[0].CellCount, 3);
}

// Rows put under a table of the same column count take its edges.
TEST_F(TableFileTest, MatchTableAboveTakesTheUpperEdges)
{
    auto doc = LoadRtf(Rtf(RowRtf("\\cellx2000\\cellx4000", "a\\cell b\\cell")
        + RowRtf("\\cellx2500\\cellx5000", "c\\cell d\\cell")
        + RowRtf("\\cellx2500\\cellx5000", "e\\cell f\\cell") + "\\pard\\plain\\f0\\fs24 After.\\par\n"));
    Caret(*doc, 3, 0);
    Run<dcMatchTableAbove>(*doc, { .FirstPar = 3 });
    const std::vector<TRowFormat> rows = RowFormats(*SaveAndReload(*doc));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].Cells[0].Right, 2000);
    EXPECT_EQ(rows[2].Cells[1].Right, 4000);
}

// One column of keys sorted through the executor; `header` puts a header row above them.
struct TSortCase {
    const char* Name;
    std::vector<std::string> Keys;
    std::vector<int8_t> Settings;
    std::string Sorted; // the first cells in their new order, joined by ","
};

std::string SortRtf(const std::vector<std::string>& keys, bool header)
{
    std::string body = "\\pard\\plain\\f0\\fs24\\lang1033 Before.\\par\n";
    if (header)
        body += "\\trowd\\trhdr\\cellx2000\\cellx4000\\pard\\plain\\intbl\\f0\\fs24\\lang1033 Key\\cell "
                "Head\\cell\\row\n";
    int n = 0;
    for (const std::string& key : keys)
        body += "\\trowd\\cellx2000\\cellx4000\\pard\\plain\\intbl\\f0\\fs24\\lang1033 " + key + "\\cell r"
            + std::to_string(++n) + "\\cell\\row\n";
    return Rtf(body + "\\pard\\plain\\f0\\fs24 After.\\par\n");
}

class TableSortTest : public TableFileTest, public ::testing::WithParamInterface<TSortCase> { };

TEST_P(TableSortTest, SortsRowsByTheirKeys)
{
    const TSortCase& c = GetParam();
    auto doc = LoadRtf(SortRtf(c.Keys, true));
    Caret(*doc, 2, 0);
    TSortRowsSettings settings;
    settings.Keys = { 0, 0, 0 };
    for (size_t k = 0; k < c.Settings.size(); ++k)
        settings.Keys[k] = c.Settings[k];
    Run<dcSortTableRows>(*doc, { .Settings = &settings });
    auto back = SaveAndReload(*doc);
    std::string order;
    for (int32_t p = 1; p < back->ParCount() && back->IsParInTable(p); p = back->LastParOfRow(p) + 1) {
        const TPar* par = back->ParAt(p);
        order += (order.empty() ? "" : ",")
            + Utf16ToUtf8(GetRangeTextInPar(*back, { { p, 0, 0, 0 }, { p, par->CharCount - 1, 0, 0 } }, 0));
    }
    EXPECT_EQ(order, std::string("Key,") + c.Sorted);
}

INSTANTIATE_TEST_SUITE_P(Keys, TableSortTest,
    ::testing::Values(TSortCase { "Numbers", { "10", "9", "1,000" }, { 1 }, "9,10,1,000" },
        TSortCase { "OneWordMakesText", { "10", "9", "1,000", "ten" }, { 1 }, "1,000,10,9,ten" },
        TSortCase {
            "CurrencyWords", { "7 dollars", "5 euros", "6 euro" }, { 1 }, "5 euros,6 euro,7 dollars" },
        TSortCase { "Descending", { "b", "a", "c" }, { -1 }, "c,b,a" },
        TSortCase {
            "Dates", { "3/15/2021", "1/2/2020", "12/31/2019" }, { 1 }, "12/31/2019,1/2/2020,3/15/2021" },
        TSortCase { "IgnoringCase", { "b", "A", "a", "B" }, { 1, 2 }, "A,a,b,B" },
        TSortCase { "SecondKeyDecides", { "x", "x", "a" }, { 1, -2 }, "a,x,x" }),
    [](const auto& info) { return std::string(info.param.Name); });

// A row with fewer cells than the key column has an empty key, which sorts before any text.
TEST_F(TableFileTest, ShortRowSortsFirst)
{
    auto doc = LoadRtf(Rtf("\\pard\\plain\\f0\\fs24 Before.\\par\n"
        + RowRtf("\\cellx2000\\cellx4000", "1\\cell b\\cell") + RowRtf("\\cellx4000", "2\\cell")
        + RowRtf("\\cellx2000\\cellx4000", "3\\cell a\\cell") + "\\pard\\plain\\f0\\fs24 After.\\par\n"));
    Caret(*doc, 1, 0);
    TSortRowsSettings settings;
    settings.Keys = { 2, 0, 0 };
    Run<dcSortTableRows>(*doc, { .Settings = &settings });
    EXPECT_EQ(Shape(*doc), "Before.\n2|/3|a|/1|b|/After.\n");
}

// Marks inside a row travel with it; a bookmark around all the sorted rows still encloses them.
TEST_F(TableFileTest, SortingKeepsMarksWithTheirRows)
{
    auto doc = LoadRtf(Rtf("\\pard\\plain\\f0\\fs24\\lang1033 Before.\\par\n"
                           "{\\*\\bkmkstart all}"
        + RowRtf("\\cellx2000\\cellx4000", "b\\cell {\\*\\bkmkstart second}two{\\*\\bkmkend second}\\cell")
        + RowRtf("\\cellx2000\\cellx4000",
            "a\\cell {\\field{\\*\\fldinst{HYPERLINK \"http://example.org/\"}}{\\fldrslt{one}}}\\cell")
        + RowRtf("\\cellx2000\\cellx4000", "c\\cell three{\\*\\bkmkend all}\\cell")
        + "\\pard\\plain\\f0\\fs24 After.\\par\n"));
    const size_t marks = doc->Marks.size();
    ASSERT_GE(marks, 3u);
    Caret(*doc, 1, 0);
    Run<dcSortTableRows>(*doc, {});
    EXPECT_EQ(Shape(*doc), "Before.\na|one|/b|two|/c|three|/After.\n");
    auto back = SaveAndReload(*doc);
    ASSERT_EQ(back->Marks.size(), marks);
    UpdateMarks(*back);
    for (const auto& mark : back->Marks) {
        const TTextRange range = MarkRange(*back, *mark);
        const std::string text = Utf16ToUtf8(GetRangeTextFull(*back, range, 0));
        if (mark->Kind == mkBookmark && mark->Text == u"second") {
            EXPECT_EQ(text, "two");
        }
        if (mark->Kind == mkBookmark && mark->Text == u"all") {
            EXPECT_NE(text.find("one"), std::string::npos);
            EXPECT_NE(text.find("two"), std::string::npos);
        }
    }
    const auto link = std::find_if(back->Marks.begin(), back->Marks.end(),
        [](const auto& mark) { return mark->Kind == mkField && mark->FieldType == 88; });
    ASSERT_NE(link, back->Marks.end());
    EXPECT_EQ(MarkRange(*back, **link).Start.Par, 2);
}

// New row values from a caller: an edge within 3 twips of one the table has takes that edge, and
// the requested alignment goes to the caret's cell.
TEST_F(TableFileTest, FormatRowsSnapsEdgesAndAlignsTheCell)
{
    auto doc = LoadRtf(kGridRtf);
    Caret(*doc, 4, 0); // a2
    TFormatRows_Request request;
    request.TablePar = 4;
    request.ParAlign = 1;
    request.Rows.push_back(doc->GetRowOfPar(4));
    request.Formats.push_back(request.Rows[0]->Format);
    request.Formats[0].Cells[0].Right = 2003;
    request.Formats[0].Cells[1].Right = 4500;
    Run<dcFormatRows>(*doc, { .Request = &request });
    auto back = SaveAndReload(*doc);
    const std::vector<TRowFormat> rows = RowFormats(*back);
    EXPECT_EQ(rows[1].Cells[0].Right, 2000);
    EXPECT_EQ(rows[1].Cells[1].Right, 4500);
    EXPECT_EQ(back->ParAt(4)->Format.Get(ppAlignment), 1);
    EXPECT_EQ(back->ParAt(5)->Format.Get(ppAlignment), 0);
}

// Every row holds as many cell-end paragraphs as its value counts cells, and every table closes with
// a row end.
std::string TableStructureFault(TDoc& doc)
{
    int32_t cells = 0;
    for (int32_t p = 0; p < doc.ParCount(); ++p) {
        if (!doc.IsParInTable(p)) {
            if (cells > 0)
                return "a table without its row end before paragraph " + std::to_string(p);
            continue;
        }
        if (doc.IsRowEndPar(p)) {
            const TTableRow* row = doc.GetRowOfPar(p);
            if (!row || row->Format.CellCount != cells)
                return "row ending at " + std::to_string(p) + " has " + std::to_string(cells)
                    + " cells, its value " + std::to_string(row ? row->Format.CellCount : -1);
            cells = 0;
        } else if (doc.IsCellEndPar(p)) {
            ++cells;
        }
    }
    return {};
}

// A file whose last cells lack their row end: the loaded document holds no table without one, and
// the commands and queries on what is left stay within the story.
TEST_F(TableFileTest, TableWithoutItsRowEndIsRepairedOnLoad)
{
    for (const std::string& tail : { std::string("\\pard\\plain\\intbl\\f0\\fs24 c\\cell d\\cell\n"),
             std::string(
                 "\\pard\\plain\\intbl\\f0\\fs24 c\\cell d\\cell\n\\pard\\plain\\f0\\fs24 After.\\par\n") }) {
        auto doc = LoadRtf(Rtf(RowRtf("\\cellx2000\\cellx4000", "a\\cell b\\cell") + tail));
        EXPECT_EQ(TableStructureFault(*doc), "") << tail;
        const int32_t last = doc->StoryCounts[stMain] - 1;
        EXPECT_FALSE(doc->IsParInTable(last)) << tail;
        for (int32_t p = 0; p <= last; ++p)
            if (doc->IsParInTable(p)) {
                EXPECT_LE(doc->LastParOfRow(p), last);
                EXPECT_LE(doc->LastParOfCell(p), last);
            }
        Caret(*doc, 0, 0);
        Run<dcInsertRowsBelow>(*doc);
        EXPECT_EQ(TableStructureFault(*doc), "");
    }
}

class TableRandomEditTest : public TableFileTest, public ::testing::WithParamInterface<const char*> { };

// Random table commands on random cells and blocks: each undoes and redoes exactly, the tables stay
// well formed, and undoing everything gives back the document as loaded.
TEST_P(TableRandomEditTest, UndoAllRestoresTheDocument)
{
    std::unique_ptr<TDoc> doc;
    if (std::string(GetParam()) == "grid")
        doc = LoadRtf(kGridRtf);
    else
        doc = LoadFile(test::PrivateCopy(test::CorpusDir() / GetParam()));
    const std::string original = FullDump(*doc);
    ASSERT_EQ(TableStructureFault(*doc), "");
    std::mt19937 rng(uint32_t(std::hash<std::string>()(GetParam())));
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    int edits = 0;
    for (int i = 0; i < 150; ++i) {
        std::vector<int32_t> tablePars;
        for (int32_t p = 0; p < doc->StoryCounts[stMain]; ++p)
            if (doc->IsParInTable(p) && !doc->IsRowEndPar(p))
                tablePars.push_back(p);
        const int action = pick(16);
        if (tablePars.empty() && action != 0 && action != 15)
            continue;
        if (!tablePars.empty()) {
            const int32_t a = tablePars[size_t(pick(int(tablePars.size())))];
            if (pick(2) == 0) {
                Caret(*doc, a, 0);
            } else {
                const int32_t b = tablePars[size_t(pick(int(tablePars.size())))];
                const int32_t first = std::min(a, b);
                const int32_t last = std::max(a, b);
                if (doc->InSameTable(first, last))
                    Select(*doc, first, 0, last, std::max(doc->ParAt(last)->CharCount - 1, 0));
                else
                    Caret(*doc, a, 0);
            }
        } else {
            Caret(*doc, pick(doc->StoryCounts[stMain]), 0);
        }
        const std::string before = FullDump(*doc);
        TSortRowsSettings sort;
        sort.Keys = { int8_t(1 + pick(2)), int8_t(pick(2) ? -1 : 2), 0 };
        TPendingTableInsert insert = RowEndEnterInsert(*doc);
        switch (action) {
        case 0:
            Run<dcInsertTable>(*doc, { .Rows = 1 + pick(3), .Columns = 1 + pick(3) });
            break;
        case 1:
            Run<dcDeleteCells>(*doc, { .Mode = TDeleteCellsMode(pick(4)) });
            break;
        case 2:
            Run<dcMergeCells>(*doc);
            break;
        case 3:
            Run<dcSplitCells>(*doc, { .Columns = 1 + pick(3), .Rows = 1 + pick(2) });
            break;
        case 4:
            Run<dcSplitTable>(*doc);
            break;
        case 5:
            Run<dcDistributeColumns>(*doc);
            break;
        case 6:
            if (pick(2))
                Run<dcInsertRowsAbove>(*doc);
            else
                Run<dcInsertRowsBelow>(*doc);
            break;
        case 7:
            Run<dcInsertAtTableMarker>(*doc, { .Insert = &insert });
            break;
        case 8:
            if (pick(2))
                Run<dcInsertColumnsLeft>(*doc);
            else
                Run<dcInsertColumnsRight>(*doc);
            break;
        case 9:
            Run<dcInsertCells>(*doc, { .ShiftDown = pick(2) != 0 });
            break;
        case 10:
            Run<dcGoToNextCell>(*doc);
            break;
        case 11:
            Run<dcSortTableRows>(*doc, { .Settings = &sort });
            break;
        case 12:
            Run<dcTableToText>(*doc, { .Separator = pick(2) ? u',' : kSeparatorParagraphs });
            break;
        case 13:
            Run<dcDistributeRows>(*doc);
            break;
        case 14:
            Run<dcMatchTableAbove>(*doc, { .FirstPar = doc->Caret.Par });
            break;
        default:
            Run<dcTextToTable>(*doc, { .Columns = 1 + pick(3), .Separator = kSeparatorParagraphs });
            break;
        }
        ASSERT_FALSE(HasFailure()) << "edit " << i << " action " << action;
        ASSERT_EQ(TableStructureFault(*doc), "") << "edit " << i << " action " << action;
        edits += FullDump(*doc) != before;
    }
    EXPECT_GT(edits, 40);
    UndoAll(*doc);
    EXPECT_EQ(FullDump(*doc), original);
}

INSTANTIATE_TEST_SUITE_P(Files, TableRandomEditTest,
    ::testing::Values("grid", "pandoc/rtf/table_simple.rtf", "libreoffice/rtf/tables.rtf",
        "libreoffice/rtf/table_header_rowspan.rtf", "libreoffice/rtf/table_variable_width.rtf"),
    [](const auto& info) {
        std::string name = info.param;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
} // namespace vel
