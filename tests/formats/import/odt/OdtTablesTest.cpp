// ODT tables through the load method: the model's rows and cells with their column widths, spans
// over columns and rows, covered cells, header rows, borders, padding and shading; an inner table
// read as paragraphs that keep its shading; a table's page style; and a table laid out as a table.
#include "../ImportTestSupport.h"
#include "OdtTestSupport.h"

#include "document/layout/pages/LayoutDump.h"
#include "document/layout/pages/Paginate.h"
#include "document/pages/Section.h"
#include "document/tables/TableRow.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::TOdtPackage;

std::string P(const std::string& text, const std::string& style = {})
{
    return "<text:p" + (style.empty() ? std::string() : " text:style-name=\"" + style + "\"") + ">" + text
        + "</text:p>";
}

std::string Cell(const std::string& content, const std::string& attributes = {})
{
    return "<table:table-cell" + attributes + ">" + content + "</table:table-cell>";
}

std::string Style(const std::string& name, const std::string& family, const std::string& properties)
{
    return "<style:style style:name=\"" + name + "\" style:family=\"" + family + "\">" + properties
        + "</style:style>";
}

class OdtTables : public test::OdtImportTest {
protected:
    static std::vector<std::string> Main(const TDoc& doc) { return test::DescribeStory(doc, stMain); }
    static std::vector<int> InTable(const TDoc& doc)
    {
        std::vector<int> flags;
        for (int32_t i = 0; i < doc.StoryCounts[stMain]; ++i)
            flags.push_back(doc.Pars[size_t(i)]->Format.Get(ppInTable) == 1 ? 1 : 0);
        return flags;
    }
};

// A table of three grid columns (1 inch, then 2 inches twice by repetition), centred, whose header
// row has a shaded, bordered cell spanning two columns, and whose next rows hold a cell spanning two
// rows and a cell spanning two columns.
TOdtPackage SpanningTable()
{
    TOdtPackage package;
    package.automaticStyles
        = Style("T1", "table", "<style:table-properties style:width=\"5in\" table:align=\"center\"/>")
        + Style("T1.A", "table-column", "<style:table-column-properties style:column-width=\"1in\"/>")
        + Style("T1.B", "table-column", "<style:table-column-properties style:column-width=\"2in\"/>")
        + Style("T1.R", "table-row", "<style:table-row-properties style:min-row-height=\"0.5in\"/>")
        + Style("T1.H", "table-cell",
            "<style:table-cell-properties fo:background-color=\"#000080\" fo:padding=\"0.1in\" "
            "fo:border=\"0.5pt solid #ff0000\" fo:border-bottom=\"1.5pt double #00ff00\" "
            "style:vertical-align=\"middle\"/>")
        + Style("T1.C", "table-cell", "<style:table-cell-properties fo:border-left=\"none\"/>");
    package.body = "<table:table table:style-name=\"T1\">"
                   "<table:table-column table:style-name=\"T1.A\"/>"
                   "<table:table-column table:style-name=\"T1.B\" table:number-columns-repeated=\"2\"/>"
                   "<table:table-header-rows><table:table-row>"
        + Cell(P("a"), " table:style-name=\"T1.H\" table:number-columns-spanned=\"2\"")
        + "<table:covered-table-cell/>" + Cell(P("b")) + "</table:table-row></table:table-header-rows>"
        + "<table:table-row table:style-name=\"T1.R\">"
        + Cell(P("c"), " table:number-rows-spanned=\"2\" table:style-name=\"T1.C\"") + Cell(P("d"))
        + Cell(P("e")) + "</table:table-row><table:table-row><table:covered-table-cell/>"
        + Cell(P("f"), " table:number-columns-spanned=\"2\"") + "<table:covered-table-cell/>"
        + "</table:table-row></table:table>" + P("after");
    return package;
}

