/*
 * Checks the two panes of a split window: opening them, swapping and switching them, dimming the
 * inactive one and dividing the window between them. The live pane's state sits in the document
 * itself and the other pane's in its pane data, so a switch exchanges the two. The fixture gives
 * the live state values that are easy to tell apart and installs a view service that paints plain
 * white, which makes the pane's picture predictable.
 */
#include "document/paint/view/SplitView.h"
#include "document/paint/PaintServices.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "services/EngineServices.h"

#include "services/settings/ConfigMan.h"
#include "support/DocBuilder.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// The headless view, but the other pane is painted plain white, so that dimming can be read off it.
class TWhitePaneView final : public IViewService {
public:
    void ReformatAll(TDoc& doc) override { view_.ReformatAll(doc); }
    void HiddenBlocksChanged(TDoc& doc) override { view_.HiddenBlocksChanged(doc); }
    void RelayoutAfterToggle(TDoc& doc, int32_t fromPage) override
    {
        view_.RelayoutAfterToggle(doc, fromPage);
    }
    bool FindPanelShowsHits(const TDoc& doc) override { return view_.FindPanelShowsHits(doc); }
    void TakeOverViewState(TDoc& doc, TViewMode viewMode, uint8_t zoomMode, int32_t zoom) override
    {
        view_.TakeOverViewState(doc, viewMode, zoomMode, zoom);
    }
    void RelayoutWindow(TDoc& doc) override { view_.RelayoutWindow(doc); }
    // The one call that isn't passed on to view_: a known white makes the dimmed colour a fixed
    // number.
    void PaintViewInto(TDoc&, TBitmap& bitmap) override { bitmap.Fill(0xFFFFFF); }
    void SetCaret(TDoc& doc, const TTextPos& caret) override { view_.SetCaret(doc, caret); }

private:
    THeadlessView view_;
};

class SplitView : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        doc = NewDocWithForm();
        test::TDocBuilder build(*doc);
        for (int i = 0; i < 5; ++i)
            build.Par(u"paragraph");
        doc->Selection = AcquireFragment();
        doc->Selection->SetRange(1, 2, 1, 5);
        doc->Caret = { 1, 5, 0, 0 };
        doc->ScrollPos = { 30, 400 };
        doc->Zoom = 150;
        doc->ViewMode = TViewMode::Draft;
        // A copy of the installed services with the view alone replaced, so the rest keep working
        // as EngineTest set them up.
        TEngineServices services = InstalledEngineServices();
        services.View = &view;
        scope = std::make_unique<TEngineServicesScope>(services);
    }
    void TearDown() override
    {
        // The scope goes first because its services point at the fixture's own view. The flags
        // live in the shared configuration and would carry over into later tests if they weren't
        // cleared here.
        scope.reset();
        GetConfigMan().View().flags &= ~(kViewDimInactivePane | kViewSideBySide);
        doc.reset();
        EngineTest::TearDown();
    }
    // Looked up anew on each call, so after a switch it gives the pane that has just become
    // inactive.
    TSplitView_PaneData* Pane() { return InactivePaneData(*doc); }
    std::unique_ptr<TDoc> doc;
    TWhitePaneView view;
    std::unique_ptr<TEngineServicesScope> scope;
};

TEST_F(SplitView, OpeningShowsTheSameStateWithTheHorizontalScrollAtZero)
{
    ToggleSplitView(*doc);
    ASSERT_TRUE(DocSplitState(*doc).SplitOn);
    ASSERT_NE(Pane(), nullptr);
    EXPECT_EQ(Pane()->Caret.Offset, 5);
    EXPECT_EQ(Pane()->GetRange(0).Start.Offset, 2);
    EXPECT_EQ(Pane()->Zoom, 150);
    EXPECT_EQ(Pane()->ViewMode, TViewMode::Draft);
    // The one value that differs from the live pane, which stays at 30; the vertical scroll is
    // copied.
    EXPECT_EQ(Pane()->ScrollPos[0], 0);
    EXPECT_EQ(Pane()->ScrollPos[1], 400);
    // The live pane is left as it was.
    EXPECT_EQ(doc->ScrollPos[0], 30);
    EXPECT_EQ(doc->Caret.Offset, 5);
    ASSERT_NE(DocSplitState(*doc).PaneBitmap, nullptr);
    EXPECT_FALSE(doc->Flag(TModeFlag::InactivePaneStale));
}

