/*
 * Paints small documents into the service bitmap and compares single pixels with palette colours.
 * Both tests build their paragraphs, lay them out and arrange the pages, in that order, before
 * they repaint. The page rectangle, shifted back by the scroll position, then gives the points to
 * sample in the bitmap.
 */
#include "PaintFixture.h"

#include "document/layout/pageview/PageView.h"
#include "document/paint/decorations/PaintOutput.h"
#include "document/paint/lines/LinePainter.h"
#include "document/paint/view/PaintState.h"
#include "document/paint/view/ViewPainter.h"
#include "platform/graphics/ServiceBitmap.h"
#include "services/settings/ConfigMan.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::PaintTest;

class ViewPainterTest : public PaintTest {
protected:
    // The top byte is masked off, so comparisons look at the three colour channels alone.
    uint32_t Pixel(int32_t x, int32_t y) { return ServiceBitmap()->Bitmap().Pixel(x, y) & 0xFFFFFF; }
};

TEST_F(ViewPainterTest, RepaintDrawsPagesIntoTheServiceBitmapWithTheSelectionBlended)
{
    ASSERT_NE(ServiceBitmap(), nullptr);
    ServiceBitmap()->RecreateDib();
    TPar& par = build->Open(u"ab      cd");
    build->End(par);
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
    // Characters 2 to 7 are the spaces and the selection runs from 3 to 7, so the left edge of
    // character 5 lies well inside it.
    const int32_t x = page.left + 40 + LineCharPixelX(line, 5);
    const int32_t y = page.top + 48 + LinePixelHeight(line) / 2;
    EXPECT_EQ(Pixel(x, y), ColorToPixel(PaletteColor(1)));
    // Outside the selection the paper stays white; the regions of the paint are gone afterwards.
    EXPECT_EQ(Pixel(page.left + 40 + LineCharPixelX(line, 9) + 20, y), ColorToPixel(PaletteColor(3)));
    EXPECT_TRUE(DocPaintState(*doc).Highlights[0].IsEmpty());
}

TEST_F(ViewPainterTest, SpotlightGreysEverythingOutsideTheBandOfItsRange)
{
    ServiceBitmap()->RecreateDib();
    TPar& before = build->Open(u"before");
    build->End(before);
    TPar& lit = build->Open(u"lit");
    build->End(lit);
    Layout();
    ArrangePages(*doc);
    doc->Spotlight = 1;
    doc->Caret = { 1, 1, 0, 0 }; // the range is the caret's line
    // The settings object outlives this test, so the old value is put back right after the paint,
    // before a failing assertion could leave the test early.
    const int32_t saved = GetConfigMan().View().spotlight;
    GetConfigMan().View().spotlight = 0x10; // strongest dimming, no blur
    Repaint(*doc);
    GetConfigMan().View().spotlight = saved;

    const TRect page = GetPageViewRect(*doc, 0).Offset(-doc->ScrollPos[0], -doc->ScrollPos[1]);
    const int32_t x = page.left + 200; // blank paper right of both lines
    const int32_t yBefore = page.top + 48 + LinePixelHeight(*before.Lines.front()) / 2;
    const int32_t yLit = yBefore + LinePixelHeight(*before.Lines.front());
    // 2 x 765 / 18 = 85, which is 0x55 in each of the three channels.
    EXPECT_EQ(Pixel(x, yBefore), 0x555555u); // (6 - 4) x 765 / 18
    EXPECT_EQ(Pixel(x, yLit), ColorToPixel(PaletteColor(3)));
}

} // namespace
} // namespace vel
