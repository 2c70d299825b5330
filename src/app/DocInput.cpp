/*
 * Turns Qt's key, input method, mouse and wheel events into typing, caret moves, selections,
 * scrolling and commands on the form's document. TranslateDocInput picks the handler by event
 * type, and the handlers share one TDocInputState per form, which carries what a press began over
 * to the moves and the release that follow. A left press fills the mouse record, moves extend the
 * selection once the pointer has gone far enough, and the release hands the record to MouseUp and
 * clears the flags. Two timers go on with the work between events: one scrolls during a selection
 * drag, the other during middle-button panning. Handlers depend on a ready form, since they
 * dereference its document without a test.
 */
#include "app/DocInput.h"

#include "app/DocForm.h"
#include "app/MainForm.h"
#include "app/docwindow/FastNavForm.h"
#include "commands/manager/CommandManager.h"
#include "commands/ui/FormBases.h"
#include "commands/ui/QtKeyMap.h"
#include "document/doc/Doc.h"
#include "document/model/CompoundFragment.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "editing/input/TypedInput.h"
#include "editing/input/ViewScrolling.h"
#include "editing/language/GoBack.h"
#include "editing/marks/Hyperlinks.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/typing/Composition.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "services/shell/Links.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>

namespace vel {

namespace {

// Mouse tools (the tool state's byte 4).
constexpr int kToolEasyHand = 1;
constexpr int kToolMagnifier = 3;
// The magnifying glass's zoom steps: plain, with Ctrl, with Shift.
constexpr int32_t kMagnifyStep = 25;
constexpr int32_t kMagnifyStepCtrl = 10;
constexpr int32_t kMagnifyStepShift = 100;
// The zoom step of the zoom commands when they are not available as commands.
constexpr int32_t kZoomStep = 10;
// Middle-button panning: the dead zone around the origin and the divisor of the speed.
constexpr int kPanDeadZone = 16;
constexpr int kPanSpeedDivisor = 4;
// The auto-scroll and panning timers' interval.
constexpr int kScrollTickMs = 16;
// Edit Flags bit 20: fast navigation is off.
constexpr int32_t kFastNavigationOff = 1 << 20;

// Packs the three modifiers into the bit set the document's handlers take. They combine, so
// Ctrl+Shift gives ksCtrl | ksShift; other Qt modifiers, such as the keypad one, are dropped.
uint8_t ShiftOf(Qt::KeyboardModifiers m)
{
    uint8_t shift = 0;
    if (m & Qt::ShiftModifier)
        shift |= ksShift;
    if (m & Qt::AltModifier)
        shift |= ksAlt;
    if (m & Qt::ControlModifier)
        shift |= ksCtrl;
    return shift;
}

// The reference is to the form's own state, so what one handler writes is what the next event and
// the timer ticks read.
TDocInputState& State(TDocForm& form)
{
    return form.InputState();
}

// Reads the setting anew on each call, so a change of tool counts from the next event on. Print
// preview selects its own tool state, the mask drops the byte's top bit, and 0 is the normal tool.
int MouseTool(const TDoc& doc)
{
    return DocToolState(GetConfigMan(), doc.PrintPreview != 0)[4] & 0x7F;
}

// Milliseconds, the unit of QApplication::doubleClickInterval(), so differences can be compared
// with it directly.
qint64 Now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

THitRecord HitAt(TDocForm& form, QPoint viewPoint)
{
    THitRecord hit;
    // The view is the document area: its pixels are the area's, from its corner.
    TDoc& doc = *form.Doc();
    // With the document scrolled to (0, 500), the view point (10, 20) is tested as (10, 520). The
    // result holds for the current scroll position only, so code that scrolls must call HitAt
    // afterwards.
    HitTestDoc(doc, { viewPoint.x() + doc.ScrollPos[0], viewPoint.y() + doc.ScrollPos[1] }, hit);
    return hit;
}

// Runs a zoom command, or changes the zoom itself while the command is not available.
void StepZoom(TDocForm& form, int command, int32_t step)
{
    if (IsCommandEnabled(command)) {
        RunCommand(command);
        return;
    }
    // Any command other than kIncreaseZoomCommand counts as zooming out: from a zoom of 100 with a
    // step of 10 the result is 110 or 90.
    form.ApplyZoom(form.Doc()->Zoom + (command == kIncreaseZoomCommand ? step : -step));
}

// The links a Ctrl+click follows: the safe link rules decide, and nothing is run.
class TWindowLinkTargets final : public ILinkTargets {
public:
    bool ActivateOpenDocument(const fs::path&) override { return false; }
    bool OpenAsDocument(const fs::path&) override { return false; }
    void CopyText(const std::string& text) override
    {
        QApplication::clipboard()->setText(QString::fromStdString(text));
    }
};

// Follows a web address that stands as plain text in a paragraph: the hit gives its range, and the
// characters themselves are the target. Links that the mouse record knows go through
// FollowHyperlink in MouseRelease instead.
void FollowLinkAt(TDocForm& form, const THitRecord& hit)
{
    IDesktopLauncher* desktop = DesktopLauncher();
    const TPar* par = form.Doc()->ParAt(hit.LinkPar);
    if (!desktop || !par || hit.LinkLength <= 0)
        return;
    std::u16string text;
    {
        TParText chars(*par);
        // The second bound ends the copy at the paragraph's end: a start of 8 and a length of 10
        // in a paragraph of 12 characters yield characters 8 to 11.
        for (int32_t i = hit.LinkStart; i < hit.LinkStart + hit.LinkLength && i < par->CharCount; ++i)
            text += chars[size_t(i)];
    }
    TWindowLinkTargets targets;
    OpenHyperlink(Utf16ToUtf8(text), GetConfigMan().TopLevelDomains(), *desktop, targets);
}

// ---------------------------------------------------------------------------------------------------
// Keys

bool KeyPress(TDocForm& form, QKeyEvent& event)
{
    TDoc& doc = *form.Doc();
    TDocInputState& st = State(form);
    // The clipboard keys of a command form go there first.
    if (RouteClipboardKey(event))
        return true;
    // A key without a stroke gets code 0 and so skips the Escape branch, but the text of its event
    // can still be typed at the end.
    const std::optional<TKeyStroke> stroke = KeyStrokeOf(event);
    const int key = stroke ? stroke->key : 0;
    const uint8_t shift = ShiftOf(event.modifiers());
    // Another key between two Ctrl taps starts the count over, so that the Ctrl of a hot key does
    // not add up to the fast-navigation gesture.
    if (event.key() != Qt::Key_Control)
        st.ctrlTaps.Reset();
    if (key == 27 /* Escape */) {
        // Escape ends a running mouse operation, else returns from a mouse tool to the normal one.
        if (st.leftDown || st.autoScroll.isActive() || st.middlePanning || st.handPanning) {
            st.autoScroll.stop();
            st.panTimer.stop();
            st.mouse = TMouseSelection {};
            // With leftDown cleared, MouseMove treats further moves as hovering even while the
            // button is still held, so the ended drag does not start again.
            st.leftDown = st.middlePanning = st.handPanning = false;
            form.state &= ~(dfsMouseSelecting | dfsClickCollapses | dfsBlockSelecting | dfsMiddlePanning
                | dfsEasyHandPanning);
            form.View().releaseMouse();
            // Middle panning hid the caret when it began; this brings the caret's state up to
            // date, as MouseRelease does at the regular end.
            form.UpdateCaret();
        } else if (MouseTool(doc) != 0 && IsCommandEnabled(cmNormalTool)) {
            RunCommand(cmNormalTool);
        }
        // Escape counts as taken even when there was nothing to end.
        return true;
    }
    // An unfinished composition is dropped before the caret moves away from it. NavigateByKey gets
    // st.keys so that the preferred column lasts from one navigation key to the next.
    if (IsNavigationKey(key)) {
        if (CompositionRunning(doc))
            CancelImeComposition(doc);
        NavigateByKey(doc, key, shift, st.keys, form.DocAreaHeight());
        return true;
    }
    // Codes 16, 17 and 18 leave the preferred column alone; another key that gets this far forgets
    // it, as a mouse press does.
    if (key != 16 && key != 17 && key != 18)
        st.keys.PreferredX = kNoPreferredColumn;
    const QString text = event.text();
    // Ctrl or Alt with a key is a hot key or nothing (Alt with keypad digits is a character code);
    // AltGr types.
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool commandKey
        = (mods & (Qt::ControlModifier | Qt::AltModifier)) && !(mods & Qt::GroupSwitchModifier);
    // Control characters are not typed: Enter arrives as 13 and Backspace as 8, so both return
    // false and are left to the caller. Only the first character is tested, as that is where a
    // control key's text has its code.
    if (text.isEmpty() || commandKey || text.at(0).unicode() < 32 || text.at(0).unicode() == 127)
        return false;
    TypeCharacters(doc, text.toStdU16String());
    return true;
}

// Three quick releases of Ctrl alone open the fast-navigation window.
bool KeyRelease(TDocForm& form, QKeyEvent& event)
{
    TDoc& doc = *form.Doc();
    TDocInputState& st = State(form);
    // A held key can produce repeated releases; skipping them keeps one long press of Ctrl from
    // counting as several taps.
    if (event.isAutoRepeat())
        return false;
    if (event.key() != Qt::Key_Control) {
        st.ctrlTaps.Reset();
        return false;
    }
    // The release of Ctrl may still report Ctrl itself as a modifier, so that bit is masked out
    // before looking for others.
    const bool alone = (event.modifiers() & ~Qt::ControlModifier) == Qt::NoModifier;
    // A mouse grab also rules the gesture out, so Ctrl taps during a drag or with a popup open do
    // not bring up the window.
    if (!alone || doc.EditedHeaderFooter || (GetConfigMan().Edit().flags & kFastNavigationOff)
        || QWidget::mouseGrabber()) {
        st.ctrlTaps.Reset();
        return false;
    }
    if (st.ctrlTaps.CtrlReleased(Now(), QApplication::doubleClickInterval()))
        ShowFastNavigation(doc, &form.MainForm());
    return true;
}

// Keeps the document's composition in step with Qt's. While one runs, or when preedit text
// arrives, the text goes through UpdateImeComposition, whose last argument is true for committed
// text; an event with neither text ends the composition by cancelling it.
bool InputMethod(TDocForm& form, QInputMethodEvent& event)
{
    TDoc& doc = *form.Doc();
    const std::u16string preedit = event.preeditString().toStdU16String();
    const std::u16string commit = event.commitString().toStdU16String();
    if (CompositionRunning(doc) || !preedit.empty()) {
        if (!commit.empty())
            UpdateImeComposition(doc, &commit, true);
        else if (!preedit.empty())
            UpdateImeComposition(doc, &preedit, false);
        else
            CancelImeComposition(doc);
        // One event may both finish a composition and begin the next. The commit has to go in
        // first, so that the new preedit text starts after it instead of being replaced by it.
        if (!preedit.empty() && !commit.empty())
            UpdateImeComposition(doc, &preedit, false);
    } else if (!commit.empty()) {
        // A dead key or compose sequence ends in its character: typed as one step.
        TypeCharacters(doc, commit);
    }
    event.accept();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Mouse

// The selection margin's cursor: an arrow pointing up and to the right, at the lines it selects.
const QCursor& MarginCursor()
{
    // Built on the first call and then kept, because a QPixmap needs the running QGuiApplication
    // and cannot be made during static initialization.
    static const QCursor cursor = [] {
        QPixmap pixmap(16, 24);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF arrow[]
            = { { 15, 1 }, { 15, 17 }, { 11, 13 }, { 8, 20 }, { 5, 19 }, { 8, 12 }, { 3, 12 } };
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::black);
        painter.drawPolygon(arrow, int(std::size(arrow)));
        // The hot spot (15, 1) is the arrow's tip, the first point of the polygon.
        return QCursor(pixmap, 15, 1);
    }();
    return cursor;
}

// The order of the tests is the order of precedence: margin, hand tool, web address with Ctrl,
// selection, text, and the plain arrow for the rest. An existing selection suppresses the pointing
// hand.
void SetHoverCursor(TDocForm& form, const THitRecord& hit, Qt::KeyboardModifiers modifiers)
{
    TDocView& view = form.View();
    if (hit.InMargin && MouseTool(*form.Doc()) == 0 && !hit.InSelection) {
        view.setCursor(MarginCursor());
        return;
    }
    Qt::CursorShape shape = Qt::ArrowCursor;
    const int tool = MouseTool(*form.Doc());
    if (tool == kToolEasyHand)
        shape = State(form).handPanning ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
    else if (hit.OnWebAddress && (modifiers & Qt::ControlModifier) && !HasSelection(*form.Doc()))
        shape = Qt::PointingHandCursor;
    else if (hit.InSelection)
        shape = Qt::ArrowCursor;
    else if (hit.HasPosition())
        shape = Qt::IBeamCursor;
    // Setting the cursor only on a change spares work on each move. The margin's cursor has the
    // shape Qt::BitmapCursor, which differs from all shapes chosen here, so leaving the margin
    // does replace it.
    if (view.cursor().shape() != shape)
        view.setCursor(shape);
}

// Called for each move of a selection drag. It stamps the time of the move and starts the timer
// only where AutoScrollDelta asks for scrolling, so moving back to where the delta is zero stops
// it.
void ArmAutoScroll(TDocForm& form, QPoint pointer)
{
    TDocInputState& st = State(form);
    st.autoScroll.stop();
    st.autoPointer = pointer;
    st.lastRealMove = Now();
    const TRect area = TRect::FromBox(0, 0, form.DocAreaWidth(), form.DocAreaHeight());
    const TPoint delta = AutoScrollDelta({ pointer.x(), pointer.y() }, area);
    if (delta.x != 0 || delta.y != 0)
        st.autoScroll.start(kScrollTickMs);
}

void AutoScrollTick(TDocForm& form)
{
    if (!form.IsReady())
        return;
    TDocInputState& st = State(form);
    TDoc& doc = *form.Doc();
    // A selection drag scrolls only after the pointer rested a moment.
    if (Now() - st.lastRealMove < kAutoScrollRestMs)
        return;
    // The area is in view pixels, like autoPointer, so neither takes the scroll position into
    // account.
    const TRect area = TRect::FromBox(0, 0, form.DocAreaWidth(), form.DocAreaHeight());
    const TPoint delta = AutoScrollDelta({ st.autoPointer.x(), st.autoPointer.y() }, area);
    const int32_t x = doc.ScrollPos[0], y = doc.ScrollPos[1];
    ScrollTo(doc, x + delta.x, y + delta.y);
    // At the document's edge ScrollTo leaves the position as it was; no new text came into view,
    // so the selection can stay as it is.
    if (doc.ScrollPos[0] == x && doc.ScrollPos[1] == y)
        return;
    // The running selection follows the pointer over the text that came into view.
    const QPoint inside(std::clamp(st.autoPointer.x(), 0, form.DocAreaWidth() - 1),
        std::clamp(st.autoPointer.y(), 0, form.DocAreaHeight() - 1));
    // The hit test comes after ScrollTo, so it finds the text now under the pointer. The clamped
    // point keeps a pointer outside the view on its nearest edge: (900, 650) in an area of 800 by
    // 600 becomes (799, 599).
    MouseSelectTo(doc, HitAt(form, inside), st.mouse);
}

void PanTick(TDocForm& form)
{
    if (!form.IsReady())
        return;
    TDocInputState& st = State(form);
    // The speed follows from the distance to the press point, so the document goes on scrolling
    // while the pointer rests away from it.
    const QPoint d = st.panPointer - st.panOrigin;
    auto speed = [](int v) {
        if (std::abs(v) <= kPanDeadZone)
            return 0;
        // Subtracting the dead zone lets the speed grow from zero instead of jumping at its
        // border: a distance of 17 gives 0 after the integer division, 20 gives 1, 56 gives 10 and
        // -56 gives -10 pixels per tick.
        return (v - (v > 0 ? kPanDeadZone : -kPanDeadZone)) / kPanSpeedDivisor;
    };
    TDoc& doc = *form.Doc();
    ScrollTo(doc, doc.ScrollPos[0] + speed(d.x()), doc.ScrollPos[1] + speed(d.y()));
}

void ZoomAtPoint(TDocForm& form, bool enlarge, Qt::KeyboardModifiers modifiers)
{
    // Shift is tested last and so wins over Ctrl when both are held. From a zoom of 100 a plain
    // step leads to 125 or 75, one with Ctrl to 110 or 90.
    int32_t step = kMagnifyStep;
    if (modifiers & Qt::ControlModifier)
        step = kMagnifyStepCtrl;
    if (modifiers & Qt::ShiftModifier)
        step = kMagnifyStepShift;
    form.ApplyZoom(form.Doc()->Zoom + (enlarge ? step : -step));
}

bool MousePress(TDocForm& form, QMouseEvent& event)
{
    TDoc& doc = *form.Doc();
    TDocInputState& st = State(form);
    form.View().setFocus(Qt::MouseFocusReason);
    st.ctrlTaps.Reset();
    const QPoint p = event.position().toPoint();
    // Cancelled before the hit test below, so that the position found does not refer to text of an
    // unfinished composition.
    if (CompositionRunning(doc))
        CancelImeComposition(doc);
    if (event.button() == Qt::MiddleButton) {
        st.middlePanning = true;
        // Both points start equal, so panning stands still until MouseMove stores a new
        // panPointer.
        st.panOrigin = st.panPointer = p;
        form.HideCaret();
        form.state |= dfsMiddlePanning;
        form.View().setCursor(Qt::SizeAllCursor);
        form.View().update();
        st.panTimer.start(kScrollTickMs);
        return true;
    }
    const int tool = MouseTool(doc);
    if (tool == kToolMagnifier && (event.button() == Qt::LeftButton || event.button() == Qt::RightButton)) {
        ZoomAtPoint(form, event.button() == Qt::LeftButton, event.modifiers());
        return true;
    }
    if (event.button() != Qt::LeftButton)
        return false;
    if (tool == kToolEasyHand) {
        st.handPanning = true;
        // Keeps the press point and the scroll position of that moment; MouseMove computes each
        // new position from these two, so rounding or limits met on the way do not add up. Screen
        // coordinates are used for both ends of the distance.
        st.handOrigin = event.globalPosition().toPoint();
        st.handScrollX = doc.ScrollPos[0];
        st.handScrollY = doc.ScrollPos[1];
        form.state |= dfsEasyHandPanning;
        form.View().setCursor(Qt::ClosedHandCursor);
        return true;
    }
    // Qt reports the third click of a series as an ordinary press, so it is recognized here by its
    // time and distance from the last double click. A lastDoubleClick of -1 means there is none to
    // continue.
    const bool triple = st.lastDoubleClick >= 0
        && Now() - st.lastDoubleClick <= QApplication::doubleClickInterval()
        && (p - st.lastDoubleClickPos).manhattanLength() < QApplication::startDragDistance();
    // Forgotten whether or not this was a triple click, so a fourth quick click is not taken for
    // another one.
    st.lastDoubleClick = -1;
    const THitRecord hit = HitAt(form, p);
    // MouseDown fills st.mouse, and the form's state flags below are derived from it, so they have
    // to be set after this call.
    const TClickAction action = MouseDown(doc, hit, ShiftOf(event.modifiers()), triple, st.mouse);
    st.keys.PreferredX = kNoPreferredColumn;
    st.leftDown = true;
    // While this is set, MouseMove ignores small movements, so a slightly unsteady click does not
    // become a selection drag.
    st.pressPending = true;
    st.pressPos = p;
    st.linkPending = action == TClickAction::FollowLink;
    st.linkPos = p;
    if (st.mouse.Selecting)
        form.state |= dfsMouseSelecting;
    if (st.mouse.Block)
        form.state |= dfsBlockSelecting;
    if (st.mouse.MayDragSelection)
        form.state |= dfsClickCollapses;
    // Comes after MouseDown, so the position remembered is the caret's place after the click.
    RememberEditPosition(doc, doc.Caret);
    return true;
}

bool MouseDoubleClickEvent(TDocForm& form, QMouseEvent& event)
{
    TDoc& doc = *form.Doc();
    TDocInputState& st = State(form);
    const int tool = MouseTool(doc);
    // Qt sends the second of two quick clicks as a double click in place of a press, so the
    // magnifier has to zoom here too or it would miss that click.
    if (tool == kToolMagnifier) {
        ZoomAtPoint(form, event.button() == Qt::LeftButton, event.modifiers());
        return true;
    }
    // With the hand tool the left double click is taken but does nothing; other buttons are left
    // to the caller.
    if (event.button() != Qt::LeftButton || tool == kToolEasyHand)
        return event.button() == Qt::LeftButton;
    const QPoint p = event.position().toPoint();
    MouseDoubleClick(doc, HitAt(form, p), ShiftOf(event.modifiers()), st.mouse);
    st.leftDown = true;
    st.pressPending = true;
    st.pressPos = p;
    // Time and place of this click let MousePress recognize a following press as the third click.
    st.lastDoubleClick = Now();
    st.lastDoubleClickPos = p;
    st.keys.PreferredX = kNoPreferredColumn;
    if (st.mouse.Selecting)
        form.state |= dfsMouseSelecting;
    return true;
}

bool MouseMove(TDocForm& form, QMouseEvent& event)
{
    TDoc& doc = *form.Doc();
    TDocInputState& st = State(form);
    const QPoint p = event.position().toPoint();
    // Only the pointer is noted here; PanTick does the scrolling.
    if (st.middlePanning) {
        st.panPointer = p;
        return true;
    }
    if (st.handPanning) {
        const QPoint d = event.globalPosition().toPoint() - st.handOrigin;
        // The page moves with the hand: a press at a vertical scroll position of 300 followed by a
        // move 40 pixels down scrolls to 260.
        ScrollTo(doc, st.handScrollX - d.x(), st.handScrollY - d.y());
        return true;
    }
    // The event's own buttons are checked as well, so a move without the left button held is
    // hovering even if leftDown is still set.
    if (!st.leftDown || !(event.buttons() & Qt::LeftButton)) {
        st.autoScroll.stop();
        SetHoverCursor(form, HitAt(form, p), event.modifiers());
        return true;
    }
    if (st.pressPending) {
        if ((p - st.pressPos).manhattanLength() < QApplication::startDragDistance())
            return true;
        // The drag has begun for good: coming back to the press point neither restores the waiting
        // state nor lets the release follow a link.
        st.pressPending = false;
        st.linkPending = false;
    }
    // Dragging away from a double click extends its selection, so the next press must not count as
    // a third click.
    if (st.lastDoubleClick >= 0
        && (p - st.lastDoubleClickPos).manhattanLength() >= QApplication::startDragDistance())
        st.lastDoubleClick = -1;
    MouseSelectTo(doc, HitAt(form, p), st.mouse);
    ArmAutoScroll(form, p);
    return true;
}

bool MouseRelease(TDocForm& form, QMouseEvent& event)
{
    TDoc& doc = *form.Doc();
    TDocInputState& st = State(form);
    const QPoint p = event.position().toPoint();
    if (event.button() == Qt::MiddleButton && st.middlePanning) {
        st.middlePanning = false;
        st.panTimer.stop();
        form.state &= ~dfsMiddlePanning;
        form.View().update();
        form.UpdateCaret();
        SetHoverCursor(form, HitAt(form, p), event.modifiers());
        return true;
    }
    if (event.button() != Qt::LeftButton)
        return false;
    if (st.handPanning) {
        st.handPanning = false;
        form.state &= ~dfsEasyHandPanning;
        form.View().setCursor(Qt::OpenHandCursor);
        return true;
    }
    // Stopped before the selection is finished, so no later tick extends it.
    st.autoScroll.stop();
    const THitRecord hit = HitAt(form, p);
    // A link is followed only when the button goes up exactly where it went down.
    if (st.linkPending && p == st.linkPos) {
        // A link in the mouse record is used first; without one the address is read from the text
        // under the pointer. This happens before MouseUp is given the same record.
        if (st.mouse.Link) {
            if (IDesktopLauncher* desktop = DesktopLauncher()) {
                TWindowLinkTargets targets;
                FollowHyperlink(doc, *st.mouse.Link, *desktop, targets);
            }
        } else
            FollowLinkAt(form, hit);
    }
    MouseUp(doc, hit, st.mouse);
    st.leftDown = false;
    st.pressPending = false;
    st.linkPending = false;
    // Clears the three flags that a left press may have set, whichever of them it did set.
    form.state &= ~(dfsMouseSelecting | dfsClickCollapses | dfsBlockSelecting);
    form.UpdateCaret();
    return true;
}

bool Wheel(TDocForm& form, QWheelEvent& wheel)
{
    TDoc& doc = *form.Doc();
    const QPoint angle = wheel.angleDelta();
    // The horizontal angle counts only when there is no vertical one, so a diagonal movement
    // scrolls vertically.
    const bool sideways = angle.y() == 0 && angle.x() != 0;
    const int delta = sideways ? angle.x() : angle.y();
    if (delta == 0)
        return true;
    const uint8_t keys = ShiftOf(wheel.modifiers());
    // Qt's positive angle, the wheel turned away from the user, becomes -1, towards smaller scroll
    // positions. WheelAction gets the amount and the direction separately.
    const int direction = delta > 0 ? -1 : 1;
    const TWheelResult result = WheelAction(keys, std::abs(delta), QApplication::wheelScrollLines(),
        direction, std::max(1, form.DocAreaHeight()));
    // A result with a command changes the zoom and does not scroll, whatever its pixel count.
    if (result.Command) {
        StepZoom(form, result.Command, kZoomStep);
        return true;
    }
    if (result.Pixels == 0)
        return true;
    if (sideways)
        ScrollTo(doc, doc.ScrollPos[0] + result.Pixels, doc.ScrollPos[1]);
    else
        ScrollTo(doc, doc.ScrollPos[0], doc.ScrollPos[1] + result.Pixels);
    return true;
}

} // namespace

// The state is a child of the form and keeps a reference to it, so it must not outlive the form.
// Passing this as the connections' context ends them with the state.
TDocInputState::TDocInputState(TDocForm& form)
    : QObject(&form)
    , form_(form)
{
    connect(&autoScroll, &QTimer::timeout, this, [this] { AutoScrollTick(form_); });
    connect(&panTimer, &QTimer::timeout, this, [this] { PanTick(form_); });
}

// The event's type decides its class, which is what makes the static casts valid. The test of
// IsReady comes first because the handlers use form.Doc() directly; false leaves the event to the
// caller.
bool TranslateDocInput(TDocForm& form, QEvent& event)
{
    if (!form.IsReady())
        return false;
    switch (event.type()) {
    case QEvent::Wheel:
        return Wheel(form, static_cast<QWheelEvent&>(event));
    case QEvent::KeyPress:
        return KeyPress(form, static_cast<QKeyEvent&>(event));
    case QEvent::KeyRelease:
        return KeyRelease(form, static_cast<QKeyEvent&>(event));
    case QEvent::InputMethod:
        return InputMethod(form, static_cast<QInputMethodEvent&>(event));
    case QEvent::MouseButtonPress:
        return MousePress(form, static_cast<QMouseEvent&>(event));
    case QEvent::MouseButtonDblClick:
        return MouseDoubleClickEvent(form, static_cast<QMouseEvent&>(event));
    case QEvent::MouseMove:
        return MouseMove(form, static_cast<QMouseEvent&>(event));
    case QEvent::MouseButtonRelease:
        return MouseRelease(form, static_cast<QMouseEvent&>(event));
    default:
        return false;
    }
}

// Answers what the input method asks about the view: input is enabled only on a ready form, and
// the caret's rectangle tells it where to place its windows. Other queries get an invalid
// QVariant.
QVariant DocInputMethodQuery(TDocForm& form, Qt::InputMethodQuery query)
{
    switch (query) {
    case Qt::ImEnabled:
        return form.IsReady();
    case Qt::ImCursorRectangle:
        return form.View().CaretRect();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    default:
        return {};
    }
}

void InsertCharCodeInto(TDocForm& form, std::string_view code)
{
    if (!form.IsReady())
        return;
    // Only a missing font is reported to the user; other results of InsertCharCode pass without a
    // message.
    if (InsertCharCode(*form.Doc(), code) == TCharCodeResult::NoFont)
        ShowInfoBox(NoFontForCodeMessage(code));
}

} // namespace vel