TEST_F(OdtTables, RowsAndCellsWithSpansCoveredCellsAndHeaderRows)
{
    auto loaded = Load(SpanningTable());
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    EXPECT_EQ(Main(doc),
        (std::vector<std::string> {
            "a<4>", "b<4>", "<5>", "c<4>", "d<4>", "e<4>", "<5>", "<4>", "f<4>", "<5>", "after<2>" }));
    EXPECT_EQ(InTable(doc), (std::vector<int> { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0 }));
    ASSERT_EQ(doc.Rows.size(), 3u);
    const TRowFormat& header = doc.Rows[0]->Format;
    const TRowFormat& second = doc.Rows[1]->Format;
    const TRowFormat& third = doc.Rows[2]->Format;
    EXPECT_EQ(header.Align, 1);
    EXPECT_EQ(header.HeaderRow, 1);
    EXPECT_EQ(second.HeaderRow, 0);
    // The spanning cell ends after its two columns; the grid's columns are 1440, 2880 and 2880.
    ASSERT_EQ(header.CellCount, 2);
    EXPECT_EQ(header.Cells[0].Right, 4320);
    EXPECT_EQ(header.Cells[1].Right, 7200);
    const TCellFormat& shaded = header.Cells[0];
    EXPECT_EQ(shaded.BackColor, 0x800000);
    EXPECT_EQ(shaded.VAlign, 1);
    EXPECT_EQ(shaded.Padding[0], 144);
    EXPECT_EQ(shaded.Padding[3], 144);
    EXPECT_EQ(shaded.Borders[bsLeft].Style, 1);
    EXPECT_EQ(shaded.Borders[bsLeft].Width, 10);
    EXPECT_EQ(shaded.Borders[bsLeft].Colour, 0x0000FF);
    // A double border of 1.5 points is two lines of half a point (drawn as one line by the model).
    EXPECT_EQ(shaded.Borders[bsBottom].Width, 10);
    EXPECT_EQ(shaded.Borders[bsBottom].Colour, 0x00FF00);
    EXPECT_EQ(header.Cells[1].Borders[bsLeft].Style, kNoBorderStyle);
    EXPECT_EQ(second.Height, 720);
    // The cell spanning two rows begins a merged group that the covered cell below continues.
    ASSERT_EQ(second.CellCount, 3);
    EXPECT_EQ(second.Cells[0].MergeFirst, 1);
    EXPECT_EQ(second.Cells[0].Merged, 1);
    EXPECT_EQ(second.Cells[0].Right, 1440);
    EXPECT_EQ(second.Cells[2].Right, 7200);
    ASSERT_EQ(third.CellCount, 2);
    EXPECT_EQ(third.Cells[0].Merged, 1);
    EXPECT_EQ(third.Cells[0].MergeFirst, 0);
    EXPECT_EQ(third.Cells[0].Right, 1440);
    EXPECT_EQ(third.Cells[1].Right, 7200);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(OdtTables, RelativeColumnWidthsShareTheTablesWidth)
{
    TOdtPackage package;
    package.automaticStyles
        = Style("T1", "table", "<style:table-properties style:width=\"4in\" fo:margin-left=\"0.5in\"/>")
        + Style("T1.A", "table-column", "<style:table-column-properties style:rel-column-width=\"1*\"/>")
        + Style("T1.B", "table-column", "<style:table-column-properties style:rel-column-width=\"3*\"/>");
    package.body = "<table:table table:style-name=\"T1\"><table:table-column table:style-name=\"T1.A\"/>"
                   "<table:table-column table:style-name=\"T1.B\"/><table:table-row>"
        + Cell(P("a")) + Cell(P("b")) + Cell("")
        + "</table:table-row></table:table><table:table><table:table-row>" + Cell(P("x")) + Cell(P("y"))
        + "</table:table-row></table:table>";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    ASSERT_EQ(doc.Rows.size(), 2u);
    const TRowFormat& row = doc.Rows[0]->Format;
    EXPECT_EQ(row.Left, 720);
    ASSERT_EQ(row.CellCount, 3);
    EXPECT_EQ(row.Cells[0].Right, 2160);
    EXPECT_EQ(row.Cells[1].Right, 6480);
    // A cell past the declared columns takes the width of the last one.
    EXPECT_EQ(row.Cells[2].Right, 10800);
    // A table without columns shares the text width (6.5 inches) equally; two tables in a row keep
    // an empty paragraph between them, and a cell without a paragraph stands empty.
    const TRowFormat& plain = doc.Rows[1]->Format;
    EXPECT_EQ(plain.Cells[0].Right, 4680);
    EXPECT_EQ(plain.Cells[1].Right, 9360);
    EXPECT_EQ(Main(doc),
        (std::vector<std::string> { "a<4>", "b<4>", "<4>", "<5>", "<2>", "x<4>", "y<4>", "<5>", "<2>" }));
}

TEST_F(OdtTables, InnerTablesAreReadAsParagraphsOnTheirCellsShading)
{
    // White text on a navy inner cell stays white on navy: the cell's shading goes to its paragraph.
    TOdtPackage package;
    package.automaticStyles
        = Style("Navy", "table-cell", "<style:table-cell-properties fo:background-color=\"#000080\"/>")
        + Style("White", "text", "<style:text-properties fo:color=\"#ffffff\"/>");
    package.body = "<table:table><table:table-row>"
        + Cell("<table:table><table:table-row>"
            + Cell(P("<text:span text:style-name=\"White\">label</text:span>"), " table:style-name=\"Navy\"")
            + Cell(P("plain")) + "</table:table-row></table:table>" + P("outer"))
        + "</table:table-row></table:table>";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    ASSERT_EQ(doc.Rows.size(), 1u);
    EXPECT_EQ(doc.Rows[0]->Format.CellCount, 1);
    EXPECT_EQ(Main(doc), (std::vector<std::string> { "label<2>", "plain<2>", "outer<4>", "<5>", "<2>" }));
    EXPECT_EQ(doc.Pars[0]->Format.Get(ppShading), 0x800000);
    EXPECT_EQ(doc.Pars[0]->CharFormatAt(0)[csColor], 0xFFFFFF);
    EXPECT_LT(doc.Pars[1]->Format.Get(ppShading), 0);
    EXPECT_EQ(InTable(doc), (std::vector<int> { 1, 1, 1, 1, 0 }));
}

TEST_F(OdtTables, CoveredTextAndCellsPastTheRowsLimitJoinTheLastCell)
{
    TOdtPackage package;
    std::string cells = Cell(P("a"), " table:number-columns-spanned=\"2\"") + "<table:covered-table-cell>"
        + P("hidden") + "</table:covered-table-cell>";
    for (int i = 0; i < kMaxCellsPerRow + 1; ++i)
        cells += Cell(P("c" + std::to_string(i)));
    package.body = "<table:table><table:table-row>" + cells + "</table:table-row></table:table>";
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    ASSERT_EQ(doc.Rows.size(), 1u);
    EXPECT_EQ(doc.Rows[0]->Format.CellCount, kMaxCellsPerRow);
    const auto text = Main(doc);
    EXPECT_EQ(text[0], "a<2>");
    EXPECT_EQ(text[1], "hidden<4>");
    EXPECT_EQ(text[size_t(kMaxCellsPerRow)], "c61<2>");
    EXPECT_EQ(text[size_t(kMaxCellsPerRow) + 1], "c62<2>");
    EXPECT_EQ(text[size_t(kMaxCellsPerRow) + 2], "c63<4>");
}

TEST_F(OdtTables, TableInAParagraphFollowsItAndATablesPageStyleComesFirst)
{
    // The table's style starts a landscape master page: the page turns before the table, which is
    // the document's first content, and the paragraph whose style names the standard page starts a
    // section of its own.
    TOdtPackage package;
    package.stylesAutomatic
        = "<style:page-layout style:name=\"pmL\"><style:page-layout-properties fo:page-width=\"11in\" "
          "fo:page-height=\"8.5in\" style:print-orientation=\"landscape\"/></style:page-layout>"
          "<style:page-layout style:name=\"pmP\"><style:page-layout-properties fo:page-width=\"8.5in\" "
          "fo:page-height=\"11in\" style:print-orientation=\"portrait\"/></style:page-layout>";
    package.masterStyles = "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pmP\"/>"
                           "<style:master-page style:name=\"Wide\" style:page-layout-name=\"pmL\"/>";
    package.automaticStyles
        = "<style:style style:name=\"TW\" style:family=\"table\" style:master-page-name=\"Wide\"/>"
          "<style:style style:name=\"PS\" style:family=\"paragraph\" style:master-page-name=\"Standard\"/>";
    package.body = "<table:table table:style-name=\"TW\"><table:table-row>" + Cell(P("wide"))
        + "</table:table-row></table:table>" + P("tall", "PS")
        + P("text<draw:frame><draw:text-box><table:table><table:table-row>" + Cell(P("boxed"))
            + "</table:table-row></table:table></draw:text-box></draw:frame>after");
    auto loaded = Load(package);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    ASSERT_EQ(doc.Sections.size(), 2u);
    const TPageParams& wide = doc.Sections[0]->PageSetup;
    EXPECT_EQ(wide.PageWidth, 15840);
    EXPECT_EQ(wide.PageHeight, 12240);
    EXPECT_EQ(wide.PageFlag & 1, 1);
    EXPECT_EQ(doc.Sections[1]->PageSetup.PageFlag & 1, 0);
    EXPECT_EQ(doc.Sections[1]->PageSetup.PageWidth, 12240);
    EXPECT_EQ(Main(doc),
        (std::vector<std::string> {
            "wide<4>", "<5>", "<3>", "tall<2>", "textafter<2>", "boxed<4>", "<5>", "<2>" }));
    EXPECT_EQ(doc.Rows.size(), 2u);
    // Laid out, the first page is landscape and the second portrait.
    const auto file = temp / "pages.odt";
    ASSERT_TRUE(test::WriteOdt(file, package));
    auto laid = test::LoadForLayout(file);
    ASSERT_TRUE(laid);
    PaginateToEnd(*laid);
    const std::string layout = DumpLayout(*laid);
    EXPECT_NE(layout.find("page 0 [0,0,15840,12240]"), std::string::npos) << layout.substr(0, 300);
    EXPECT_NE(layout.find("page 1 [0,0,12240,15840]"), std::string::npos) << layout.substr(0, 600);
}

// The table read from a file is laid out as a table: its cells side by side, each as wide as its
// columns.
TEST_F(OdtTables, LaysOutAsATable)
{
    const auto file = temp / "laid.odt";
    ASSERT_TRUE(test::WriteOdt(file, SpanningTable()));
    auto doc = test::LoadForLayout(file);
    ASSERT_TRUE(doc);
    PaginateToEnd(*doc);
    const std::string layout = DumpLayout(*doc);
    EXPECT_NE(layout.find("table ["), std::string::npos) << layout;
    EXPECT_NE(layout.find("cell 2 ["), std::string::npos) << layout;
    EXPECT_EQ(PageOfPar(*doc, doc->StoryCounts[stMain] - 1), 0);
}

} // namespace
} // namespace vel
