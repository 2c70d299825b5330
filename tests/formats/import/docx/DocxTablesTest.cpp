// DOCX tables through the load method: the grid and the cell edges it gives, rows and cells with
// their properties, table styles and their conditional formats, and the borders cells take.
#include "../ImportTestSupport.h"
#include "DocxTestSupport.h"

#include "document/tables/TableRow.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::TDocxPackage;

std::string Cell(const std::string& properties, const std::string& text)
{
    return "<w:tc><w:tcPr>" + properties + "</w:tcPr><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:tc>";
}

std::string Grid(std::initializer_list<int> widths)
{
    std::string grid = "<w:tblGrid>";
    for (const int width : widths)
        grid += "<w:gridCol w:w=\"" + std::to_string(width) + "\"/>";
    return grid + "</w:tblGrid>";
}

class DocxTables : public test::ImportTest {
protected:
    // The rows of the first table of a body (the table is followed by a paragraph).
    std::vector<TRowFormat> Rows(const std::string& table, const std::string& styles = {},
        const std::string& settings
        = "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:val=\"15\"/></w:compat>")
    {
        const auto file = temp / "table.docx";
        EXPECT_TRUE(
            test::WriteDocx(file, { .body = table + "<w:p/>", .styles = styles, .settings = settings }));
        loaded = test::LoadFile(file);
        EXPECT_TRUE(loaded.ok);
        std::vector<TRowFormat> rows;
        if (loaded.ok)
            for (const auto& row : loaded.doc->Rows)
                rows.push_back(row->Format);
        return rows;
    }
    test::TLoaded loaded;
};

TEST_F(DocxTables, CellEdgesFollowTheGrid)
{
    const auto rows = Rows("<w:tbl><w:tblPr><w:tblInd w:w=\"100\" w:type=\"dxa\"/></w:tblPr>"
        + Grid({ 1000, 2000, 3000, 500 })
        + "<w:tr><w:trPr><w:gridBefore w:val=\"2\"/><w:trHeight w:val=\"400\" "
          "w:hRule=\"exact\"/><w:tblHeader/>"
          "</w:trPr>"
        + Cell("", "a") + Cell("", "b") + "</w:tr><w:tr>" + Cell("<w:gridSpan w:val=\"3\"/>", "c")
        + Cell("<w:gridSpan w:val=\"2\"/>", "d") + "</w:tr></w:tbl>");
    ASSERT_EQ(rows.size(), 2u);
    // Two grid columns come before the first row's first cell.
    EXPECT_EQ(rows[0].Left, 3100);
    EXPECT_EQ(rows[0].CellCount, 2);
    EXPECT_EQ(rows[0].Cells[0].Right, 6100);
    EXPECT_EQ(rows[0].Cells[1].Right, 6600);
    EXPECT_EQ(rows[0].Height, -400);
    EXPECT_EQ(rows[0].HeaderRow, 1);
    // A cell that spans three columns ends after them; past the grid each column counts 180 twips.
    EXPECT_EQ(rows[1].Left, 100);
    EXPECT_EQ(rows[1].Cells[0].Right, 6100);
    EXPECT_EQ(rows[1].Cells[1].Right, 6780);
}

TEST_F(DocxTables, TableWithoutGridIsFullWidth)
{
    const auto rows = Rows("<w:tbl><w:tr>" + Cell("", "a") + Cell("", "b") + "</w:tr></w:tbl>");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Cells[0].Right, 180);
    EXPECT_EQ(rows[0].Cells[1].Right, 360);
    EXPECT_EQ(rows[0].WidthPct, kFullWidthPct);
}

TEST_F(DocxTables, OlderLayoutPlacesTheTextAtTheIndent)
{
    const std::string table
        = "<w:tbl><w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:tblCellMar><w:left w:w=\"108\" "
          "w:type=\"dxa\"/></w:tblCellMar></w:tblPr>"
        + Grid({ 1000 }) + "<w:tr>" + Cell("", "a") + "</w:tr></w:tbl>";
    EXPECT_EQ(Rows(table, {}, "<w:zoom w:percent=\"100\"/>")[0].Left, -108);
    EXPECT_EQ(Rows(table)[0].Left, 0);
}

TEST_F(DocxTables, FloatingPositionDecidesTheAlignment)
{
    const auto rows
        = Rows("<w:tbl><w:tblPr><w:jc w:val=\"center\"/><w:tblpPr w:tblpXSpec=\"right\"/>"
               "<w:tblInd w:w=\"500\" w:type=\"dxa\"/><w:tblW w:w=\"50%\" w:type=\"pct\"/></w:tblPr>"
            + Grid({ 1000 }) + "<w:tr>" + Cell("", "a") + "</w:tr></w:tbl>");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Align, 2);
    // The indent counts for left-aligned tables only.
    EXPECT_EQ(rows[0].Left, 0);
    EXPECT_EQ(rows[0].WidthPct, 2500);
}

