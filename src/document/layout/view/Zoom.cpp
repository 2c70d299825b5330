#include "document/layout/view/Zoom.h"

#include "document/doc/Doc.h"
#include "document/interfaces/DocWindow.h"
#include "document/interfaces/ViewServices.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/HiddenTextLayout.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/model/LayoutService.h"
#include "platform/Rounding.h"
#include "services/EngineServices.h"
#include "services/units/ScreenUnits.h"

#include <algorithm>

namespace vel {

namespace {

// What print preview puts back when it closes (an extension of the document while the preview shows).
struct TSavedView {
    TViewMode ViewMode = TViewMode::PrintLayout;
    int32_t Zoom = 100;
    uint8_t ZoomMode = 0;
    std::array<int32_t, 2> Scroll {};
};

int32_t ClampZoom(int32_t z)
{
    return z <= 9 ? kMinZoom : std::min(z, kMaxZoom);
}

// What a temporary view mode puts back when it ends (an extension of the document while it lasts).
struct TTemporaryView {
    TViewMode ViewMode = TViewMode::PrintLayout;
    std::array<int32_t, 2> Scroll {};
};

// The origin of a page's view rectangle; none for an anchor not relative to a page.
TPoint AnchorPageOrigin(const TDoc& doc, int32_t page)
{
    if (page == kNoAnchorPage || page < 0)
        return { 0, 0 };
    const TRect r = GetPageViewRect(doc, page);
    return { r.left, r.top };
}

// Places the view at the position, clamped to the page view's extent less the window.
void ScrollViewTo(TDoc& doc, int32_t x, int32_t y)
{
    if (!doc.Form)
        return;
    const TDocLayoutState& st = DocLayout(doc);
    x = std::clamp(x, 0, std::max(st.ViewWidth - doc.Form->ClientWidth(), 0));
    y = std::clamp(y, 0, std::max(st.ViewHeight - doc.Form->ClientHeight(), 0));
    doc.ScrollPos = { x, y };
    if (!doc.Flag(TModeFlag::HoldScreenUpdates))
        doc.Form->SetScrollPosition(x, y);
}

} // namespace

TPreviewSettings& PreviewSettings()
{
    static TPreviewSettings settings;
    return settings;
}

int32_t ComputeFitZoom(TDoc& doc, const TViewWindow* window)
{
    int32_t z = doc.Zoom;
    if (window) {
        // MaxPageMetrics: page width, width less margins, page height (twips), page width and height
        // in pixels at 100 %, the same at the zoom, text width (twips).
        const int32_t w = std::max(doc.MaxPageMetrics[3], 1);
        const int32_t h = std::max(doc.MaxPageMetrics[4], 1);
        const int32_t text = std::max(TwipsToScreenPixels(doc.MaxPageMetrics[7]), 1);
        const int32_t cw = window->ClientWidth, ch = window->ClientHeight, g = window->PageViewMargin;
        if (doc.ViewMode == TViewMode::PrintLayout) {
            switch (doc.ZoomMode) {
            case zmPageWidth:
                z = (cw - g) * 100 / w;
                break;
            case zmTextWidth:
                z = MulDiv(cw - 40, 100, text);
                break;
            case zmWholePage:
                z = (cw - g) * 100 / w;
                if (int64_t(h) * z / 100 > ch - g)
                    z = (ch - g) * 100 / h;
                doc.SetFlag(TModeFlag::FitZoomScroll, true);
                break;
            case zmTwoPages:
                z = (cw - 3 * 10 - 3) * 100 / (2 * w);
                if (int64_t(h) * z / 100 > ch - g)
                    z = (ch - g) * 100 / h;
                doc.SetFlag(TModeFlag::FitZoomScroll, true);
                break;
            default:
                break;
            }
        } else if (doc.ZoomMode == zmTextWidth) {
            z = MulDiv(cw - ScaleByUiFont(57), 100, text);
        }
    }
    return ClampZoom(z);
}

void SetZoomAnchored(TDoc& doc, int32_t percent, const TZoomAnchor* anchor, const TViewWindow* window)
{
    const bool building = doc.Flag(TModeFlag::Building);
    // The anchor's document point at 100 %, so that it can be found again at the new zoom.
    int64_t anchorX = 0, anchorY = 0;
    if (anchor && !building) {
        const TPoint origin = AnchorPageOrigin(doc, anchor->Page);
        const int32_t zoom = std::max(doc.Zoom, 1);
        anchorX = int64_t(anchor->X - origin.x) * 100 / zoom;
        anchorY = int64_t(anchor->Y - origin.y) * 100 / zoom;
    }
    doc.Zoom = ClampZoom(percent);
    if (!doc.Flag(TModeFlag::RenderingForOutput) && window)
        doc.Zoom = ComputeFitZoom(doc, window);
    doc.AppliedZoom = doc.Zoom;
    doc.PixelsPerInchY = ScreenDpi() * doc.Zoom / 100;
    doc.PixelsPerInchX = ScreenDpi() * doc.Zoom / 100;
    if (building)
        return;
    // The widest and tallest page in pixels depend on the zoom: the page view and the window's
    // scroll bars measure the document with them.
    if (doc.MaxPageMetrics[5] != 0)
        ScalePageMetrics(doc);
    EngineService<ILayoutService>().ArrangePages(doc);
    if (anchor && !doc.Flag(TModeFlag::ScrollToAnchor)) {
        const TPoint origin = AnchorPageOrigin(doc, anchor->Page);
        const int64_t x = anchorX * doc.Zoom / 100 + origin.x, y = anchorY * doc.Zoom / 100 + origin.y;
        ScrollViewTo(doc, int32_t(x - anchor->WindowX), int32_t(y - anchor->WindowY));
    }
    RequestSpotlightUpdate(doc);
    if (!doc.Flag(TModeFlag::NoRepaintAfterZoom))
        EngineService<IPaintService>().Repaint(doc);
}

TZoomAnchor ZoomAnchorAt(const TDoc& doc, int32_t x, int32_t y)
{
    TZoomAnchor anchor { x, y, kNoAnchorPage, x - doc.ScrollPos[0], y - doc.ScrollPos[1] };
    // Only the pages of the page view keep their places relative to the anchor; the gaps between
    // them do not grow with the zoom.
    if (doc.ViewMode == TViewMode::PrintLayout && PageCount(doc) > 0)
        for (int32_t i = GetFirstVisiblePage(doc), last = GetLastVisiblePage(doc); i >= 0 && i <= last; ++i)
            if (GetPageViewRect(doc, i)
                    .Inflate(PageViewOptions().PageGap, PageViewOptions().PageGap)
                    .Contains({ x, y })) {
                anchor.Page = i;
                break;
            }
    return anchor;
}

void SetZoom(TDoc& doc, int32_t percent, const TViewWindow* window)
{
    SetZoomAnchored(doc, percent, nullptr, window);
}

void SetActualSize(TDoc& doc)
{
    doc.ZoomMode = zmPercent;
    doc.PushFlagSet(TModeFlag::NoRepaintAfterZoom);
    SetZoom(doc, 100, nullptr);
    doc.PopFlag();
}

void SetViewMode(TDoc& doc, TViewMode mode)
{
    if (doc.ViewMode == mode)
        return;
    doc.ViewMode = mode;
    EngineService<IViewService>().ReformatAll(doc);
}

void BeginTemporaryViewMode(TDoc& doc, TViewMode mode)
{
    if (IsTemporaryViewModeActive(doc))
        return;
    TTemporaryView& saved = doc.Extension<TTemporaryView>();
    saved.ViewMode = doc.ViewMode;
    saved.Scroll = doc.ScrollPos;
    doc.PushFlagSet(TModeFlag::ReadClientRectAgain);
    doc.PushFlagSet(TModeFlag::NoScrolling);
    doc.ViewMode = mode;
    doc.PushFlagSet(TModeFlag::HoldScreenUpdates);
    doc.PushFlagSet(TModeFlag::ReadClientRectAgain);
    doc.PushFlagSet(TModeFlag::NoRepaintAfterZoom);
    doc.PushFlagClear(TModeFlag::CaretFollowsView);
    DropAllLines(doc);
    DropPages(doc);
}

void EndTemporaryViewMode(TDoc& doc, bool restore)
{
    const TTemporaryView* kept = doc.FindExtension<TTemporaryView>();
    if (!kept)
        return;
    const TTemporaryView saved = *kept;
    doc.DropExtension<TTemporaryView>();
    if (restore) {
        doc.ViewMode = saved.ViewMode;
        DropAllLines(doc);
        DropPages(doc);
    }
    doc.PopFlags(4);
    if (restore) {
        // Lay out what the window shows again before the view goes back to where it was.
        EngineService<ILayoutService>().ArrangePages(doc);
        doc.ScrollPos = saved.Scroll;
        if (doc.Form)
            doc.Form->SetScrollPosition(saved.Scroll[0], saved.Scroll[1]);
    }
    doc.PopFlags(2);
}

bool IsTemporaryViewModeActive(const TDoc& doc)
{
    return doc.FindExtension<TTemporaryView>() != nullptr;
}

namespace {
bool spotlightSuspended = false;
}

void SuspendSpotlight(bool suspended)
{
    spotlightSuspended = suspended;
}

bool IsSpotlightSuspended()
{
    return spotlightSuspended;
}

bool IsSpotlightActive(const TDoc& doc)
{
    return doc.Spotlight && !doc.PrintPreview && !spotlightSuspended;
}

bool IsSpotlightCentring(const TDoc& doc)
{
    return IsSpotlightActive(doc) && PageViewOptions().SpotlightCentring;
}

void RequestSpotlightUpdate(TDoc& doc)
{
    if (IsSpotlightCentring(doc))
        doc.SetFlag(TModeFlag::SpotlightRecentre, true);
}

void SetPrintPreview(TDoc& doc, bool on, const TViewWindow* window)
{
    if (bool(doc.PrintPreview) == on)
        return;
    doc.PushFlagSet(TModeFlag::HoldScreenUpdates);
    doc.PushFlagSet(TModeFlag::NoRepaintAfterZoom);
    // The preview shows the pages as printed: hidden text shown on the screen takes no room there.
    const bool hiddenShown = HiddenTextShown(doc);
    auto relayOutHiddenText = [&doc, hiddenShown] {
        if (HiddenTextShown(doc) != hiddenShown && DocHasHiddenText(doc)) {
            DropAllLines(doc);
            ResetPageLayout(doc);
        }
    };
    if (on) {
        doc.Extension<TSavedView>() = { doc.ViewMode, doc.Zoom, doc.ZoomMode, doc.ScrollPos };
        doc.SavedViewMode = doc.ViewMode;
        doc.SavedZoom = doc.Zoom;
        doc.PrintPreview = 1;
        relayOutHiddenText();
        doc.ZoomMode = PreviewSettings().ZoomMode;
        SetZoom(doc, PreviewSettings().Zoom, window);
        SetViewMode(doc, TViewMode::PrintLayout);
    } else {
        const TSavedView* kept = doc.FindExtension<TSavedView>();
        const TSavedView saved = kept ? *kept : TSavedView { doc.SavedViewMode, doc.SavedZoom };
        doc.DropExtension<TSavedView>();
        // The preview's zoom is kept for the next preview.
        PreviewSettings() = { doc.Zoom, doc.ZoomMode };
        doc.PrintPreview = 0;
        relayOutHiddenText();
        doc.ZoomMode = saved.ZoomMode;
        SetZoom(doc, saved.Zoom, saved.ZoomMode ? window : nullptr);
        SetViewMode(doc, saved.ViewMode);
        doc.ScrollPos = saved.Scroll;
    }
    doc.PopFlags(2);
    EngineService<IPaintService>().Repaint(doc);
}

TScrollPoint ClampScrollPos(
    TScrollPoint p, int32_t scrollWidth, int32_t scrollHeight, const TViewWindow& window)
{
    p.X = std::clamp(p.X, 0, std::max(scrollWidth - window.ClientWidth, 0));
    p.Y = std::clamp(p.Y, 0, std::max(scrollHeight - window.ClientHeight, 0));
    return p;
}

bool ScrollMovesPixels(
    const TScrollPoint& from, const TScrollPoint& to, const TViewWindow& window, bool spotlightOrSplit)
{
    const int32_t dx = std::abs(to.X - from.X), dy = std::abs(to.Y - from.Y);
    if (spotlightOrSplit || (dx && dy))
        return false;
    return int64_t(dx) * 20 <= int64_t(window.ClientWidth) * 17
        && int64_t(dy) * 20 <= int64_t(window.ClientHeight) * 17;
}

} // namespace vel
