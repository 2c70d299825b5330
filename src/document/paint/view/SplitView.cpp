/*
 * Runs two panes over one document by exchanging a stored pane state with the document's own
 * selection, caret, scroll position, zoom and view mode. SwitchSplitPane makes the exchange
 * lasting, while PaintInactivePane makes it only long enough to render a bitmap and then puts the
 * live state back. Both flip ActivePane before laying out, and lay out again once the view,
 * selection and scroll position are in. The mode flags they push are popped by count, so pushes
 * and pops must stay in step.
 */
#include "document/paint/view/SplitView.h"

#include "document/interfaces/ViewServices.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "document/paint/view/PixelEffects.h"
#include "services/EngineServices.h"
#include "services/settings/ConfigMan.h"

namespace vel {

namespace {

// The flags pushed while the document carries the other pane's state, so that repaints, scrolling
// and caret updates made meanwhile do not reach the screen.
constexpr TModeFlag kSwitchFlags[]
    = { TModeFlag::RepaintsDeferred, TModeFlag::HoldScreenUpdates, TModeFlag::ReadClientRectAgain,
          TModeFlag::NoRepaintAfterZoom, TModeFlag::ScrollToAnchor, TModeFlag::NoScrollToCaret,
          TModeFlag::PaneRendering, TModeFlag::PaneSwitchHold, TModeFlag::PaneSwitching };

void Relayout(TDoc& doc)
{
    EngineService<IViewService>().RelayoutWindow(doc);
}

void TakeOverView(TDoc& doc, const TSplitView_PaneData& d)
{
    EngineService<IViewService>().TakeOverViewState(doc, d.ViewMode, d.ZoomMode, d.Zoom);
}

void SplitViewScrollTo(TDoc& doc, const int32_t pos[2])
{
    doc.ScrollPos = { pos[0], pos[1] };
    if (doc.Form)
        doc.Form->SetScrollPosition(pos[0], pos[1]);
}

// Only the ranges of the pane data go into the selection. They are normalized against the document
// as it is now, since the text may have changed after they were stored.
void SetSelectionAndCaret(TDoc& doc, const TSplitView_PaneData& d)
{
    if (!doc.Selection)
        doc.Selection = AcquireFragment();
    doc.Selection->Assign(d);
    doc.NormalizeFragment(*doc.Selection);
    EngineService<IViewService>().SetCaret(doc, d.Caret);
}

int32_t ViewFlags()
{
    return GetConfigMan().View().flags;
}

} // namespace

TSplitViewState& DocSplitState(const TDoc& doc)
{
    return doc.Extension<TSplitViewState>();
}

TSplitView_PaneData* InactivePaneData(const TDoc& doc)
{
    const TSplitViewState* s = doc.FindExtension<TSplitViewState>();
    return s ? s->Pane.get() : nullptr;
}

void SplitPaneRects(
    int32_t width, int32_t height, bool sideBySide, int32_t ratio, TRect& first, TRect& second)
{
    const int32_t length = std::max(0, (sideBySide ? width : height) - kSplitBarWidth);
    // The ratio is in ten-thousandths of the length left after the bar: 1006 pixels at 2500 leave
    // 1000, so the first pane ends at 250 and the second starts at 256. The 64-bit product keeps a
    // large length from overflowing.
    const int32_t a = int32_t(int64_t(length) * std::clamp(ratio, 0, 10000) / 10000);
    if (sideBySide) {
        first = { 0, 0, a, height };
        second = { a + kSplitBarWidth, 0, width, height };
    } else {
        first = { 0, 0, width, a };
        second = { 0, a + kSplitBarWidth, width, height };
    }
}

TRect InactivePaneRect(const TDoc& doc)
{
    if (!doc.Form)
        return {};
    const TSplitViewState& s = DocSplitState(doc);
    TRect first, second;
    SplitPaneRects(
        doc.Form->ClientWidth(), doc.Form->ClientHeight(), s.SideBySide, doc.SplitRatio, first, second);
    return s.ActivePane == 0 ? second : first;
}

std::unique_ptr<TSplitView_PaneData> SaveLivePane(const TDoc& doc)
{
    auto d = std::make_unique<TSplitView_PaneData>();
    if (doc.Selection)
        d->Assign(*doc.Selection);
    d->Caret = doc.Caret;
    d->ScrollPos[0] = doc.ScrollPos[0];
    d->ScrollPos[1] = doc.ScrollPos[1];
    d->Zoom = doc.Zoom;
    d->ZoomMode = doc.ZoomMode;
    d->ViewMode = doc.ViewMode;
    return d;
}

void ToggleSplitView(TDoc& doc)
{
    TSplitViewState& s = DocSplitState(doc);
    doc.PrintPreview = 0;
    s.SplitOn = !s.SplitOn;
    s.SideBySide = (ViewFlags() & kViewSideBySide) != 0;
    doc.PushFlagSet(TModeFlag::PaneRendering);
    Relayout(doc);
    doc.PopFlag();
    if (s.SplitOn) {
        // The new pane starts as a copy of the live one, with only its horizontal scroll set back
        // to 0. A state left from an earlier split is replaced here; switching the split off keeps
        // it.
        s.Pane = SaveLivePane(doc);
        s.Pane->ScrollPos[0] = 0;
        PaintInactivePane(doc);
    }
    if (doc.Form)
        doc.Form->Invalidate();
}

void SwapSplitPanes(TDoc& doc)
{
    TSplitViewState& s = DocSplitState(doc);
    // Mirroring the ratio together with the flip lets the live pane keep its share while it
    // changes sides: a first pane at 3000 becomes the second pane beside one at 7000.
    doc.SplitRatio = 10000 - doc.SplitRatio;
    s.ActivePane ^= 1;
    Relayout(doc);
}

void SwitchSplitPane(TDoc& doc, bool keepSelection)
{
    TSplitViewState& s = DocSplitState(doc);
    for (TModeFlag flag : kSwitchFlags)
        doc.PushFlagSet(flag);
    // The stored state is moved out first, because the next assignment overwrites Pane with the
    // state of the pane being left.
    std::unique_ptr<TSplitView_PaneData> old = std::move(s.Pane);
    TSplitView_PaneData* o = old.get();
    s.Pane = SaveLivePane(doc);
    s.ActivePane ^= 1;
    Relayout(doc);
    if (o) {
        TakeOverView(doc, *o);
        if (!keepSelection) {
            // The fallback works on a copy, and the live caret it reads must be taken before
            // SetSelectionAndCaret replaces it.
            TSplitView_PaneData restored = *o;
            // A stored caret whose paragraph is gone falls back to the live one.
            if (restored.Caret.Par >= doc.ParCount())
                restored.Caret = doc.Caret;
            SetSelectionAndCaret(doc, restored);
        }
        SplitViewScrollTo(doc, o->ScrollPos);
    }
    Relayout(doc);
    if (doc.Form)
        doc.Form->Invalidate();
    // The flags come off before the inactive pane is painted, which pushes a full set of its own.
    doc.PopFlags(int(std::size(kSwitchFlags)));
    PaintInactivePane(doc);
}

void PaintInactivePane(TDoc& doc)
{
    TSplitViewState& s = DocSplitState(doc);
    TSplitView_PaneData* d = s.Pane.get();
    if (!doc.Form || !d)
        return;
    const int32_t w = doc.Form->ClientWidth(), h = doc.Form->ClientHeight();
    if (!s.PaneBitmap || s.PaneBitmap->Width() != w || s.PaneBitmap->Height() != h)
        s.PaneBitmap = std::make_unique<TBitmap>(std::max(0, w), std::max(0, h));
    doc.PushFlagClear(TModeFlag::PaneSwitchCleared);
    for (TModeFlag flag : kSwitchFlags)
        doc.PushFlagSet(flag);
    doc.PushFlagSet(TModeFlag::FindSelectsHit);

    // This copy is the way back: everything up to the second flip of ActivePane overwrites the
    // document's live fields with the other pane's.
    auto live = SaveLivePane(doc);
    s.ActivePane ^= 1;
    Relayout(doc);
    TakeOverView(doc, *d);
    if (d->Caret.Par >= doc.ParCount())
        d->Caret = doc.Caret;
    SetSelectionAndCaret(doc, *d);
    SplitViewScrollTo(doc, d->ScrollPos);
    // Values may have been clamped on the way in.
    d->Caret = doc.Caret;
    d->ScrollPos[0] = doc.ScrollPos[0];
    d->ScrollPos[1] = doc.ScrollPos[1];
    d->Zoom = doc.Zoom;
    Relayout(doc);
    if (s.PaneBitmap->Width() > 0 && s.PaneBitmap->Height() > 0)
        EngineService<IViewService>().PaintViewInto(doc, *s.PaneBitmap);

    // From here the steps run in reverse for the live pane. ActivePane is flipped back before the
    // layout, so that the layout and the restored state belong to the same pane again.
    s.ActivePane ^= 1;
    Relayout(doc);
    TakeOverView(doc, *live);
    SplitViewScrollTo(doc, live->ScrollPos);
    SetSelectionAndCaret(doc, *live);
    Relayout(doc);

    if (ViewFlags() & kViewDimInactivePane) {
        TPixelBuffer px { s.PaneBitmap->Row(0), s.PaneBitmap->Width(), s.PaneBitmap->Height(),
            s.PaneBitmap->Stride() / 4 };
        // The picture holds the other pane's view from its own top left, as the pane shows it: the
        // whole of it is dimmed.
        if (px.width > 0 && px.height > 0)
            DimPixels(px, TRect { 0, 0, px.width, px.height });
    }
    // The two extra pops are for PaneSwitchCleared and FindSelectsHit, pushed beside the switch
    // flags.
    doc.PopFlags(int(std::size(kSwitchFlags)) + 2);
    if (doc.Form)
        doc.Form->Invalidate();
    doc.SetFlag(TModeFlag::InactivePaneStale, false);
}

} // namespace vel
