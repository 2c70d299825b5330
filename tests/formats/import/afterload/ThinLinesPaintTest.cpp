// Borders, rules and underlines as thin as a pixel stay visible when a page is painted smaller than
// its layout: a page picture at any zoom shows every table border, the paragraph rule and the
// underline of a file read from RTF.
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/Zoom.h"
#include "document/paint/view/ViewPainter.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/PagePictureSupport.h"
#include "platform/graphics/Bitmap.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace vel::test {
namespace {

class ThinLinesPaint : public ImportTest, public ::testing::WithParamInterface<int32_t> { };

TEST_P(ThinLinesPaint, EveryBorderRuleAndUnderlineShows)
{
    // A two-by-two table with half-point borders and rows 800 twips high, a paragraph with a
    // half-point rule below it, and a row of underlined full stops, 5 inches of each.
    const std::string cell = "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                             "\\clbrdrr\\brdrs\\brdrw10";
    const std::string row
        = "\\trowd\\trrh800" + cell + "\\cellx3600" + cell + "\\cellx7200\\pard\\intbl a\\cell b\\cell\\row";
    const std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24 " + row + row
        + "\\pard\\par\\pard\\ri2160\\brdrb\\brdrs\\brdrw10 rule\\par\\pard\\par\\pard {\\ul "
        + std::string(100, '.') + "}\\par}";
    const auto folder = NewDocumentFolder("thin-lines-");
    const auto file = folder / "lines.rtf";
    WriteBytes(file, rtf);
    const int32_t zoom = GetParam();
    {
        const auto doc = LoadForLayout(file);
        ASSERT_TRUE(doc);
        SetActualSize(*doc);
        Paginate(*doc, 0, 0x7FFFFFFF);
        std::unique_ptr<TBitmap> page;
        ASSERT_TRUE(PaintPagePicture(*doc, 0, zoom, page));
        FreeLayout(*doc);
        // 96 pixels to the inch at 100 %: the table is 5 inches wide and two rows of 800 twips high.
        const int32_t inch = 96 * zoom / 100;
        // Top, middle and bottom table borders, the rule and the underline.
        EXPECT_EQ(LineBands(*page, false, inch * 3), 5);
        // Left, middle and right table borders.
        EXPECT_EQ(LineBands(*page, true, inch * 1600 / 1440 * 9 / 10), 3);
    }
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Zooms, ThinLinesPaint, ::testing::Values(25, 33, 50, 75, 100),
    [](const auto& info) { return "Zoom" + std::to_string(info.param); });

} // namespace
} // namespace vel::test
