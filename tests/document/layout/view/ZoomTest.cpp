/*
 * Checks how a zoom percentage is derived from the window size, how setting it changes the
 * resolution, and how print preview borrows and gives back the view. The zoom tests share a
 * document whose page metrics are filled in by hand, so the fit results follow from known page
 * sizes without any layout. The scrolling checks are plain arithmetic on a window size and need no
 * document.
 */
#include "document/layout/view/Zoom.h"
#include "document/doc/Doc.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

class ZoomTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        doc = NewDocWithoutForm();
        // A letter page: 816 x 1056 pixels at 100 %, 9360 twips of text width.
        doc->MaxPageMetrics = { 12240, 9360, 15840, 816, 1056, 816, 1056, 9360 };
    }
    // Made anew for each test, so zoom and view changes do not carry over.
    std::unique_ptr<TDoc> doc;
};

struct TFitCase {
    const char* name;
    TViewMode viewMode;
    uint8_t zoomMode;
    int32_t width, height;
    int32_t zoom;
};

class FitCases : public ZoomTest, public ::testing::WithParamInterface<TFitCase> { };

TEST_P(FitCases, FitZoom)
{
    const TFitCase& c = GetParam();
    doc->ViewMode = c.viewMode;
    doc->ZoomMode = c.zoomMode;
    const TViewWindow window { c.width, c.height, 16 };
    EXPECT_EQ(ComputeFitZoom(*doc, &window), c.zoom);
}

// For the page width, (1648 - 16) x 100 / 816 = 200. In the two-page case the pages take 2 x 816 =
// 1632 of the 1665 pixels, and the height is too large to matter. A percent mode ignores the
// window and returns the document's present zoom.
INSTANTIATE_TEST_SUITE_P(Zoom, FitCases,
    ::testing::Values(TFitCase { "PageWidth", TViewMode::PrintLayout, zmPageWidth, 1648, 800, 200 },
        // (1000 - 40) x 100 / 624 pixels of text.
        TFitCase { "TextWidth", TViewMode::PrintLayout, zmTextWidth, 1000, 800, 154 },
        // Whole page: the width would allow 200 %, the height only (800 - 16) x 100 / 1056 = 74 %.
        TFitCase { "WholePageByHeight", TViewMode::PrintLayout, zmWholePage, 1648, 800, 74 },
        TFitCase { "TwoPages", TViewMode::PrintLayout, zmTwoPages, 1665, 4000, 100 },
        TFitCase { "DraftTextWidth", TViewMode::Draft, zmTextWidth, 681, 800, 100 },
        TFitCase { "NoModeKeepsZoom", TViewMode::PrintLayout, zmPercent, 50, 50, 100 },
        TFitCase { "TinyWindowClampsTo10", TViewMode::PrintLayout, zmPageWidth, 20, 20, 10 },
        TFitCase { "HugeWindowClampsTo500", TViewMode::PrintLayout, zmPageWidth, 100000, 800, 500 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZoomTest, SetZoomScalesTheResolution)
{
    SetZoom(*doc, 150);
    EXPECT_EQ(doc->Zoom, 150);
    EXPECT_EQ(doc->AppliedZoom, 150);
    EXPECT_EQ(doc->PixelsPerInchY, 144);
    // Requests outside 10 to 500 are pulled to the nearer limit, not refused.
    SetZoom(*doc, 5);
    EXPECT_EQ(doc->Zoom, 10);
    SetZoom(*doc, 900);
    EXPECT_EQ(doc->Zoom, 500);
}

TEST_F(ZoomTest, PrintPreviewRestoresTheView)
{
    doc->ViewMode = TViewMode::Draft;
    doc->ZoomMode = zmPercent;
    SetZoom(*doc, 120);
    doc->ScrollPos = { 30, 400 };
    // Has to be set before preview is entered, because entering takes its zoom from here.
    PreviewSettings() = { 60, zmPercent };
    SetPrintPreview(*doc, true);
    EXPECT_EQ(doc->PrintPreview, 1);
    EXPECT_EQ(doc->ViewMode, TViewMode::PrintLayout);
    EXPECT_EQ(doc->Zoom, 60);
    // Moves the view during preview, so that the { 30, 400 } checked below can only come from the
    // saved state.
    doc->ScrollPos = { 0, 0 };
    SetPrintPreview(*doc, false);
    EXPECT_EQ(doc->PrintPreview, 0);
    EXPECT_EQ(doc->ViewMode, TViewMode::Draft);
    EXPECT_EQ(doc->Zoom, 120);
    EXPECT_EQ(doc->ZoomMode, zmPercent);
    EXPECT_EQ(doc->ScrollPos, (std::array<int32_t, 2> { 30, 400 }));
    // Leaving must take back whatever entering pushed, or the flag stack would grow with each
    // preview.
    EXPECT_EQ(doc->FlagStackUsed(), 0);
}

TEST(Scrolling, ShortMovesScrollPixels)
{
    const TViewWindow window { 800, 600, 16 };
    // 17/20 of 600 is 510: exactly that moves pixels, one more repaints.
    EXPECT_TRUE(ScrollMovesPixels({ 0, 0 }, { 0, 510 }, window, false));
    EXPECT_FALSE(ScrollMovesPixels({ 0, 0 }, { 0, 511 }, window, false));
    // A move along both axes repaints even when short, and a true last argument rules out moving
    // pixels altogether.
    EXPECT_FALSE(ScrollMovesPixels({ 0, 0 }, { 5, 5 }, window, false));
    EXPECT_FALSE(ScrollMovesPixels({ 0, 0 }, { 0, 5 }, window, true));
    // The lower limit is 0 and the upper one the content size less the window: 3000 - 600 = 2400.
    const TScrollPoint p = ClampScrollPos({ -5, 5000 }, 2000, 3000, window);
    EXPECT_EQ(p.X, 0);
    EXPECT_EQ(p.Y, 2400);
}

} // namespace
} // namespace vel::test
