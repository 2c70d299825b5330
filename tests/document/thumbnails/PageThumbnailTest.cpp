#include "document/thumbnails/PageThumbnail.h"

#include "document/colors/ColorManager.h"
#include "platform/graphics/CairoCanvas.h"
#include "platform/graphics/RecordingCanvas.h"
#include "support/EngineFixture.h"
#include "support/TestHome.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace vel {
namespace {

constexpr uint32_t kBackground = 0xC8D0D4; // pixel form of the canvas brush below
constexpr TColor kBrush = 0xD4D0C8;

class PageThumbnailTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        ColorManager()->ApplyColorMode(TColorScheme());
        DefaultPageSetup(page);
        DefaultSectionFormat(columns);
        bmp = std::make_unique<TBitmap>(120, 140);
        canvas = std::make_unique<TCairoCanvas>(*bmp);
        canvas->SelectBrush(TBrush::Solid(kBrush));
    }
    int Count(uint32_t px, TRect area) const
    {
        int n = 0;
        for (int32_t y = area.top; y < area.bottom; ++y)
            for (int32_t x = area.left; x < area.right; ++x)
                n += (bmp->Pixel(x, y) & 0xFFFFFF) == px;
        return n;
    }
    void Keep(const std::string& name)
    {
        ASSERT_TRUE(bmp->WritePng(temp / name));
        test::KeepForLooking(temp / name, name);
    }
    TPageParams page {};
    TSectionFormat columns {};
    std::unique_ptr<TBitmap> bmp;
    std::unique_ptr<TCairoCanvas> canvas;
};

TEST_F(PageThumbnailTest, ClearedPageSetupDrawsOnlyTheBackground)
{
    ClearPageParams(page);
    DrawPageThumbnail(*canvas, { 10, 10, 110, 130 }, page, columns, {}, false);
    EXPECT_EQ(Count(kBackground, { 10, 10, 110, 130 }), 100 * 120);
    EXPECT_EQ(Count(0, { 0, 0, 120, 140 }), 120 * 140 - 100 * 120); // nothing outside the rectangle
}

TEST_F(PageThumbnailTest, ALetterPageIsCentredWithItsTextLines)
{
    TThumbHeaderFooter hf;
    hf.header = hf.footer = true;
    hf.pageNumber = TThumbPageNumber::Right;
    DrawPageThumbnail(*canvas, { 0, 0, 120, 140 }, page, columns, hf, false);
    Keep("page-thumbnail.png");
    // 15840 twips high in 132 pixels: 120 twips per pixel, a page of 102 x 132 centred.
    EXPECT_EQ(bmp->Pixel(8, 70) & 0xFFFFFF, kBackground);
    EXPECT_NE(bmp->Pixel(10, 70) & 0xFFFFFF, kBackground);
    EXPECT_EQ(bmp->Pixel(60, 3) & 0xFFFFFF, kBackground);
    // The margin stays paper; the text area holds bars.
    EXPECT_EQ(bmp->Pixel(14, 70) & 0xFFFFFF, 0xFFFFFFu);
    const int paper = Count(0xFFFFFF, { 23, 20, 98, 120 });
    EXPECT_GT(paper, 0);
    EXPECT_LT(paper, 75 * 100);
}

TEST_F(PageThumbnailTest, TwoColumnsLeaveTheirGapEmpty)
{
    columns.ColumnCount = 2;
    columns.Spacing = 1440; // a 12-pixel gap at 120 twips per pixel
    columns.LineBetween = 0;
    DrawPageThumbnail(*canvas, { 0, 0, 120, 140 }, page, columns, {}, false);
    Keep("page-thumbnail-columns.png");
    // Text runs from x 21 to 99; the gap lies around its middle.
    EXPECT_EQ(Count(0xFFFFFF, { 58, 20, 62, 120 }), 4 * 100);
    EXPECT_LT(Count(0xFFFFFF, { 25, 20, 29, 120 }), 4 * 100);
    columns.LineBetween = 1;
    DrawPageThumbnail(*canvas, { 0, 0, 120, 140 }, page, columns, {}, false);
    EXPECT_LT(Count(0xFFFFFF, { 58, 20, 62, 120 }), 4 * 100);
}

TEST_F(PageThumbnailTest, MirroredMarginsShowAFacingPair)
{
    page.MirrorMargins = 1;
    page.LeftMargin = 2880;
    DrawPageThumbnail(*canvas, { 0, 0, 120, 140 }, page, columns, {}, false);
    Keep("page-thumbnail-facing.png");
    // Two pages side by side, 5 pixels apart, the inner margins facing each other.
    const int32_t mid = 60;
    EXPECT_EQ(bmp->Pixel(mid, 70) & 0xFFFFFF, kBackground);
    EXPECT_EQ(Count(kBackground, { 0, 70, 120, 71 }) < 60, true);
    // Asked for a single page, one page fills the height again.
    DrawPageThumbnail(*canvas, { 0, 0, 120, 140 }, page, columns, {}, true);
    EXPECT_NE(bmp->Pixel(mid, 70) & 0xFFFFFF, kBackground);
}

TEST_F(PageThumbnailTest, ArrivesAsOneBlockTransfer)
{
    TRecordingCanvas rec;
    rec.SelectBrush(TBrush::Solid(kBrush));
    rec.Clear();
    DrawPageThumbnail(rec, { 5, 6, 65, 86 }, page, columns, {}, false);
    ASSERT_EQ(rec.Lines().size(), 1u);
    EXPECT_EQ(rec.Lines()[0], "DrawBitmap 60x80 0,0,60,80 -> 5,6,65,86 00CC0020");
}

} // namespace
} // namespace vel