TEST_F(DocxTables, CellPropertiesAndBorders)
{
    const auto rows
        = Rows("<w:tbl><w:tblPr><w:tblBorders><w:top w:val=\"double\" w:sz=\"8\" w:color=\"FF0000\"/>"
               "<w:insideH w:val=\"single\" w:sz=\"4\"/><w:insideV w:val=\"dotted\" w:sz=\"6\"/>"
               "<w:bottom w:val=\"thick\" w:sz=\"16\"/></w:tblBorders></w:tblPr>"
            + Grid({ 1000, 1000 }) + "<w:tr>"
            + Cell("<w:vMerge w:val=\"restart\"/><w:vAlign w:val=\"center\"/><w:shd w:val=\"clear\" "
                   "w:fill=\"00FF00\"/>",
                "a")
            + Cell("<w:tcBorders><w:right w:val=\"nil\"/></w:tcBorders><w:tcMar><w:left w:w=\"50\" "
                   "w:type=\"dxa\"/></w:tcMar>",
                "b")
            + "</w:tr><w:tr>" + Cell("<w:vMerge/>", "") + Cell("", "d") + "</w:tr></w:tbl>");
    ASSERT_EQ(rows.size(), 2u);
    const TCellFormat& first = rows[0].Cells[0];
    EXPECT_EQ(first.MergeFirst, 1);
    EXPECT_EQ(first.Merged, 1);
    EXPECT_EQ(first.VAlign, 1);
    EXPECT_EQ(first.BackColor, 0x00FF00);
    // The first row's top is the table's top, widths from eighths of a point to twips (the styles
    // are made single after loading).
    EXPECT_EQ(first.Borders[bsTop].Width, 20);
    EXPECT_EQ(first.Borders[bsTop].Colour, 0x0000FF);
    // Between cells the inside borders stand; a cell's own "nil" side has none.
    EXPECT_EQ(first.Borders[bsRight].Width, 15);
    EXPECT_EQ(rows[0].Cells[1].Borders[bsRight].Style, kNoBorderStyle);
    EXPECT_EQ(rows[0].Cells[1].Padding[0], 50);
    EXPECT_EQ(rows[0].Cells[1].Borders[bsBottom].Width, 10);
    EXPECT_EQ(rows[1].Cells[0].Merged, 1);
    EXPECT_EQ(rows[1].Cells[0].MergeFirst, 0);
    // The last row's bottom is the table's bottom.
    EXPECT_EQ(rows[1].Cells[1].Borders[bsBottom].Width, 40);
    EXPECT_EQ(rows[1].Cells[1].Borders[bsTop].Width, 10);
    // The merged cell's first takes the bottom of the group's last.
    EXPECT_EQ(first.Borders[bsBottom].Width, 40);
}

TEST_F(DocxTables, TableStyleConditionsFormatTheirCells)
{
    const std::string styles = "<w:style w:type=\"table\" w:styleId=\"Base\"><w:tblPr><w:tblCellMar><w:left "
                               "w:w=\"99\" w:type=\"dxa\"/>"
                               "</w:tblCellMar></w:tblPr><w:rPr><w:i/></w:rPr></w:style>"
                               "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:basedOn "
                               "w:val=\"Base\"/><w:rPr><w:sz w:val=\"18\"/></w:rPr>"
                               "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr><w:tcPr><w:shd "
                               "w:val=\"clear\" w:fill=\"0000FF\"/>"
                               "</w:tcPr></w:tblStylePr></w:style>";
    const auto rows = Rows("<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/></w:tblPr>" + Grid({ 1000 })
            + "<w:tr><w:trPr><w:cnfStyle w:val=\"100000000000\"/></w:trPr>" + Cell("", "h") + "</w:tr><w:tr>"
            + Cell("", "x") + "</w:tr></w:tbl>",
        styles);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Margins[0], 99);
    EXPECT_EQ(rows[0].Cells[0].BackColor, 0xFF0000);
    EXPECT_EQ(rows[1].Cells[0].BackColor, kAutoColor);
    const TDoc& doc = *loaded.doc;
    const TCharFormat heading = doc.Pars[0]->CharFormatAt(0);
    EXPECT_EQ(heading[csBold], 1);
    EXPECT_EQ(heading[csItalic], 1);
    EXPECT_EQ(heading[csSize], 18);
    EXPECT_EQ(doc.Pars[2]->CharFormatAt(0)[csBold], 0);
    EXPECT_EQ(doc.Pars[2]->Format.Get(ppInTable), 1);
}

TEST_F(DocxTables, ARowKeepsAtMostItsCells)
{
    std::string cells;
    for (int i = 0; i < 70; ++i)
        cells += Cell("", std::to_string(i));
    const auto rows = Rows("<w:tbl><w:tr>" + cells + "</w:tr></w:tbl>");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].CellCount, kMaxCellsPerRow);
    // The text of the cells beyond stays.
    EXPECT_EQ(loaded.doc->ParCount(), 72);
}

} // namespace
} // namespace vel
