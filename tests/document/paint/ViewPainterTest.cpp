#include "PaintFixture.h"

#include "document/layout/pageview/PageView.h"
#include "document/paint/decorations/PaintOutput.h"
#include "document/paint/lines/LinePainter.h"
#include "document/paint/view/PaintState.h"
#include "document/paint/view/ViewPainter.h"
#include "platform/graphics/ServiceBitmap.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::PaintTest;

class ViewPainterTest : public PaintTest {
protected:
    uint32_t Pixel(int32_t x, int32_t y) { return ServiceBitmap()->Bitmap().Pixel(x, y) & 0xFFFFFF; }
};

TEST_F(ViewPainterTest, RepaintDrawsPagesIntoTheServiceBitmapWithTheSelectionBlended)
{
    ASSERT_NE(ServiceBitmap(), nullptr);
    ServiceBitmap()->RecreateDib();
    TPar& par = Add(u"ab      cd");
    End(par);
    Layout();
    ArrangePages(*doc);
    doc->Selection = AcquireFragment();
    doc->Selection->SetRange(0, 3, 0, 7); // spaces only: no glyph under the highlight
    Repaint(*doc);
    EXPECT_TRUE(DocPaintState(*doc).PaintedOnce);

    const TRect page = GetPageViewRect(*doc, 0).Offset(-doc->ScrollPos[0], -doc->ScrollPos[1]);
    ASSERT_FALSE(page.IsEmpty());
    // Around the pages, on the paper, and under the selection.
    EXPECT_EQ(Pixel(page.left - 3, page.top + 10), ColorToPixel(PaletteColor(5)));
    EXPECT_EQ(Pixel(page.left + 5, page.top + 5), ColorToPixel(PaletteColor(3)));
    const TLine& line = *par.Lines.front();
    const int32_t x = page.left + 40 + LineCharPixelX(line, 5);
    const int32_t y = page.top + 48 + LinePixelHeight(line) / 2;
    EXPECT_EQ(Pixel(x, y), ColorToPixel(PaletteColor(1)));
    // Outside the selection the paper stays white; the regions of the paint are gone afterwards.
    EXPECT_EQ(Pixel(page.left + 40 + LineCharPixelX(line, 9) + 20, y), ColorToPixel(PaletteColor(3)));
    EXPECT_TRUE(DocPaintState(*doc).Highlights[0].IsEmpty());
}

} // namespace
} // namespace vel
