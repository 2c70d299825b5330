/*
 * Works out where the parts of a document window go. DocFormPartsInputOf gathers the settings,
 * view and extents of a document into a record, and ArrangeDocFormParts turns that record and the
 * client rectangle into visibilities and rectangles. Both the arrangement and DocAreaFor start
 * from the pane split of SplitPaneRects, and rulers and scroll bars belong to the active pane.
 * ReformatDoc and the cascade for new windows stand apart from this path; the cascade keeps its
 * offset from one call to the next.
 */
#include "shell/docwindow/DocFormLayout.h"

#include "document/doc/Doc.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/ViewUnits.h"
#include "document/paint/view/SplitView.h"
#include "platform/Rounding.h"
#include "services/settings/ConfigMan.h"
#include "shell/dispatcher/DocDispatcher.h"

#include <algorithm>

namespace vel {

namespace {

// View FS_GUI bits: full screen keeps the rulers, the scroll bars.
constexpr int32_t kFullScreenRulers = 1 << 2;
constexpr int32_t kFullScreenScrollBars = 1 << 3;
// Draft views are this much wider than their text, twips.
constexpr int32_t kDraftExtraTwips = 648;

} // namespace

// A client 604 high with a share of 5000 gives 300 pixels to the first pane, the splitter 300 to
// 304 and the second pane 304 to 604. Swapping changes which pane is called active; the splitter
// stays where it is.
TSplitPaneRects SplitPaneRects(const TRect& client, bool split, bool sideBySide, int32_t share, bool swapped)
{
    TSplitPaneRects r;
    r.active = client;
    if (!split)
        return r;
    const int32_t total = sideBySide ? client.Width() : client.Height();
    // A client smaller than the splitter gives both panes a length of 0 instead of a negative one.
    const int32_t first = MulDiv(std::max(0, total - kSplitterThickness), share, 10000);
    auto part = [&](int32_t from, int32_t length) {
        return sideBySide
            ? TRect { client.left + from, client.top, client.left + from + length, client.bottom }
            : TRect { client.left, client.top + from, client.right, client.top + from + length };
    };
    const int32_t second = std::max(0, total - kSplitterThickness - first);
    if (!swapped) {
        r.active = part(0, first);
        r.splitter = part(first, kSplitterThickness);
        r.inactive = part(first + kSplitterThickness, second);
    } else {
        r.inactive = part(0, first);
        r.splitter = part(first, kSplitterThickness);
        r.active = part(first + kSplitterThickness, second);
    }
    return r;
}

// The visibilities come as arguments and not from the record, so ArrangeDocFormParts can try out a
// combination before it has settled which bars show.
TRect DocAreaFor(const TRect& client, const TDocFormPartsInput& in, bool horizontalRuler, bool verticalRuler,
    bool verticalBar, bool horizontalBar)
{
    TRect area = SplitPaneRects(client, in.split, in.sideBySide, in.share, in.swapped).active;
    if (verticalRuler)
        area.left += in.verticalRulerWidth;
    if (horizontalRuler)
        area.top += in.horizontalRulerHeight;
    if (verticalBar)
        area.right -= in.verticalBarWidth;
    if (horizontalBar)
        area.bottom -= in.horizontalBarHeight;
    // In a window too small for its rulers and bars the area becomes empty, never inverted.
    if (area.right < area.left)
        area.right = area.left;
    if (area.bottom < area.top)
        area.bottom = area.top;
    return area;
}

// The order of the steps matters because the bars depend on each other: a vertical bar takes
// width, which can call for a horizontal bar, and that takes height. The horizontal bar is
// therefore settled first, on an estimate of the vertical one, and the vertical bar after it.
TDocFormParts ArrangeDocFormParts(const TRect& client, const TDocFormPartsInput& in)
{
    TDocFormParts p;
    const bool rulersHidden = in.fullScreen && !in.fullScreenRulers;
    const bool barsHidden = in.fullScreen && !in.fullScreenScrollBars;
    p.horizontalRuler
        = !in.customizing && in.horizontalRuler && !rulersHidden && in.viewMode != TViewMode::DraftWrap;
    p.verticalRuler
        = !in.customizing && in.verticalRuler && in.viewMode == TViewMode::PrintLayout && !rulersHidden;
    p.verticalBarAllowed = !in.customizing && (in.scrollBars & 2) && !barsHidden;
    // Zoom modes 1 to 4 fit the page to the window, so no horizontal bar is wanted in print
    // layout.
    const bool fitZoom = in.viewMode == TViewMode::PrintLayout && in.zoomMode >= 1 && in.zoomMode <= 4;
    const bool horizontalWanted = !in.customizing && (in.scrollBars & 1) && !fitZoom && !barsHidden;
    if (horizontalWanted) {
        // The width is compared with the area as the vertical bar leaves it: a document shorter than
        // the window has no vertical bar, and text wrapped to the window fills the whole width then.
        const TRect whole = DocAreaFor(client, in, p.horizontalRuler, p.verticalRuler, false, false);
        // With a client of 800 by 600, no rulers and 16-pixel bars, a document 790 wide and 500
        // tall needs no bar. At 900 tall the vertical bar leaves a width of 784, and the
        // horizontal bar appears.
        const bool tall = p.verticalBarAllowed && in.contentHeight > whole.Height();
        const TRect area = DocAreaFor(client, in, p.horizontalRuler, p.verticalRuler, tall, false);
        p.horizontalBar = in.contentWidth > area.Width();
    }
    p.panes = SplitPaneRects(client, in.split, in.sideBySide, in.share, in.swapped);
    const TRect& pane = p.panes.active;
    // Room is kept as soon as the vertical bar is allowed, not just when it shows, so the ruler
    // and the horizontal bar keep their length as the vertical bar comes and goes.
    const int32_t barRoom = p.verticalBarAllowed ? in.verticalBarWidth : 0;
    if (p.horizontalBar)
        p.horizontalBarRect = TRect::FromBox(pane.left, pane.bottom - in.horizontalBarHeight,
            std::max(0, pane.Width() - barRoom), in.horizontalBarHeight);
    // The vertical bar shows only when there is something to scroll.
    const TRect areaWithBars
        = DocAreaFor(client, in, p.horizontalRuler, p.verticalRuler, p.verticalBarAllowed, p.horizontalBar);
    // The horizontal bar is counted by now: a document 590 tall fits 600 pixels, but not the 584
    // left above that bar.
    p.verticalBar = p.verticalBarAllowed && in.contentHeight > areaWithBars.Height();
    if (p.verticalBar)
        p.verticalBarRect
            = TRect::FromBox(pane.right - in.verticalBarWidth, pane.top, in.verticalBarWidth, pane.Height());
    if (p.horizontalRuler)
        p.horizontalRulerRect = TRect::FromBox(
            pane.left, pane.top, std::max(0, pane.Width() - barRoom), in.horizontalRulerHeight);
    // The vertical ruler starts below the horizontal one and ends above the horizontal bar.
    if (p.verticalRuler) {
        const int32_t top = pane.top + (p.horizontalRuler ? in.horizontalRulerHeight : 0);
        const int32_t height = pane.Height() - (p.horizontalBar ? in.horizontalBarHeight : 0)
            - (p.horizontalRuler ? in.horizontalRulerHeight : 0);
        p.verticalRulerRect = TRect::FromBox(pane.left, top, in.verticalRulerWidth, std::max(0, height));
    }
    // Uses the bars that really show, so the document gets the vertical bar's room when that bar
    // is hidden.
    p.docArea = DocAreaFor(client, in, p.horizontalRuler, p.verticalRuler, p.verticalBar, p.horizontalBar);
    return p;
}

// The sizes of rulers and bars and the customizing flag are not set here; they keep the record's
// defaults until the caller fills them in.
TDocFormPartsInput DocFormPartsInputOf(TDoc& doc, int32_t contentHeight)
{
    TDocFormPartsInput in;
    TConfigMan& cm = GetConfigMan();
    const std::array<uint8_t, 5>& tools = DocToolState(cm, doc.PrintPreview != 0);
    in.horizontalRuler = tools[0] != 0;
    in.verticalRuler = tools[1] != 0;
    in.scrollBars = tools[2];
    const TDocDispatcher* dispatcher = GetDocDispatcher();
    in.fullScreen = dispatcher && dispatcher->fullScreen;
    in.fullScreenRulers = (cm.View().fsGui & kFullScreenRulers) != 0;
    in.fullScreenScrollBars = (cm.View().fsGui & kFullScreenScrollBars) != 0;
    in.viewMode = doc.ViewMode;
    in.zoomMode = doc.ZoomMode;
    const TSplitViewState& split = DocSplitState(doc);
    in.split = split.SplitOn;
    in.sideBySide = split.SideBySide;
    in.swapped = split.ActivePane != 0;
    in.share = doc.SplitRatio;
    if (doc.ViewMode == TViewMode::PrintLayout) {
        // A width of 0 is taken to mean that the page metrics have not been scaled yet, so they
        // are computed before use.
        if (doc.MaxPageMetrics[5] == 0)
            ScalePageMetrics(doc);
        in.contentWidth = doc.MaxPageMetrics[5] + 2 * PageViewOptions().PageGap;
    } else {
        int32_t content = 0, text = 0;
        GetDraftWidths(doc, content, text);
        // The extra width is added in twips before the conversion; the side margins are already
        // pixels and are added after it, once for each side.
        in.contentWidth = TwipsToPixelsX(doc, text + kDraftExtraTwips) + 2 * DraftSideMargin(doc);
    }
    in.contentHeight = contentHeight;
    return in;
}

void ReformatDoc(TDoc& doc)
{
    DropAllLines(doc);
    ResetPageLayout(doc);
}

// Each window starts further in but ends at the same right and bottom, so later windows are
// smaller. In an area of 1000 by 800 with a step of 20, the first is (6, 6, 988, 788) and the
// second (26, 26, 988, 788). Call it once for each new window, as each call moves the offset.
TRect TCascade::Next(int childCount, int32_t clientWidth, int32_t clientHeight, int32_t step)
{
    if (childCount <= 1) {
        x_ = 0;
        y_ = 0;
    } else {
        x_ += step;
        y_ += step;
    }
    // In that area the vertical offset gives out first: at 600 the test 200 + 600 >= 800 holds,
    // and the next window lies where the first one did.
    if (2 * kMinDocWindowWidth + x_ >= clientWidth || 2 * kMinDocWindowHeight + y_ >= clientHeight) {
        x_ = 0;
        y_ = 0;
    }
    return { x_ + 6, y_ + 6, clientWidth - 12, clientHeight - 12 };
}

} // namespace vel
