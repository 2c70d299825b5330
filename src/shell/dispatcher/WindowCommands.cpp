/*
 * Carries out the window commands: arranging, minimising and activating document windows, full
 * screen, and comparing two documents side by side. RegisterWindowCommands binds the command ids
 * to small handlers, most of which fetch the dispatcher when the command runs. What a window was
 * like before Minimize All or full screen is kept in the dispatcher's record of that document,
 * from which the opposite command puts it back. The comparison's scroll state is one object shared
 * by the functions below: turning synchronization on measures the distance between the two
 * documents, and FollowComparedScroll keeps it while either one scrolls.
 */
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/paint/caret/Caret.h"
#include "services/CommandIds.h"
#include "shell/dispatcher/ComparedScrolling.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "shell/dispatcher/FileMenuCommands.h"

#include <algorithm>

namespace vel {

namespace {

// Synchronized scrolling: on or off, the second document's vertical position minus the first's
// while it is on, and whether a document is being scrolled after its partner.
struct TComparedScrolling {
    bool synchronized = true;
    int32_t distance = 0;
    bool following = false;
};

// One state serves the whole program, created on first use, so it outlasts a comparison: the
// synchronized setting and the distance carry over to the next one unless something sets them
// anew.
TComparedScrolling& ComparedScrolling()
{
    static TComparedScrolling state;
    return state;
}

// Works in three passes: record the states, make maximised windows normal, then minimise. Undo
// relies on the state recorded in the first pass.
void MinimizeAll(TDocDispatcher& dispatcher)
{
    // The active window goes last: minimising it activates another, which must be minimised by then
    // so that activation does not bring a maximised state back to it.
    std::vector<TDoc*> order;
    for (const auto& doc : dispatcher.OpenDocs())
        if (doc.get() != dispatcher.GetActiveDoc())
            order.push_back(doc.get());
    if (TDoc* active = dispatcher.GetActiveDoc())
        order.push_back(active);
    std::vector<std::pair<TDoc*, TOpenDocInfo*>> minimized;
    for (TDoc* doc : order) {
        TOpenDocInfo* info = dispatcher.InfoOf(*doc);
        // A window that is already minimised is left out, so running the command twice does not
        // overwrite the recorded state with Minimized.
        if (!doc->Form || !info || doc->Form->WindowState() == TDocWindowState::Minimized)
            continue;
        // Read before the loops below change any window: a maximised window is made normal first,
        // yet undo must still bring it back maximised.
        info->stateBeforeMinimizeAll = doc->Form->WindowState();
        minimized.emplace_back(doc, info);
    }
    // A maximised window would pass its state on to each window activated in its place, so every
    // window is normal before the first is minimised.
    for (const auto& [doc, info] : minimized)
        if (info->stateBeforeMinimizeAll == TDocWindowState::Maximized)
            doc->Form->SetWindowState(TDocWindowState::Normal);
    for (const auto& [doc, info] : minimized) {
        info->minimizedByAll = true;
        doc->Form->SetWindowState(TDocWindowState::Minimized);
    }
    dispatcher.RequestUpdateBars();
}

void UndoMinimizeAll(TDocDispatcher& dispatcher)
{
    for (const auto& doc : dispatcher.OpenDocs()) {
        TOpenDocInfo* info = dispatcher.InfoOf(*doc);
        if (!info || !info->minimizedByAll)
            continue;
        // Cleared even when the window is no longer minimised, so that a later undo does not act
        // on a mark left from this round.
        info->minimizedByAll = false;
        // A window the user restored meanwhile keeps the state the user gave it.
        if (doc->Form && doc->Form->WindowState() == TDocWindowState::Minimized)
            doc->Form->SetWindowState(info->stateBeforeMinimizeAll);
    }
    dispatcher.RequestUpdateBars();
}

// A toggle: while a comparison runs, two null documents end it. Otherwise the active document is
// compared with the one other open document, or with the one the user picks when more than two are
// open; no choice means nothing happens.
void SideBySide(TDocDispatcher& dispatcher, IDocCommandWindow& window)
{
    if (DispatcherState() & dsSideBySide) {
        dispatcher.CompareSideBySide(nullptr, nullptr);
        return;
    }
    TDoc* active = dispatcher.GetActiveDoc();
    if (!active || dispatcher.OpenDocCount() < 2)
        return;
    TDoc* other = nullptr;
    if (dispatcher.OpenDocCount() == 2) {
        for (const auto& doc : dispatcher.OpenDocs())
            if (doc.get() != active)
                other = doc.get();
    } else {
        other = window.ChooseDocument("View Side by Side With ...", active);
    }
    if (other)
        dispatcher.CompareSideBySide(active, other);
}

void ToggleFullScreen(TDocDispatcher& dispatcher, IDocCommandWindow& window)
{
    TDoc* active = dispatcher.GetActiveDoc();
    if (!dispatcher.fullScreen) {
        // The comparison ends before the states are recorded, so what is stored for each window is
        // its own place and not the one the comparison gave it.
        if (DispatcherState() & dsSideBySide)
            dispatcher.CompareSideBySide(nullptr, nullptr);
        for (const auto& doc : dispatcher.OpenDocs()) {
            TOpenDocInfo* info = dispatcher.InfoOf(*doc);
            if (!info || !doc->Form)
                continue;
            info->stateBeforeFullScreen = doc->Form->WindowState();
            info->rectBeforeFullScreen = doc->Form->NormalRect();
        }
        // The flag has to be set before the windows are laid out again, because
        // DocFormPartsInputOf reads it to decide whether rulers and scroll bars show.
        dispatcher.fullScreen = true;
        window.SetFullScreen(true);
        if (active && active->Form)
            active->Form->SetWindowState(TDocWindowState::Maximized);
    } else {
        dispatcher.fullScreen = false;
        window.SetFullScreen(false);
        for (const auto& doc : dispatcher.OpenDocs()) {
            const TOpenDocInfo* info = dispatcher.InfoOf(*doc);
            if (!info || !doc->Form)
                continue;
            // The order matters: the window is made normal, given its old normal rectangle, and
            // only then put back into its old state, which may be maximised or minimised.
            doc->Form->SetWindowState(TDocWindowState::Normal);
            // A rectangle without width counts as none recorded, and the window keeps the normal
            // rectangle it has.
            if (info->rectBeforeFullScreen.Width() > 0)
                doc->Form->SetNormalRect(info->rectBeforeFullScreen);
            doc->Form->SetWindowState(info->stateBeforeFullScreen);
        }
        // Changing the window states can move the activation, so the document that was active when
        // the command began is activated again at the end.
        if (active)
            dispatcher.ActivateDoc(*active);
    }
    dispatcher.RelayoutDocWindows();
    dispatcher.RequestUpdateBars();
}

} // namespace

bool ComparedScrollingSynchronized()
{
    return ComparedScrolling().synchronized;
}

// With a distance of 0 the partner goes to the same vertical position as the scrolled document.
// Nothing moves here; the value takes effect at the next scroll.
void ResetComparedScrollDistance()
{
    ComparedScrolling().distance = 0;
}

void SetComparedScrollingSynchronized(TDocDispatcher& dispatcher, bool on)
{
    TComparedScrolling& state = ComparedScrolling();
    state.synchronized = on;
    const TDoc* first = dispatcher.ComparedDoc(0);
    const TDoc* second = dispatcher.ComparedDoc(1);
    // Measured afresh each time synchronization is turned on, so the documents keep the offset
    // they have now instead of jumping back to an older one. With the first at 200 and the second
    // at 500 the distance is 300. Without two compared documents the old distance stays.
    if (on && first && second)
        state.distance = second->ScrollPos[1] - first->ScrollPos[1];
    dispatcher.RequestUpdateBars();
}

// Brings the partner of a scrolled document to the matching place. It does nothing when
// synchronization is off, when the document is not being compared, or while a scroll made here is
// still running.
void FollowComparedScroll(TDocDispatcher& dispatcher, const TDoc& doc)
{
    TComparedScrolling& state = ComparedScrolling();
    if (!state.synchronized || state.following || !dispatcher.IsComparedSideBySide(doc))
        return;
    const bool isFirst = dispatcher.ComparedDoc(0) == &doc;
    TDoc* other = dispatcher.ComparedDoc(isFirst ? 1 : 0);
    if (!other || !other->Form)
        return;
    // The distance is second minus first, so its sign turns with the side that scrolled. With a
    // distance of 300, the first at 250 sends the second to 550, and the second at 600 sends the
    // first to 300.
    const int32_t target = doc.ScrollPos[1] + (isFirst ? state.distance : -state.distance);
    if (target == other->ScrollPos[1])
        return;
    // The partner is laid out down to that place first, as scrolling there by hand would.
    while (!other->Flag(TModeFlag::PaginationComplete) && PageCount(*other) > 0
        && GetPageViewRect(*other, PageCount(*other) - 1).bottom < target + other->Form->ClientHeight()) {
        // Pages are added a quarter of the present count at a time, at least one: 40 pages ask for
        // 10 more, 3 pages for 1. If the count does not grow, the loop stops, or it would run
        // forever.
        const int32_t count = PageCount(*other);
        Paginate(*other, count, count + std::max(1, count / 4));
        if (PageCount(*other) == count)
            break;
    }
    // Guards against recursion: should scrolling the partner report back to this function, the
    // call returns at once instead of scrolling the first document in turn.
    state.following = true;
    ScrollToY(*other, target);
    state.following = false;
}

void SwapComparedWindows(TDocDispatcher& dispatcher)
{
    TDoc* first = dispatcher.ComparedDoc(0);
    TDoc* second = dispatcher.ComparedDoc(1);
    if (!first || !second || !first->Form || !second->Form)
        return;
    // Ending the comparison gives both windows back their own places, states and zooms; starting
    // it again the other way round records those anew for each, so ending it later still does.
    TComparedScrolling& state = ComparedScrolling();
    // Positions and distance are taken before the comparison ends, since ending it and starting it
    // again changes both windows.
    const int32_t firstY = first->ScrollPos[1], secondY = second->ScrollPos[1];
    const int32_t distance = state.distance;
    // Held over both comparison calls and both scrolls, so that neither document follows the other
    // while they are being put back in place.
    state.following = true;
    dispatcher.CompareSideBySide(nullptr, nullptr);
    dispatcher.CompareSideBySide(second, first);
    ScrollToY(*second, secondY);
    ScrollToY(*first, firstY);
    state.following = false;
    // The documents have changed roles, so second minus first changes its sign: 300 becomes -300.
    state.distance = -distance;
}

// The handlers keep a plain pointer to the window, so it must live as long as they can be called.
void RegisterWindowCommands(TCommandManager& commands, IDocCommandWindow& window)
{
    const TRegistrarScope scope(commands, TRegistrar::WindowCommands);
    IDocCommandWindow* w = &window;
    // Wraps a piece of work so that the dispatcher is looked up each time the command runs;
    // without a dispatcher the command does nothing.
    auto on = [](auto work) {
        return [work](int id) {
            if (TDocDispatcher* d = GetDocDispatcher())
                work(*d, id);
        };
    };
    commands.RegisterHandler(cmCascade, [w](int) { w->ArrangeWindows(IDocCommandWindow::waCascade); });
    commands.RegisterHandler(
        cmTileHorizontal, [w](int) { w->ArrangeWindows(IDocCommandWindow::waTileHorizontal); });
    commands.RegisterHandler(
        cmTileVertical, [w](int) { w->ArrangeWindows(IDocCommandWindow::waTileVertical); });
    commands.RegisterHandler(cmMinimizeAll, on([](TDocDispatcher& d, int) { MinimizeAll(d); }));
    commands.RegisterHandler(cmUndoMinimizeAll, on([](TDocDispatcher& d, int) { UndoMinimizeAll(d); }));
    commands.RegisterHandler(cmActivateDocument, on([w](TDocDispatcher& d, int) {
        if (TDoc* doc = w->ChooseDocument("Activate Window", nullptr))
            d.ActivateDoc(*doc);
    }));
    // The id's offset from the first command is the index into the open documents: the third
    // command gives index 2. An index past the end is ignored.
    commands.RegisterHandler(cmActivateDocument1, cmActivateDocument9, on([](TDocDispatcher& d, int id) {
        const size_t index = size_t(id - cmActivateDocument1);
        if (index < d.OpenDocs().size())
            d.ActivateDoc(*d.OpenDocs()[index]);
    }));
    // The offset from cmWindowStateNormal is cast straight to TDocWindowState, so the command ids
    // and the enumeration must stay in the same order.
    commands.RegisterHandler(cmWindowStateNormal, cmWindowStateMaximized, on([](TDocDispatcher& d, int id) {
        if (TDoc* doc = d.GetActiveDoc(); doc && doc->Form)
            doc->Form->SetWindowState(TDocWindowState(id - cmWindowStateNormal));
    }));
    commands.RegisterHandler(cmFullScreen, on([w](TDocDispatcher& d, int) { ToggleFullScreen(d, *w); }));
    // Both commands share one handler; the dsSideBySide state decides whether the comparison
    // starts or ends, not the id.
    auto sideBySide = on([w](TDocDispatcher& d, int) { SideBySide(d, *w); });
    commands.RegisterHandler(cmViewSideBySide, sideBySide);
    commands.RegisterHandler(cmCloseSideBySide, sideBySide);
    commands.RegisterHandler(cmSynchronizedScrolling, on([](TDocDispatcher& d, int) {
        SetComparedScrollingSynchronized(d, !ComparedScrollingSynchronized());
    }));
    commands.RegisterHandler(cmSwapWindows, on([](TDocDispatcher& d, int) { SwapComparedWindows(d); }));
    // The two tile commands first choose between stacked and side by side; another id in the range
    // leaves that choice alone. Then the same pair is compared again in the same order, which lays
    // the windows out anew.
    commands.RegisterHandler(cmTileHorizontally, cmRestoreSideBySide, on([](TDocDispatcher& d, int id) {
        if (id == cmTileHorizontally || id == cmTileVertically)
            d.compareStacked = id == cmTileHorizontally;
        if (TDoc* first = d.ComparedDoc(0), *second = d.ComparedDoc(1); first && second)
            d.CompareSideBySide(first, second);
    }));
}

} // namespace vel