TEST_F(SplitView, SwappingTwiceRestoresRatioAndActivePane)
{
    // Ratios are in ten-thousandths of the window: 10000 - 3000 = 7000. The swap works here
    // without the split having been opened.
    doc->SplitRatio = 3000;
    SwapSplitPanes(*doc);
    EXPECT_EQ(doc->SplitRatio, 7000);
    EXPECT_EQ(DocSplitState(*doc).ActivePane, 1);
    SwapSplitPanes(*doc);
    EXPECT_EQ(doc->SplitRatio, 3000);
    EXPECT_EQ(DocSplitState(*doc).ActivePane, 0);
}

TEST_F(SplitView, SwitchingExchangesTheStatesAndKeepSelectionKeepsTheCaret)
{
    ToggleSplitView(*doc);
    Pane()->Zoom = 75;
    Pane()->ViewMode = TViewMode::PrintLayout;
    Pane()->ScrollPos[1] = 10;
    Pane()->Caret = { 3, 1, 0, 0 };
    // With true the live caret stays in paragraph 1 although the pane stored paragraph 3; zoom,
    // view mode and scroll are still exchanged.
    SwitchSplitPane(*doc, true);
    EXPECT_EQ(doc->Zoom, 75);
    EXPECT_EQ(doc->ViewMode, TViewMode::PrintLayout);
    EXPECT_EQ(doc->ScrollPos[1], 10);
    EXPECT_EQ(doc->Caret.Par, 1); // kept
    EXPECT_EQ(DocSplitState(*doc).ActivePane, 1);
    // The pane left behind holds the former live state.
    EXPECT_EQ(Pane()->Zoom, 150);
    EXPECT_EQ(Pane()->ScrollPos[1], 400);

    // With false the caret comes from the pane as well. That pane took over the former live state
    // at the first switch, so the caret is back at paragraph 1, offset 5.
    SwitchSplitPane(*doc, false);
    EXPECT_EQ(doc->Zoom, 150);
    EXPECT_EQ(doc->Caret.Par, 1);
    EXPECT_EQ(doc->Caret.Offset, 5);
    EXPECT_EQ(DocSplitState(*doc).ActivePane, 0);
}

TEST_F(SplitView, AStoredCaretBeyondTheDocumentFallsBackToTheLiveCaret)
{
    ToggleSplitView(*doc);
    // Paragraph 40 is far beyond the five built in SetUp, as if text had been deleted since the
    // caret was stored.
    Pane()->Caret = { 40, 0, 0, 0 };
    PaintInactivePane(*doc);
    EXPECT_EQ(Pane()->Caret.Par, 1);
    EXPECT_EQ(doc->Caret.Par, 1);
}

TEST_F(SplitView, DimmingTheInactivePaneTurnsWhiteInto212)
{
    // Set before the split is opened, because opening already paints the pane's picture that is
    // read below.
    GetConfigMan().View().flags |= kViewDimInactivePane;
    ToggleSplitView(*doc);
    const TBitmap& b = *DocSplitState(*doc).PaneBitmap;
    const TRect inactive = InactivePaneRect(*doc);
    ASSERT_FALSE(inactive.IsEmpty());
    // Dimming keeps five sixths of each byte: 255 x 5 / 6 is 212, or 0xD4.
    EXPECT_EQ(b.Pixel(inactive.left + 1, inactive.top + 1) & 0xFFFFFF, 0xD4D4D4u);
    // The picture holds the other pane's view from its own top left, as the pane shows it: all of it
    // is dimmed, not only where that pane lies in the window.
    EXPECT_EQ(b.Pixel(0, 0) & 0xFFFFFF, 0xD4D4D4u);
}

TEST(SplitGeometry, PanesShareTheWindowLessTheBar)
{
    TRect a, b;
    // The bar takes 6 pixels: 806 - 6 = 800, half of which is 400, so the second pane starts at
    // 406.
    SplitPaneRects(806, 400, true, 5000, a, b);
    EXPECT_EQ(a, (TRect { 0, 0, 400, 400 }));
    EXPECT_EQ(b, (TRect { 406, 0, 806, 400 }));
    // One above the other, the height is divided: 106 - 6 = 100, a quarter is 25, and the lower
    // pane starts at 25 + 6 = 31.
    SplitPaneRects(300, 106, false, 2500, a, b);
    EXPECT_EQ(a, (TRect { 0, 0, 300, 25 }));
    EXPECT_EQ(b, (TRect { 0, 31, 300, 106 }));
}

} // namespace
} // namespace vel
