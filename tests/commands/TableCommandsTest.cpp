// Table commands the way the program runs them: an RTF file read by the load method into a document
// with a window, the Table menu's commands and the Tab key through the command manager, each undone
// by the Undo command. The dialogs answer OK with the values the commands propose (the windows' own
// dialogs are worked in the gui tests).
#include "commands/CommandTestSupport.h"
#include "commands/handlers/TableHandlers.h"
#include "document/model/Par.h"
#include "editing/selection/Selection.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "services/CommandIds.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

constexpr std::string_view kRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Before\\par "
                                  "\\trowd\\cellx2000\\cellx4000\\pard\\intbl b\\cell 2\\cell\\row "
                                  "\\trowd\\cellx2000\\cellx4000\\pard\\intbl a\\cell 1\\cell\\row "
                                  "\\pard After\\par}";

// Dialogs that take what they are offered.
class AcceptingTableDialogs final : public ITableDialogs {
public:
    bool InsertTable(TDoc&, TInsertTableArgs&) override { return true; }
    bool InsertCells(bool&) override { return true; }
    bool DeleteCells(bool&) override { return true; }
    bool SplitCells(TDoc&, int32_t&, int32_t&) override { return true; }
    bool SortRows(TDoc&, TSortRowsSettings&) override { return true; }
    bool TableToText(char16_t&) override { return true; }
    bool TableProperties(TDoc&, TTablePropsModel&) override { return true; }
    void EditDefaultTable() override { }
};

class TableCommandsTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        RegisterTableDialogHandlers(*commands, dialogs_);
        folder_ = NewDocumentFolder("tablecommands");
        const auto file = folder_ / "table.rtf";
        WriteBytes(file, kRtf);
        loaded = NewDocWithForm();
        TDocOpeningOptions options;
        options.Format = 7;
        options.FileName = file;
        ASSERT_TRUE(LoadDocument(*loaded, options, DefaultLoadFlags(*loaded)));
        services->openDocs.insert(loaded.get());
        host.docs = { loaded.get() };
        host.active = loaded.get();
    }
    void TearDown() override
    {
        services->openDocs.erase(loaded.get());
        loaded.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        CommandTest::TearDown();
    }
    void CaretAt(int32_t par, int32_t offset)
    {
        Deselect(*loaded, 0);
        loaded->Caret = { par, offset, 0, 0 };
    }
    std::vector<std::string> RunAndUndo(int id)
    {
        const std::vector<std::string> before = ParTexts(*loaded);
        EXPECT_TRUE(commands->IsCommandEnabled(id)) << id << ": " << commands->GetReasonText();
        RunCommand(id);
        const std::vector<std::string> after = ParTexts(*loaded);
        EXPECT_NE(after, before) << id;
        RunCommand(cmUndo);
        EXPECT_EQ(ParTexts(*loaded), before) << id;
        return after;
    }

    AcceptingTableDialogs dialogs_;
    std::filesystem::path folder_;
    std::unique_ptr<TDoc> loaded;
};

// Tab in a table moves to the next cell; in the last cell it adds a row, which Undo takes away.
TEST_F(TableCommandsTest, TabMovesThroughTheCells)
{
    CaretAt(1, 0);
    RunCommand(cmInsertTab);
    EXPECT_EQ(loaded->Caret.Par, 2);
    EXPECT_EQ(ParTexts(*loaded)[1], "b<4>");
    CaretAt(5, 0);
    EXPECT_EQ(RunAndUndo(cmInsertTab).size(), ParTexts(*loaded).size() + 3);
}

// Enter on a row-end mark adds a copy of the row below it.
TEST_F(TableCommandsTest, EnterOnTheRowEndAddsARow)
{
    CaretAt(3, 0);
    const std::vector<std::string> after = RunAndUndo(cmInsertParagraphEndMark);
    ASSERT_EQ(after.size(), ParTexts(*loaded).size() + 3);
    EXPECT_EQ(after[4], "<4>");
}

// The Table menu's commands change the table through the executor, one undo step each.
TEST_F(TableCommandsTest, TableMenuCommands)
{
    CaretAt(1, 0);
    EXPECT_EQ(RunAndUndo(cmSortTableRows)[1], "a<4>"); // sort rows
    EXPECT_EQ(RunAndUndo(cmInsertRowsBelow).size(), ParTexts(*loaded).size() + 3); // insert rows below
    EXPECT_EQ(
        RunAndUndo(cmInsertColumnsToRight).size(), ParTexts(*loaded).size() + 2); // insert columns right
    EXPECT_EQ(RunAndUndo(cmSplitTable)[1], "<2>"); // split table at the first row: a paragraph above
    EXPECT_EQ(
        RunAndUndo(cmConvertTableToText)[1], "b<2>"); // table to text, a paragraph per cell as remembered
    CaretAt(0, 0);
    EXPECT_GT(RunAndUndo(cmInsertTable).size(), ParTexts(*loaded).size()); // insert table
}

} // namespace
} // namespace vel::test
