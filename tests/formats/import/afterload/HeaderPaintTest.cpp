// Pages of a document read from RTF are painted one after another onto canvases made for each, as page
// pictures and prints are: the header shows on every page, also when its font is the one the previous
// page ended with.
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/paint/lines/LinePainter.h"
#include "document/paint/view/ViewPainter.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CairoCanvas.h"
#include "services/settings/ConfigMan.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

class HeaderPaintTest : public ImportTest { };

int DarkPixels(const TBitmap& bitmap, int32_t top, int32_t bottom)
{
    int dark = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x)
            dark += (bitmap.Pixel(x, y) & 0xFF) < 128 ? 1 : 0;
    return dark;
}

TEST_F(HeaderPaintTest, HeaderInTheBodyFontShowsOnEveryPage)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
                      "{\\header\\pard\\f0\\fs24 Header on every page\\par}\\f0\\fs24 ";
    for (int k = 0; k < 120; ++k)
        rtf += "\\pard Body text in the header's font.\\par ";
    rtf += "}";
    const auto file = temp / "header.rtf";
    WriteBytes(file, rtf);
    const auto loaded = LoadForLayout(file);
    ASSERT_TRUE(loaded);
    TDoc& doc = *loaded;
    // As printed: headers at full strength, without the editing view's guides.
    GetConfigMan().View().flags &= ~0x20;
    PaintOptions().Dimming = false;
    Paginate(doc, 0, 0x7FFFFFFF);
    const int32_t pages = PageCount(doc);
    ASSERT_GE(pages, 3);
    for (int32_t page = 0; page < pages; ++page) {
        const TRect r = PagePixelRect(doc, page);
        TBitmap bitmap(r.Width(), r.Height());
        {
            TCairoCanvas canvas(bitmap);
            PaintPageImage(doc, page, canvas);
            canvas.Flush();
        }
        // The header stands in the top margin (an inch at 96 pixels to the inch).
        EXPECT_GT(DarkPixels(bitmap, 0, 90), 100) << "page " << page + 1;
    }
    FreeLayout(doc);
}

} // namespace
} // namespace vel::test
