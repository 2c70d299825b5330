// Rectangles, ellipses and lines that other programs draw as RTF shapes show on the page, as pictures
// of themselves; a shape with text stays a text box whose text is read into the body.
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/Zoom.h"
#include "document/paint/view/ViewPainter.h"
#include "document/pictures/Shape.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/rtf/PictureTestSupport.h"
#include "platform/graphics/Bitmap.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vel::test {
namespace {

// Pixels of the page close to the colour (0xRRGGBB) inside the rectangle of pixels.
int32_t CountColour(
    const TBitmap& page, uint32_t rgb, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    int32_t count = 0;
    for (int32_t y = std::max(top, 0); y < std::min(bottom, page.Height()); ++y)
        for (int32_t x = std::max(left, 0); x < std::min(right, page.Width()); ++x) {
            const uint32_t p = page.Pixel(x, y);
            auto near = [](uint32_t a, uint32_t b) { return (a > b ? a - b : b - a) < 60; };
            if (near((p >> 16) & 0xFF, (rgb >> 16) & 0xFF) && near((p >> 8) & 0xFF, (rgb >> 8) & 0xFF)
                && near(p & 0xFF, rgb & 0xFF))
                ++count;
        }
    return count;
}

std::string Shape(
    int32_t type, int32_t left, int32_t top, int32_t right, int32_t bottom, const std::string& props)
{
    return "{\\shp{\\*\\shpinst\\shpleft" + std::to_string(left) + "\\shptop" + std::to_string(top)
        + "\\shpright" + std::to_string(right) + "\\shpbottom" + std::to_string(bottom)
        + "\\shpbxcolumn\\shpbypara\\shpwr3\\shpz0{\\sp{\\sn shapeType}{\\sv " + std::to_string(type) + "}}"
        + props + "}}";
}

TEST_F(ImportTest, DrawnRectanglesAndLinesShowOnThePage)
{
    // A red rectangle with a black outline, one inch square, an inch from the text's left edge; a
    // blue horizontal rule three points thick, three inches long, two inches down; and a text box.
    const std::string rectangle = Shape(1, 1440, 0, 2880, 1440,
        "{\\sp{\\sn fillColor}{\\sv 255}}{\\sp{\\sn lineColor}{\\sv 0}}{\\sp{\\sn lineWidth}{\\sv 12700}}");
    const std::string line = Shape(
        20, 0, 2880, 4320, 2880, "{\\sp{\\sn lineColor}{\\sv 16711680}}{\\sp{\\sn lineWidth}{\\sv 38100}}");
    const std::string textBox = Shape(1, 0, 4320, 2880, 5760, "{\\shptxt boxed words\\par}");
    const std::string rtf
        = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\paperw12240\\paperh15840"
          "\\margl1440\\margr1440\\margt1440\\margb1440\\f0\\fs24 "
        + rectangle + line + textBox + "Anchor text\\par}";
    const auto folder = NewDocumentFolder("drawn-shapes-");
    const auto file = folder / "shapes.rtf";
    WriteBytes(file, rtf);
    {
        const auto doc = LoadForLayout(file);
        ASSERT_TRUE(doc);
        const auto pictures = PicturesInText(*doc);
        ASSERT_EQ(pictures.size(), 2u) << "the rectangle and the line; the text box is its text";
        for (const auto& found : pictures) {
            EXPECT_TRUE(found.floating);
            EXPECT_EQ(found.shape->Graphic->PictureKind, pkSvg);
        }
        EXPECT_NE(ParTexts(*doc).front().find("boxed words"), std::string::npos);
        SetActualSize(*doc);
        Paginate(*doc, 0, 0x7FFFFFFF);
        std::unique_ptr<TBitmap> page;
        ASSERT_TRUE(PaintPagePicture(*doc, 0, 100, page));
        FreeLayout(*doc);
        // 96 pixels an inch; the text starts an inch from the page's edges.
        const int32_t inch = 96;
        EXPECT_GT(CountColour(*page, 0xFF0000, 2 * inch, inch, 3 * inch, 2 * inch), inch * inch / 2)
            << "the rectangle's red fill";
        EXPECT_GT(CountColour(*page, 0x000000, 2 * inch - 3, inch - 3, 2 * inch + 3, 2 * inch), inch / 2)
            << "its outline";
        EXPECT_GT(CountColour(*page, 0x0000FF, inch, 3 * inch - 6, 4 * inch, 3 * inch + 6), 3 * inch * 2)
            << "the blue rule";
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace vel::test
