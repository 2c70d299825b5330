#include "shell/dispatcher/ViewCommands.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/layout/lines/HiddenTextLayout.h"
#include "document/layout/view/Zoom.h"
#include "document/paint/view/PaintState.h"
#include "document/paint/view/SplitView.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "shell/dispatcher/ComparedScrolling.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "shell/docwindow/DocFormLayout.h"
#include "shell/statusbar/StatusCells.h"

#include <algorithm>
#include <array>

namespace vel {

namespace {

// View flags the commands switch.
constexpr int32_t kViewHideWhiteSpace = 0x8;
constexpr int32_t kViewMarginBorders = 0x20;
constexpr int32_t kViewSpecialSymbols = 0x40;
constexpr int32_t kViewGridlines = 0x04;

// The zoom table of 6170-6174: (percent, fitting mode).
constexpr std::array<TZoomArg, 5> kZoomTable { TZoomArg { 0, zmPageWidth }, TZoomArg { 0, zmTextWidth },
    TZoomArg { 0, zmWholePage }, TZoomArg { 0, zmTwoPages }, TZoomArg { 100, zmPercent } };

// Increase and Decrease Zoom Factor (also Ctrl+wheel) step by this much about the window's centre.
constexpr int32_t kZoomFactorStep = 10;

std::vector<TDoc*> OpenDocs()
{
    std::vector<TDoc*> docs;
    if (TDocDispatcher* dispatcher = GetDocDispatcher())
        for (const auto& doc : dispatcher->OpenDocs())
            docs.push_back(doc.get());
    return docs;
}

void RepaintAll()
{
    for (TDoc* doc : OpenDocs())
        Repaint(*doc);
}

void RelayoutAll()
{
    if (TDocDispatcher* dispatcher = GetDocDispatcher())
        dispatcher->RelayoutDocWindows();
}

void ToggleViewFlag(int32_t flag)
{
    GetConfigMan().View().flags ^= flag;
}

void ApplyZoom(TDoc& doc, const TZoomArg& zoom)
{
    doc.ZoomMode = zoom.mode;
    SetZoom(doc, zoom.mode == zmPercent ? std::clamp<int32_t>(zoom.percent, 10, 500) : doc.Zoom);
    if (doc.Form)
        doc.Form->Relayout();
    Repaint(doc);
}

// Zooms by the step keeping the anchor's point in place; false when the zoom is at its end already.
bool StepZoomAnchored(TDoc& doc, const TZoomStepArg& arg)
{
    const int32_t zoom = std::clamp<int32_t>(doc.Zoom + (arg.increase ? arg.step : -arg.step), 10, 500);
    if (zoom == doc.Zoom && doc.ZoomMode == zmPercent)
        return false;
    int32_t x = arg.x, y = arg.y;
    if (!arg.atPoint) {
        x = doc.Form ? doc.Form->ClientWidth() / 2 : 0;
        y = doc.Form ? doc.Form->ClientHeight() / 2 : 0;
    }
    const TZoomAnchor anchor = ZoomAnchorAt(doc, x + doc.ScrollPos[0], y + doc.ScrollPos[1]);
    doc.ZoomMode = zmPercent;
    SetZoomAnchored(doc, zoom, &anchor);
    if (doc.Form) {
        doc.Form->Relayout();
        doc.Form->ZoomChanged(doc.Zoom);
    }
    Repaint(doc);
    return true;
}

void ShowViewMode(TDoc& doc, TViewMode mode)
{
    SetViewMode(doc, mode);
    // A fitting zoom that the new view cannot show falls back to a percentage.
    if (mode != TViewMode::PrintLayout && doc.ZoomMode != zmPercent && doc.ZoomMode != zmTextWidth)
        doc.ZoomMode = zmPercent;
    SetZoom(doc, doc.Zoom);
    if (doc.Form)
        doc.Form->Relayout();
    Repaint(doc);
}

} // namespace

void RegisterViewCommands(TCommandManager& commands)
{
    const TRegistrarScope scope(commands, TRegistrar::ViewCommands);
    TCommandManager* manager = &commands;
    auto withDoc = [manager](auto work) {
        return [manager, work](int id) {
            if (TDoc* doc = manager->GetTargetDoc())
                work(*doc, id);
        };
    };
    commands.RegisterHandler(cmSpecialSymbols, [](int) {
        ToggleViewFlag(kViewSpecialSymbols);
        // Hidden text shows with the marks: documents that hold some are laid out again.
        for (TDoc* doc : OpenDocs())
            if (DocHasHiddenText(*doc)) {
                ReformatDoc(*doc);
                if (doc->Form)
                    doc->Form->Relayout();
            }
        RepaintAll();
    });
    commands.RegisterHandler(cmPageMarginBorders, [](int) {
        ToggleViewFlag(kViewMarginBorders);
        RepaintAll();
    });
    commands.RegisterHandler(cmGridlines, [](int) {
        ToggleViewFlag(kViewGridlines);
        RepaintAll();
    });
    commands.RegisterHandler(cmHideShowWhiteSpace, [](int) {
        ToggleViewFlag(kViewHideWhiteSpace);
        if (TDocDispatcher* dispatcher = GetDocDispatcher())
            dispatcher->ReformatAllDocs();
    });
    // Rulers and scroll bars are the documents' tool state: bytes 0 and 1 the rulers, byte 2 the
    // scroll bars (bit 0 horizontal, bit 1 vertical).
    commands.RegisterHandler(cmHorizontalRuler, cmVerticalRuler, [](int id) {
        uint8_t& shown = GetConfigMan().toolStateNormal[id == cmHorizontalRuler ? 0 : 1];
        shown = shown ? 0 : 1;
        RelayoutAll();
    });
    commands.RegisterHandler(cmHorizontalScrollbar, cmVerticalScrollbar, [](int id) {
        GetConfigMan().toolStateNormal[2] ^= id == cmHorizontalScrollbar ? 1 : 2;
        RelayoutAll();
    });
    commands.RegisterHandler(cmZoomPageWidth, cmZoom100,
        [manager](int id) { manager->ExecuteWithArg<cmZoom>(kZoomTable[size_t(id - cmZoomPageWidth)]); });
    commands.RegisterHandler(cmDecreaseZoomFactor10, cmIncreaseZoomFactor10, [manager](int id) {
        manager->ExecuteWithArg<cmZoomStep>(
            TZoomStepArg { .increase = id == cmIncreaseZoomFactor10, .step = kZoomFactorStep });
    });
    // Ctrl+wheel (through 6195 and 6196) and the Magnifying Glass: a step about a point.
    commands.RegisterArgHandler<cmZoomStep>([manager](int, const TZoomStepArg& step) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc || !StepZoomAnchored(*doc, step))
            return;
        // Compared side by side, the partner follows through the zoom with a value.
        if (TDocDispatcher* dispatcher = GetDocDispatcher()) {
            if (dispatcher->IsComparedSideBySide(*doc) && ComparedScrollingSynchronized())
                manager->ExecuteWithArg<cmZoom>(TZoomArg { uint16_t(doc->Zoom), zmPercent });
            dispatcher->RequestUpdateBars();
        }
    });
    commands.RegisterArgHandler<cmZoom>([manager](int, const TZoomArg& zoom) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        ApplyZoom(*doc, zoom);
        // Compared side by side with synchronized scrolling, the partner zooms alike, and the next
        // comparison starts at this zoom.
        TDocDispatcher* dispatcher = GetDocDispatcher();
        if (!dispatcher || !dispatcher->IsComparedSideBySide(*doc) || !ComparedScrollingSynchronized())
            return;
        if (TDoc* other = dispatcher->ComparedDoc(dispatcher->ComparedDoc(0) == doc ? 1 : 0);
            other && other != doc)
            ApplyZoom(*other, zoom);
        TGeneralOptions& general = GetConfigMan().General();
        general.sideBySideZoomKind = zoom.mode;
        if (zoom.mode == zmPercent)
            general.sideBySideZoom = std::clamp<int>(zoom.percent, 10, 500);
    });
    commands.RegisterHandler(cmDraftView, cmDraftViewWrapToWindow, withDoc([](TDoc& doc, int id) {
        const TViewMode mode = id == cmDraftView ? TViewMode::Draft
            : id == cmPrintLayoutView            ? TViewMode::PrintLayout
                                                 : TViewMode::DraftWrap;
        ShowViewMode(doc, mode);
    }));
    commands.RegisterHandler(cmSplit, withDoc([](TDoc& doc, int) { ToggleSplitView(doc); }));
    commands.RegisterHandler(cmSwapPanes, withDoc([](TDoc& doc, int) {
        doc.SplitRatio = 10000 - doc.SplitRatio;
        TSplitViewState& split = DocSplitState(doc);
        split.ActivePane = split.ActivePane ? 0 : 1;
        if (doc.Form)
            doc.Form->Relayout();
        Repaint(doc);
    }));
    commands.RegisterHandler(
        cmSwitchToInactivePane, withDoc([](TDoc& doc, int) { SwitchSplitPane(doc, false); }));
    // The status bar is byte 3 of the tool state; the main window shows it as the bars are laid out.
    commands.RegisterHandler(cmStatusBar, [](int) {
        uint8_t& shown = GetConfigMan().toolStateNormal[3];
        shown = shown ? 0 : 1;
        if (TDocDispatcher* dispatcher = GetDocDispatcher())
            dispatcher->RequestUpdateBars();
    });
    commands.RegisterHandler(cmStatusBarMaximumWidth, [](int) {
        ToggleViewFlag(kViewStatusBarMaximumWidth);
        if (TDocDispatcher* dispatcher = GetDocDispatcher())
            dispatcher->RequestUpdateBars();
    });
    commands.RegisterHandler(cmSplitSplitHorizontally, cmSplitSplitVertically, withDoc([](TDoc& doc, int id) {
        DocSplitState(doc).SideBySide = id == cmSplitSplitVertically;
        // The next split takes the orientation chosen last.
        int32_t& flags = GetConfigMan().View().flags;
        flags = id == cmSplitSplitVertically ? (flags | kViewSideBySide) : (flags & ~kViewSideBySide);
        if (doc.Form)
            doc.Form->Relayout();
    }));
    // The inactive pane's picture is painted again, dimmed or not.
    commands.RegisterHandler(cmSplitDimInactivePane, [](int) {
        ToggleViewFlag(kViewDimInactivePane);
        for (TDoc* doc : OpenDocs())
            if (DocSplitState(*doc).SplitOn)
                PaintInactivePane(*doc);
        RelayoutAll();
    });
    commands.RegisterHandler(
        cmSplitFollowHyperlinksIntoNextPane, [](int) { ToggleViewFlag(kViewFollowLinksIntoNextPane); });
}

} // namespace vel
