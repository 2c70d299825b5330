// Double borders read from RTF ("brdrdb") and DOCX (w:val "double") reach the page as two lines with
// a gap between them, on table cells and on paragraphs, and the layout leaves them their room.
#include "document/borders/BorderSet.h"
#include "document/tables/TableRow.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/PagePictureSupport.h"
#include "formats/import/docx/DocxTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace vel::test {
namespace {

struct TDoubleCase {
    const char* name;
    const char* extension;
    std::string (*file)();
};

// A one-cell table 2.5 inches wide and 800 twips high with double borders of 3/4 point, and below
// it a paragraph 5 inches wide with a double bottom border.
std::string RtfFile()
{
    const std::string cell = "\\clbrdrt\\brdrdb\\brdrw15\\clbrdrl\\brdrdb\\brdrw15\\clbrdrb\\brdrdb\\brdrw15"
                             "\\clbrdrr\\brdrdb\\brdrw15";
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24 \\trowd\\trrh800" + cell
        + "\\cellx3600\\pard\\intbl cell\\cell\\row\\pard\\par\\pard\\ri2160\\brdrb\\brdrdb\\brdrw15 "
          "rule\\par}";
}

std::string DocxFile()
{
    const std::string border = "w:val=\"double\" w:sz=\"6\" w:space=\"0\" w:color=\"000000\"";
    const std::string body = "<w:tbl><w:tblPr><w:tblBorders><w:top " + border + "/><w:left " + border
        + "/><w:bottom " + border + "/><w:right " + border
        + "/></w:tblBorders></w:tblPr><w:tblGrid><w:gridCol "
          "w:w=\"3600\"/></w:tblGrid><w:tr><w:trPr><w:trHeight "
          "w:val=\"800\"/></w:trPr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>"
          "<w:p><w:pPr><w:pBdr><w:bottom "
        + border + "/></w:pBdr><w:ind w:right=\"2160\"/></w:pPr><w:r><w:t>rule</w:t></w:r></w:p>";
    return body;
}

class DoubleBordersPaint : public ImportTest, public ::testing::WithParamInterface<TDoubleCase> { };

TEST_P(DoubleBordersPaint, ShowTwoLinesEach)
{
    const auto file = temp / (std::string("double.") + GetParam().extension);
    if (std::string(GetParam().extension) == "rtf")
        WriteBytes(file, GetParam().file());
    else
        ASSERT_TRUE(WriteDocx(file, { .body = GetParam().file() }));
    const auto doc = LoadForLayout(file);
    ASSERT_TRUE(doc);
    ASSERT_FALSE(doc->Rows.empty());
    const TBorderSide& top = doc->Rows.front()->Format.Cells[0].Borders[bsTop];
    EXPECT_EQ(top.Style, kDoubleBorderStyle);
    EXPECT_EQ(top.Width, 15);
    const auto page = PaintedPage(*doc);
    ASSERT_TRUE(page);
    // 96 pixels to the inch: the table's top and bottom and the paragraph's rule, two lines each,
    constexpr int32_t inch = 96;
    EXPECT_EQ(LineBands(*page, false, inch * 2), 6);
    // and the table's left and right sides.
    EXPECT_EQ(LineBands(*page, true, inch / 2), 4);
}

INSTANTIATE_TEST_SUITE_P(Files, DoubleBordersPaint,
    ::testing::Values(TDoubleCase { "Rtf", "rtf", RtfFile }, TDoubleCase { "Docx", "docx", DocxFile }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel::test
