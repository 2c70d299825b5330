// Where a document window's parts go: the split panes, the rulers, the scroll bars and the document
// area, and where each new window is placed among the others.
#include "shell/docwindow/DocFormLayout.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(SplitPanes, AnEvenShareGivesTwoEqualPanesAroundTheSplitter)
{
    const TRect client = TRect::FromBox(0, 0, 1004, 600);
    const TSplitPaneRects r = SplitPaneRects(client, true, true, 5000, false);
    EXPECT_EQ(r.active, TRect::FromBox(0, 0, 500, 600));
    EXPECT_EQ(r.splitter, TRect::FromBox(500, 0, 4, 600));
    EXPECT_EQ(r.inactive, TRect::FromBox(504, 0, 500, 600));

    const TSplitPaneRects swapped = SplitPaneRects(client, true, true, 5000, true);
    EXPECT_EQ(swapped.active, TRect::FromBox(504, 0, 500, 600)) << "the active pane on the right";
    EXPECT_EQ(swapped.inactive, TRect::FromBox(0, 0, 500, 600));

    const TSplitPaneRects stacked = SplitPaneRects(TRect::FromBox(0, 0, 800, 404), true, false, 2500, false);
    EXPECT_EQ(stacked.active, TRect::FromBox(0, 0, 800, 100));
    EXPECT_EQ(stacked.inactive, TRect::FromBox(0, 104, 800, 300));
    EXPECT_EQ(SplitPaneRects(client, false, true, 5000, false).active, client);
}

class DocFormPartsTest : public ::testing::Test {
protected:
    DocFormPartsTest()
    {
        in.horizontalRuler = true;
        in.verticalRuler = true;
        in.scrollBars = 3;
        in.contentWidth = 2000; // wider and taller than the window
        in.contentHeight = 5000;
        in.horizontalRulerHeight = 24;
        in.verticalRulerWidth = 24;
    }
    const TRect client = TRect::FromBox(0, 0, 800, 600);
    TDocFormPartsInput in;
};

TEST_F(DocFormPartsTest, EveryPartHasItsPlaceAndTheDocumentAreaTheRest)
{
    const TDocFormParts p = ArrangeDocFormParts(client, in);
    ASSERT_TRUE(p.horizontalRuler && p.verticalRuler && p.verticalBar && p.horizontalBar);
    EXPECT_EQ(p.horizontalRulerRect, TRect::FromBox(0, 0, 784, 24));
    EXPECT_EQ(p.verticalRulerRect, TRect::FromBox(0, 24, 24, 560));
    EXPECT_EQ(p.verticalBarRect, TRect::FromBox(784, 0, 16, 600));
    EXPECT_EQ(p.horizontalBarRect, TRect::FromBox(0, 584, 784, 16));
    EXPECT_EQ(p.docArea, TRect::FromBox(24, 24, 760, 560));
}

TEST_F(DocFormPartsTest, AFittingZoomInPrintLayoutHasNoHorizontalBar)
{
    in.zoomMode = 1; // page width
    EXPECT_FALSE(ArrangeDocFormParts(client, in).horizontalBar);
    in.viewMode = TViewMode::Draft; // a draft view scrolls sideways whatever the zoom mode
    EXPECT_TRUE(ArrangeDocFormParts(client, in).horizontalBar);
}

TEST_F(DocFormPartsTest, AShortDocumentHasNoVerticalBar)
{
    in.contentHeight = 300;
    in.contentWidth = 300;
    const TDocFormParts p = ArrangeDocFormParts(client, in);
    EXPECT_FALSE(p.verticalBar);
    EXPECT_FALSE(p.horizontalBar);
    EXPECT_EQ(p.docArea, TRect::FromBox(24, 24, 776, 576));
}

TEST_F(DocFormPartsTest, TheWidthIsComparedWithTheAreaTheVerticalBarLeaves)
{
    // 770 pixels fit the 776 of a short document's area, not the 760 beside a vertical bar.
    in.contentWidth = 770;
    in.contentHeight = 300;
    EXPECT_FALSE(ArrangeDocFormParts(client, in).horizontalBar);
    in.contentHeight = 5000;
    EXPECT_TRUE(ArrangeDocFormParts(client, in).horizontalBar);
}

TEST_F(DocFormPartsTest, TheViewModeDecidesTheRulers)
{
    in.viewMode = TViewMode::Draft;
    TDocFormParts p = ArrangeDocFormParts(client, in);
    EXPECT_TRUE(p.horizontalRuler);
    EXPECT_FALSE(p.verticalRuler) << "only Print Layout has a vertical ruler";
    in.viewMode = TViewMode::DraftWrap;
    p = ArrangeDocFormParts(client, in);
    EXPECT_FALSE(p.horizontalRuler);
    in.viewMode = TViewMode::PrintLayout;
    in.customizing = true;
    p = ArrangeDocFormParts(client, in);
    EXPECT_FALSE(p.horizontalRuler || p.verticalRuler || p.verticalBar || p.horizontalBar);
    EXPECT_EQ(p.docArea, client);
}

TEST(Cascade, WindowsStepDownAndStartAgainWhenRoomRunsOut)
{
    TCascade cascade;
    EXPECT_EQ(cascade.Next(1, 1000, 600, 30), (TRect { 6, 6, 988, 588 }));
    EXPECT_EQ(cascade.Next(2, 1000, 600, 30), (TRect { 36, 36, 988, 588 }));
    EXPECT_EQ(cascade.Next(3, 1000, 600, 30), (TRect { 66, 66, 988, 588 }));
    // The 14th window sits at offset 390; the 15th would reach 420, and 2 × 100 + 420 leaves less than
    // twice the minimum height: back to the start.
    TRect last {};
    for (int child = 4; child <= 14; ++child)
        last = cascade.Next(child, 1000, 600, 30);
    EXPECT_EQ(last.left, 396);
    EXPECT_EQ(cascade.Next(15, 1000, 600, 30).left, 6);
    EXPECT_EQ(cascade.Next(1, 1000, 600, 30).left, 6) << "a lone window starts at the top left";
}

} // namespace
} // namespace vel
