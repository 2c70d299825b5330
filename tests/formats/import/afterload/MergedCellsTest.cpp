// A vertically merged cell of a file read from RTF is laid out as one cell over its rows: it reaches
// down to the last row's bottom and its content is aligned in the whole group.
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/Par.h"
#include "formats/import/ImportTestSupport.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

class MergedCellsTest : public ImportTest { };

TEST_F(MergedCellsTest, MergedCellCoversItsRows)
{
    const std::string cell0
        = "\\clcbpat1\\clvertalc\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
          "\\clbrdrr\\brdrs\\brdrw10\\cellx3000";
    const std::string cell1 = "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\c"
                              "lbrdrr\\brdrs\\brdrw10\\cellx6000";
    std::string rtf
        = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green220\\blue255;}\\f0 Before\\par ";
    rtf += "\\trowd\\clvmgf" + cell0 + cell1 + "\\pard\\intbl Merged\\cell R1\\cell\\row ";
    rtf += "\\trowd\\clvmrg" + cell0 + cell1 + "\\pard\\intbl\\cell R2\\cell\\row ";
    rtf += "\\trowd\\clvmrg" + cell0 + cell1 + "\\pard\\intbl\\cell R3\\cell\\row \\pard End\\par}";
    const auto file = temp / "merged.rtf";
    WriteBytes(file, rtf);
    const auto doc = LoadForLayout(file);
    ASSERT_TRUE(doc);
    doc->Zoom = 100;
    Paginate(*doc, 0, 0x7FFFFFFF);
    // Paragraphs: Before, Merged, R1, row end, (merged piece), R2, row end, (merged piece), R3, row end.
    const TPar& merged = *doc->ParAt(1);
    const TPar& r3 = *doc->ParAt(8);
    ASSERT_FALSE(merged.Lines.empty());
    ASSERT_FALSE(r3.Lines.empty());
    const TBox* mergedCell = merged.Lines.front()->Box->Parent;
    const TBox* lastCell = r3.Lines.front()->Box->Parent;
    ASSERT_TRUE(mergedCell && lastCell);
    // The merged cell reaches to the bottom of its last row, and its text is centred in it.
    EXPECT_EQ(mergedCell->Rect.bottom, lastCell->Rect.bottom);
    const int32_t lineTop = merged.Lines.front()->Box->Rect.top;
    EXPECT_GT(lineTop, (mergedCell->Rect.bottom - mergedCell->Rect.top) / 4);
    FreeLayout(*doc);
}

} // namespace
} // namespace vel::test
