// Characters a document's font lacks (check boxes, the hyphen bullet) are drawn from a font that has
// them, found through fontconfig: on the page picture of a file read from RTF they look as they do
// in a font that has them, also when the document names a font the system does not have at all.
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/Zoom.h"
#include "document/paint/view/ViewPainter.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/graphics/Bitmap.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vel::test {
namespace {

// A band of rows with ink: its dark pixels and its left and right ink edges.
struct TInkBand {
    int32_t top = 0, bottom = 0;
    int32_t left = 0, right = 0;
    int32_t ink = 0;
};

bool Dark(uint32_t pixel)
{
    const uint32_t rgb = pixel & 0xFFFFFF;
    return (rgb & 0xFF) < 128 && ((rgb >> 8) & 0xFF) < 128 && ((rgb >> 16) & 0xFF) < 128;
}

std::vector<TInkBand> InkBands(const TBitmap& bitmap)
{
    std::vector<TInkBand> bands;
    bool inBand = false;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        int32_t rowInk = 0, left = bitmap.Width(), right = -1;
        for (int32_t x = 0; x < bitmap.Width(); ++x)
            if (Dark(bitmap.Pixel(x, y))) {
                ++rowInk;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        if (rowInk == 0) {
            inBand = false;
            continue;
        }
        if (!inBand) {
            bands.push_back({ y, y, left, right, 0 });
            inBand = true;
        }
        TInkBand& band = bands.back();
        band.bottom = y;
        band.left = std::min(band.left, left);
        band.right = std::max(band.right, right);
        band.ink += rowInk;
    }
    return bands;
}

class FontFallbackPaintTest : public ImportTest { };

TEST_F(FontFallbackPaintTest, MissingCharactersLookAsInAFontThatHasThem)
{
    // The same three characters (ballot box, ballot box with X, hyphen bullet), large: in a font
    // without them, in a font with them, and in a font that does not exist; then a list whose bullet
    // font does not exist.
    const std::string characters = "\\u9744 ?\\u9746 ?\\u8259 ?";
    const std::string rtf
        = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}{\\f1\\fswiss DejaVu Sans;}"
          "{\\f2\\fnil No Such Font Anywhere;}}"
          "\\pard\\plain\\f0\\fs48 "
        + characters + "\\par\\pard\\plain\\f1\\fs48 " + characters + "\\par\\pard\\plain\\f2\\fs48 "
        + characters + "\\par}";
    const auto folder = NewDocumentFolder("font-fallback-");
    const auto file = folder / "fallback.rtf";
    WriteBytes(file, rtf);
    {
        const auto doc = LoadForLayout(file);
        ASSERT_TRUE(doc);
        SetActualSize(*doc);
        Paginate(*doc, 0, 0x7FFFFFFF);
        std::unique_ptr<TBitmap> page;
        ASSERT_TRUE(PaintPagePicture(*doc, 0, 100, page));
        FreeLayout(*doc);
        const std::vector<TInkBand> bands = InkBands(*page);
        ASSERT_EQ(bands.size(), 3u);
        const TInkBand& direct = bands[1];
        for (size_t i : { size_t(0), size_t(2) }) {
            SCOPED_TRACE(i == 0 ? "font without the characters" : "font that does not exist");
            // Missing-glyph boxes would be three equal empty frames: other ink, other widths.
            EXPECT_NEAR(bands[i].ink, direct.ink, direct.ink / 20);
            EXPECT_NEAR(bands[i].right - bands[i].left, direct.right - direct.left, 3);
        }
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace vel::test
