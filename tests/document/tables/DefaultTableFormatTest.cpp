/*
 * Checks how the default table format is taken from the first table of a document stored under a
 * fixed name. Fake document services supply that name, record the loads and hand the working
 * document to a callback, so the tests fill it with a builder instead of parsing real contents.
 * The result is a copy of the row formats and, if a buffer is passed, the formats at the start of
 * each cell.
 */
#include "document/tables/DefaultTableFormat.h"
#include "document/doc/Doc.h"
#include "support/FakeDocServices.h"

#include "support/DocBuilder.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vel {
namespace {

using test::TDocBuilder;
using test::TParEnd;

class DefaultTableFormatTest : public test::EngineTest {
protected:
    // Only the name is set here; a test that wants the file to be found has to create it.
    void SetUp() override
    {
        test::EngineTest::SetUp();
        services.defaultTableFileName = temp / "Default Table.rtf";
    }

    // Two rows: two cells (the first cell bold, the second of two paragraphs), then one cell.
    static void BuildTable(TDoc& doc)
    {
        TDocBuilder build(doc);
        build.Par(u"before");
        // Left without an end so that the codes can be appended in order: bold must come before
        // the text to count as the format at the cell's start, and the cell end must come last.
        TPar* bold = &build.Par(u"", { .inTable = true, .end = TParEnd::None });
        bold->AppendCode(uint8_t(csBold), 1);
        bold->AppendText(u"A");
        bold->AppendCode(pcCellEnd, 0);
        build.Par(u"B1", { .inTable = true });
        build.Cell(u"B2");
        TTableRow* first = build.RowEnd(2);
        first->Format.Height = -400;
        build.Cell(u"C");
        build.RowEnd(1);
    }

    TFakeDocServices services;
};

TEST_F(DefaultTableFormatTest, WithoutTheFileThereIsNoDefault)
{
    EXPECT_TRUE(LoadDefaultTableFormat(nullptr).empty());
    // A missing file is an ordinary case: no load is tried and no message appears.
    EXPECT_TRUE(services.loads.empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DefaultTableFormatTest, RowsAndCellFormatsOfTheFirstTable)
{
    // The file only has to exist, as the callback below supplies the contents.
    std::ofstream(services.defaultTableFileName) << "{\\rtf1}";
    TTableRowHandle loadedRow = kNilHandle;
    bool flagged = false;
    services.loadContent = [&](TDoc& doc, TDocOpeningOptions& options) {
        EXPECT_EQ(options.FileName, services.defaultTableFileName);
        // The flag is read during the load and checked afterwards, which also proves that the
        // callback ran.
        flagged = doc.Flag(TModeFlag::LoadingDefaultTableFormat);
        BuildTable(doc);
        // The handle is kept rather than the pointer, since it can still be looked up once the row
        // is gone.
        loadedRow = doc.Rows.front()->Handle();
        return true;
    };
    std::vector<TCellStartFormats> cells;
    const auto rows = LoadDefaultTableFormat(&cells);
    EXPECT_TRUE(flagged);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Height, -400);
    EXPECT_EQ(rows[0].CellCount, 2);
    EXPECT_EQ(rows[1].CellCount, 1);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].CharFormat[csBold], 1) << "the format at the start of the cell's first paragraph";
    EXPECT_EQ(cells[1].CharFormat[csBold], 0);
    EXPECT_EQ(cells[1].ParFormat.Get(ppInTable), 1);
    // The words count cells across rows in steps of 132: the second cell gets 132, and the first
    // cell of the next row, third overall, gets 264. The second word lies 40 further on.
    EXPECT_EQ(rows[0].Cells[1].Aux[0], 132u);
    EXPECT_EQ(rows[0].Cells[1].Aux[1], 132u + 40u);
    EXPECT_EQ(rows[1].Cells[0].Aux[0], 264u);
    EXPECT_EQ(TableRowOfHandle(loadedRow), nullptr) << "the working document is freed";
}

TEST_F(DefaultTableFormatTest, AnOpenDocumentIsUsedAsItIs)
{
    auto open = NewDocWithForm();
    BuildTable(*open);
    open->FileName = services.defaultTableFileName;
    services.openDocs.insert(open.get());
    const auto rows = LoadDefaultTableFormat(nullptr);
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_TRUE(services.loads.empty());
    EXPECT_EQ(open->Rows.size(), 2u) << "the open document keeps its rows";
    EXPECT_EQ(rows[0].Cells[0].Aux[0], 0u) << "without a buffer the working words stay as they were";
}

TEST_F(DefaultTableFormatTest, ADocumentWithoutATableOrAFailedLoadGivesNothing)
{
    std::ofstream(services.defaultTableFileName) << "{\\rtf1}";
    services.loadContent = [](TDoc& doc, TDocOpeningOptions&) {
        TDocBuilder(doc).Par(u"no table here");
        return true;
    };
    EXPECT_TRUE(LoadDefaultTableFormat(nullptr).empty());
    services.loadSucceeds = false;
    EXPECT_TRUE(LoadDefaultTableFormat(nullptr).empty());
    // Each call loads again; an empty result is not remembered.
    EXPECT_EQ(services.loads.size(), 2u);
}

} // namespace
} // namespace vel
