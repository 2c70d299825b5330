#include "ui/shell/docwindow/DocInput.h"
#include "shell/dispatcher/LinkTargets.h"
#include "shell/dispatcher/ViewCommands.h"

#include "commands/enabling/EnablingQueries.h"
#include "commands/hotkeys/HotKeyValue.h"
#include "commands/manager/CommandManager.h"
#include "commands/menus/ContextMenus.h"
#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/MeasureState.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/ViewUnits.h"
#include "document/layout/view/Zoom.h"
#include "document/model/CompoundFragment.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/lines/CollapseButton.h"
#include "document/paint/lines/LinePainter.h"
#include "document/paint/pages/PageMarks.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "document/paint/view/PaintState.h"
#include "document/pictures/Shape.h"
#include "editing/input/TypedInput.h"
#include "editing/input/ViewScrolling.h"
#include "editing/language/GoBack.h"
#include "editing/marks/Hyperlinks.h"
#include "editing/marks/MarkList.h"
#include "editing/navigation/CollapseHeadings.h"
#include "editing/paste/DropText.h"
#include "editing/sections/HeaderFooterEditing.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/selection/SelectionRepaint.h"
#include "editing/selection/SelectionShapes.h"
#include "editing/tables/TableCommands.h"
#include "editing/typing/Composition.h"
#include "editing/typing/OvertypeSelection.h"
#include "platform/Clock.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/links/Links.h"
#include "services/settings/ConfigMan.h"
#include "services/sound/SoundManager.h"
#include "ui/commands/hotkeys/QtKeyMap.h"
#include "ui/commands/palette/FormatPalPanel.h"
#include "ui/proofing/WordCompletionPopup.h"
#include "ui/shell/cliplib/ClipNamePopup.h"
#include "ui/shell/dispatcher/FastNavForm.h"
#include "ui/shell/docwindow/DocContextMenu.h"
#include "ui/shell/docwindow/DocDragDrop.h"
#include "ui/shell/docwindow/DocForm.h"
#include "ui/shell/mainwin/MainForm.h"
#include "ui/widgets/FormBases.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>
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
// The sounds of the lock keys themselves.
constexpr int kCapsLockEvent = 12420;
constexpr int kNumLockEvent = 12430;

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

// Key-down messages since the last key release (a held key repeats); keys go to one window at a time.
int g_keyDowns = 0;

// ---------------------------------------------------------------------------------------------------
// Typing sounds

// Caps Lock and Num Lock: the next typed character (digit, for Num Lock) warns that the lock changed.
void LockKeyPressed(TDocForm& form, bool capsLock)
{
    TSoundManager* sounds = SoundManager();
    if (sounds && sounds->IsTypingSoundEnabled())
        PlayEventSound(capsLock ? kCapsLockEvent : kNumLockEvent);
    form.state |= capsLock ? dfsCapsLockPressed : dfsNumLockPressed;
}

// Whether the caret stands within the bell zone before the right end of its line, as a typewriter's
// bell warns that the line is nearly full. Centred and right-aligned text has no such end.
bool InMarginBellZone(TDoc& doc)
{
    TTextPos pos = doc.Caret;
    LocatePos(doc, pos);
    TPar* par = doc.ParAt(pos.Par);
    if (!par || pos.Line < 0 || size_t(pos.Line) >= par->Lines.size())
        return false;
    const int32_t align = par->Format.Get(ppAlignment);
    if (align != 0 && align != 3 && align != kUnset32)
        return false;
    const TLine& line = *par->Lines[size_t(pos.Line)];
    if (line.Positions.empty())
        return false;
    const int32_t k = std::clamp(pos.Offset - line.FirstChar, 0, int32_t(line.Positions.size()) - 1);
    const int32_t left = line.RightLimit - DocLayoutToTwips(&doc, line.Pos(k));
    return left <= GetConfigMan().Edit().margBellArea;
}

// The sounds before a character is typed: at most one warning (a lock key pressed since the last
// character, else the margin bell), then the key's own sound, or the overtyping sound when the
// character replaces one. The key is heard as it is pressed, before the document changes.
void SoundsBeforeTyping(TDocForm& form, int key, char16_t ch)
{
    TDoc& doc = *form.Doc();
    const uint32_t locks = form.state & (dfsCapsLockPressed | dfsNumLockPressed);
    form.state &= ~(dfsCapsLockPressed | dfsNumLockPressed);
    TSoundManager* sounds = SoundManager();
    if (!sounds)
        return;
    const bool lockWarning
        = (locks & dfsCapsLockPressed) || ((locks & dfsNumLockPressed) && ch >= u'0' && ch <= u'9');
    const bool selected = HasSelection(doc);
    if (lockWarning && sounds->HasSound(kLockWarningEventId, false))
        PlayEventSoundUncut(kLockWarningEventId);
    else if (!selected && sounds->HasSound(kMarginBellEventId, false) && InMarginBellZone(doc))
        PlayEventSound(kMarginBellEventId);
    int event = KeystrokeEvent(key > 0 ? uint32_t(key) : ch);
    const TPar* par = doc.ParAt(doc.Caret.Par);
    if (DocCaretState(doc).Overtype && !selected && par && doc.Caret.Offset < par->CharCount - 1
        && sounds->HasSound(kOvertypeEventId, false))
        event = kOvertypeEventId;
    if (event != kOvertypeEventId && !sounds->IsTypingSoundEnabled())
        return;
    sounds->SetLastCharacter(ch);
    PlayEventSound(event);
}

// The caret's line, to hear the typewriter's return when typing carries it onto the next line.
int32_t CaretLine(TDoc& doc)
{
    TTextPos pos = doc.Caret;
    LocatePos(doc, pos);
    return pos.Line;
}

TDocInputState& State(TDocForm& form)
{
    return form.InputState();
}

int MouseTool(const TDoc& doc)
{
    return DocToolState(GetConfigMan(), doc.PrintPreview != 0)[4] & 0x7F;
}

// The caret placed by the mouse stands where the user pointed: the view does not scroll to it (a
// click in a page's margin band would otherwise carry the view off to the nearest line).
class TMousePlacing {
public:
    explicit TMousePlacing(TDoc& doc)
        : state_(DocCaretState(doc))
        , placing_(state_.MousePlacing)
        , selecting_(state_.MouseSelecting)
    {
        state_.MousePlacing = state_.MouseSelecting = true;
    }
    ~TMousePlacing()
    {
        state_.MousePlacing = placing_;
        state_.MouseSelecting = selecting_;
    }
    TMousePlacing(const TMousePlacing&) = delete;
    TMousePlacing& operator=(const TMousePlacing&) = delete;

private:
    TCaretState& state_;
    bool placing_;
    bool selecting_;
};

// The program's monotonic clock: a wall clock set back or forward between two clicks would make a
// triple click of two far apart, or none of a quick one.
qint64 Now()
{
    return qint64(Clock().TickMs());
}

THitRecord HitAt(TDocForm& form, QPoint viewPoint)
{
    THitRecord hit;
    // The view is the document area: its pixels are the area's, from its corner.
    TDoc& doc = *form.Doc();
    // While a header or footer is edited, only its text answers the mouse.
    const TStorySet stories = doc.EditedHeaderFooter ? StoryBit(stHeadersFooters) : 0;
    HitTestDoc(doc, { viewPoint.x() + doc.ScrollPos[0], viewPoint.y() + doc.ScrollPos[1] }, hit, stories);
    return hit;
}

// Where a dragged selection would be dropped: a caret-high bar at the text position under the
// pointer (view pixels); empty when the pointer is on no text.
QRect DropCaretAt(TDocForm& form, const THitRecord& target)
{
    if (!target.HasPosition() || !target.Line)
        return {};
    TDoc& doc = *form.Doc();
    TLine& line = *target.Line;
    const int32_t x = LineDocX(doc, line, target.Position.Offset) - doc.ScrollPos[0];
    const int32_t top = LineBoxOrigin(doc, line).y + TwipsToPixels(doc, line.Top) - doc.ScrollPos[1];
    return QRect(x, top, 2, std::max(1, LinePixelHeight(line)));
}

void SetDropCaret(TDocForm& form, const QRect& caret)
{
    TDocInputState& st = State(form);
    if (caret == st.dropCaret)
        return;
    form.View().update(st.dropCaret);
    st.dropCaret = caret;
    form.View().update(caret);
}

// Runs a zoom command, or changes the zoom itself while the command is not available.
void StepZoom(TDocForm& form, int command, int32_t step)
{
    if (IsCommandEnabled(command)) {
        RunCommand(command);
        return;
    }
    form.ApplyZoom(form.Doc()->Zoom + (command == cmIncreaseZoomFactor10 ? step : -step));
}

void FollowLinkAt(TDocForm& form, const THitRecord& hit)
{
    const TPar* par = form.Doc()->ParAt(hit.LinkPar);
    if (!par || hit.LinkLength <= 0)
        return;
    std::u16string text;
    {
        TParText chars(*par);
        for (int32_t i = hit.LinkStart; i < hit.LinkStart + hit.LinkLength && i < par->CharCount; ++i)
            text += chars[size_t(i)];
    }
    // The safe link rules decide; documents the program reads open in it.
    RunCommandWithArg<cmOpenLinkTarget>(text);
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
    const std::optional<TKeyStroke> stroke = KeyStrokeOf(event);
    const int key = stroke ? stroke->key : 0;
    const uint8_t shift = ShiftOf(event.modifiers());
    // The clip-name list's keys, when no hot-key filter offered them to it first.
    if (shift == 0 && key > 0 && key < 256 && ClipNamePopupKey(doc, uint8_t(key)))
        return true;
    // The completion list's keys (Enter accepts; the arrows and pages move in the list).
    if (shift == 0 && RazedAridListKey(doc, event.key()))
        return true;
    if (event.key() != Qt::Key_Control)
        st.ctrlTaps.Reset();
    if (key == 27 /* Escape */) {
        // Escape ends a running mouse operation, else returns from a mouse tool to the normal one.
        if (st.shapeDrag.Shape) {
            st.shapeDrag = TShapeHit {};
            st.shapeDragging = st.leftDown = false;
            form.View().update();
        } else if (st.pictureResize.Shape) {
            st.pictureResize = TPictureResize {};
            st.leftDown = false;
            doc.Form->ShowStatusMessage("");
            form.View().update();
            form.UpdateCaret();
        } else if (st.anchorDrag) {
            st.anchorDrag = nullptr;
            st.leftDown = false;
            DocLayout(doc).DragAnchorPar = -1;
            RepaintView(doc);
        } else if (st.wrapDrag.Shape) {
            st.wrapDrag = TWrapPointHit {};
            st.leftDown = false;
            form.View().update();
        } else if (st.tableDrag.Hit.Part != tpNone) {
            st.tableDrag = TTableDrag {};
            st.leftDown = false;
            form.View().releaseMouse();
            form.View().update();
            form.UpdateCaret();
        } else if (st.leftDown || st.autoScroll.isActive() || st.middlePanning || st.handPanning) {
            SetDropCaret(form, {});
            st.selectionDragging = false;
            st.autoScroll.stop();
            st.panTimer.stop();
            st.mouse = TMouseSelection {};
            st.leftDown = st.middlePanning = st.handPanning = false;
            form.state &= ~(dfsMouseSelecting | dfsClickCollapses | dfsBlockSelecting | dfsMiddlePanning
                | dfsEasyHandPanning);
            form.View().releaseMouse();
            form.UpdateCaret();
        } else if (MouseTool(doc) != 0 && IsCommandEnabled(cmNormalTool)) {
            RunCommand(cmNormalTool);
        } else if (doc.EditedHeaderFooter) {
            LeaveHeaderFooter(doc);
            form.UpdateCaret();
        }
        return true;
    }
    // Shift+Tab in a table goes to the previous cell (the focus stays in the document).
    if (event.key() == Qt::Key_Backtab || (event.key() == Qt::Key_Tab && shift == ksShift)) {
        if (doc.IsParInTable(doc.Caret.Par)) {
            GoToPrevCell(doc, doc.Caret.Par);
            CaretFormatsChanged(doc);
            form.UpdateCaret();
        }
        return true;
    }
    if ((key == vkCapital || key == vkNumLock) && !event.isAutoRepeat()) {
        LockKeyPressed(form, key == vkCapital);
        return false;
    }
    if (IsNavigationKey(key)) {
        HideClipNamePopup();
        HideRazedAridList();
        if (CompositionRunning(doc))
            CancelImeComposition(doc);
        DeactivateOvertypeMulSelection(doc);
        NavigateByKey(doc, key, shift, st.keys, form.DocAreaHeight());
        return true;
    }
    if (key != 16 && key != 17 && key != 18)
        st.keys.PreferredX = kNoPreferredColumn;
    const QString text = event.text();
    // Ctrl or Alt with a key is a hot key or nothing (Alt with keypad digits is a character code);
    // AltGr types.
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool commandKey
        = (mods & (Qt::ControlModifier | Qt::AltModifier)) && !(mods & Qt::GroupSwitchModifier);
    if (text.isEmpty() || commandKey || text.at(0).unicode() < 32 || text.at(0).unicode() == 127) {
        HideRazedAridList();
        return false;
    }
    SoundsBeforeTyping(form, key, text.at(0).unicode());
    const bool wrapSound = !HasSelection(doc) && SoundManager() && SoundManager()->IsTypingSoundEnabled();
    const TTextPos caretBefore = doc.Caret;
    const int32_t lineBefore = wrapSound ? CaretLine(doc) : -1;
    TypeCharacters(doc, text.toStdU16String());
    form.MainForm().WakeTypingAnimation(doc);
    if (wrapSound && doc.Caret.Par == caretBefore.Par && CaretLine(doc) == lineBefore + 1)
        PlayEventSound(kLineAdvanceEventId);
    ClipNamePopupAfterTyping(doc);
    // The clip-name list has the place under the caret when it shows.
    if (IsClipNamePopupShown())
        HideRazedAridList();
    else
        WordCompletionAfterTyping(doc);
    return true;
}

// Three quick releases of Ctrl alone open the fast-navigation window.
bool KeyRelease(TDocForm& form, QKeyEvent& event)
{
    TDoc& doc = *form.Doc();
    TDocInputState& st = State(form);
    if (event.isAutoRepeat())
        return false;
    g_keyDowns = 0;
    ProgramEvents().SetKeyDownCount(0);
    if (event.key() != Qt::Key_Control) {
        st.ctrlTaps.Reset();
        return false;
    }
    const bool alone = (event.modifiers() & ~Qt::ControlModifier) == Qt::NoModifier;
    if (!alone || doc.EditedHeaderFooter || (GetConfigMan().Edit().flags & kFastNavigationOff)
        || QWidget::mouseGrabber()) {
        st.ctrlTaps.Reset();
        return false;
    }
    if (st.ctrlTaps.CtrlReleased(Now(), QApplication::doubleClickInterval()))
        ShowFastNavigation(doc, &form.MainForm());
    return true;
}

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
        if (!preedit.empty() && !commit.empty())
            UpdateImeComposition(doc, &preedit, false);
    } else if (!commit.empty()) {
        // A dead key or compose sequence ends in its character: typed as one step.
        TypeCharacters(doc, commit);
        form.MainForm().WakeTypingAnimation(doc);
    }
    event.accept();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Mouse

// The selection margin's cursor: an arrow pointing up and to the right, at the lines it selects.
const QCursor& MarginCursor()
{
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
        return QCursor(pixmap, 15, 1);
    }();
    return cursor;
}

// An arrow of the given points (16 x 24 pixels), black with a white edge, its tip at `hot`.
QCursor ArrowCursor(std::initializer_list<QPointF> points, QPoint hot)
{
    QPixmap pixmap(16, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::vector<QPointF> arrow(points);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::black);
    painter.drawPolygon(arrow.data(), int(arrow.size()));
    return QCursor(pixmap, hot.x(), hot.y());
}

// Over the strip along the top of a table's first row: a thick arrow pointing down at the column it
// selects.
const QCursor& ColumnStripCursor()
{
    static const QCursor cursor = ArrowCursor(
        { { 8, 22 }, { 2, 14 }, { 6, 14 }, { 6, 1 }, { 10, 1 }, { 10, 14 }, { 14, 14 } }, QPoint(8, 22));
    return cursor;
}

// Over a list label in the margin: a short thick arrow pointing right, at the label it selects.
const QCursor& ListLabelCursor()
{
    static const QCursor cursor = ArrowCursor(
        { { 15, 8 }, { 9, 2 }, { 9, 6 }, { 1, 6 }, { 1, 10 }, { 9, 10 }, { 9, 14 } }, QPoint(15, 8));
    return cursor;
}

// Over a note reference or a note's own number (a double click goes to the other end): the arrow
// with a small raised mark beside it.
const QCursor& NoteMarkCursor()
{
    static const QCursor cursor = [] {
        QPixmap pixmap(24, 24);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF arrow[]
            = { { 1, 1 }, { 1, 17 }, { 5, 13 }, { 8, 20 }, { 11, 19 }, { 8, 12 }, { 13, 12 } };
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::black);
        painter.drawPolygon(arrow, int(std::size(arrow)));
        painter.drawRect(QRectF(15.5, 2.5, 7, 9));
        painter.setPen(QPen(Qt::white, 1.5));
        painter.drawLine(QPointF(19, 4.5), QPointF(19, 9.5));
        return QCursor(pixmap, 1, 1);
    }();
    return cursor;
}

// Over the gap between pages: two arrows pointing at each other (a double click closes the white
// space) or away from each other (it opens it again).
const QCursor& PageGapCursor(bool whiteSpaceHidden)
{
    auto make = [](bool apart) {
        QPixmap pixmap(16, 24);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::black);
        painter.drawRect(QRectF(1.5, 11, 13, 2)); // the gap
        const qreal tipTop = apart ? 1 : 10, baseTop = apart ? 7 : 4;
        const QPointF upper[] = { { 8, tipTop }, { 14, baseTop }, { 2, baseTop } };
        const QPointF lower[] = { { 8, 24 - tipTop }, { 14, 24 - baseTop }, { 2, 24 - baseTop } };
        painter.drawPolygon(upper, 3);
        painter.drawPolygon(lower, 3);
        // The stems, on the side of each arrow away from its tip.
        if (apart) {
            painter.drawRect(QRectF(6.5, 7, 3, 3));
            painter.drawRect(QRectF(6.5, 14, 3, 3));
        } else {
            painter.drawRect(QRectF(6.5, 0.5, 3, 3.5));
            painter.drawRect(QRectF(6.5, 20, 3, 3.5));
        }
        return QCursor(pixmap, 8, 12);
    };
    static const QCursor closing = make(false), opening = make(true);
    return whiteSpaceHidden ? opening : closing;
}

// Over the strip inside a cell's left edge: a short solid arrow pointing up and to the right, at the
// cell it selects.
const QCursor& CellStripCursor()
{
    static const QCursor cursor = ArrowCursor(
        { { 13, 2 }, { 13, 12 }, { 10, 9 }, { 5, 14 }, { 3, 12 }, { 8, 7 }, { 5, 4 } }, QPoint(13, 2));
    return cursor;
}

// The Magnifying Glass: a lens with a plus, its centre the hot spot.
const QCursor& MagnifierCursor()
{
    static const QCursor cursor = [] {
        QPixmap pixmap(24, 24);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(14, 14), QPointF(21, 21));
        painter.setPen(QPen(Qt::black, 1.5));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(9, 9), 7, 7);
        painter.drawLine(QPointF(5.5, 9), QPointF(12.5, 9));
        painter.drawLine(QPointF(9, 5.5), QPointF(9, 12.5));
        return QCursor(pixmap, 9, 9);
    }();
    return cursor;
}

// Over a wrap point or the outline between two: a cross-hair with a small plus (a point is added
// there) or minus (Ctrl: the point is removed), or none (the point moves).
QCursor WrapPointCursor(char sign)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    for (const auto& [colour, width] : { std::pair { Qt::white, 3 }, std::pair { Qt::black, 1 } }) {
        painter.setPen(QPen(colour, width));
        painter.drawLine(8, 1, 8, 15);
        painter.drawLine(1, 8, 15, 8);
        if (sign != 0)
            painter.drawLine(15, 19, 22, 19);
        if (sign == '+')
            painter.drawLine(18, 16, 18, 22);
    }
    return QCursor(pixmap, 8, 8);
}

// The Format Brush: a paint brush over the text it would format, tip at the bottom left.
const QCursor& FormatBrushCursor()
{
    static const QCursor cursor = [] {
        QPixmap pixmap(24, 24);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::black);
        // The handle, the ferrule and the bristles, from the top right down to the tip.
        const QPointF handle[] = { { 21, 1 }, { 23, 3 }, { 14, 12 }, { 12, 10 } };
        painter.drawPolygon(handle, 4);
        const QPointF bristles[] = { { 11, 9 }, { 15, 13 }, { 9, 19 }, { 1, 23 }, { 5, 15 } };
        painter.drawPolygon(bristles, 5);
        return QCursor(pixmap, 1, 23);
    }();
    return cursor;
}

bool FormatBrushOn()
{
    const TCommandManager* commands = GetCommandManager();
    return commands && commands->toolMode == tmFormatBrush;
}

// The sizing cursor of a shape handle (1-8 from the top-left corner, row by row).
Qt::CursorShape HandleCursor(int handle)
{
    switch (handle) {
    case 2:
    case 7:
        return Qt::SizeVerCursor;
    case 4:
    case 5:
        return Qt::SizeHorCursor;
    case 1:
    case 8:
        return Qt::SizeFDiagCursor;
    default:
        return Qt::SizeBDiagCursor;
    }
}

TPoint DocPoint(const TDoc& doc, QPoint p)
{
    return { p.x() + doc.ScrollPos[0], p.y() + doc.ScrollPos[1] };
}

// The table part a press would take (the handles of the table that shows them).
TTableHit TableHitAt(TDocForm& form, QPoint at)
{
    TDoc& doc = *form.Doc();
    return HitTableParts(doc, DocPoint(doc, at), DocPaintState(doc).HoveredTablePar);
}

// The table under the pointer shows its move and size handles; they follow the pointer from table to
// table.
void FollowHoveredTable(TDocForm& form, const TTableHit& table)
{
    TDoc& doc = *form.Doc();
    TDocPaintState& paint = DocPaintState(doc);
    if (paint.HoveredTablePar == table.TablePar)
        return;
    paint.HoveredTablePar = table.TablePar;
    RepaintView(doc);
    form.View().update();
}

Qt::CursorShape TablePartCursor(TTablePart part)
{
    switch (part) {
    case tpMoveHandle:
        return Qt::SizeAllCursor;
    case tpSizeHandle:
        return Qt::SizeFDiagCursor;
    case tpBottomBorder:
        return Qt::SplitVCursor;
    case tpLeftBorder:
    case tpRightBorder:
        return Qt::SplitHCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// The View setting that closes the white space between pages.
constexpr int32_t kViewHideWhiteSpaceFlag = 0x8;

// The pointer is in the margin over the list label (its number or bullet and the space after it).
bool OnListLabel(const THitRecord& hit)
{
    if (!hit.InMargin || !hit.Line || !LineShowsListLabel(*hit.Line) || !hit.Line->Par)
        return false;
    const TPar* label = hit.Line->Par->LabelPar();
    if (!label || label->Lines.empty())
        return false;
    const TLine& labelLine = *label->Lines.front();
    return hit.LineX >= LineCharPixelX(labelLine, 0)
        && hit.LineX < LineCharPixelX(labelLine, labelLine.CharCount);
}

// The pointer is on the plus or minus box beside a heading that can be collapsed.
bool OnCollapseButton(TDoc& doc, const THitRecord& hit)
{
    int32_t left = 0;
    return hit.Line && hit.InLineHeight && !hit.InLineText && CollapseButtonLeft(doc, *hit.Line, left)
        && hit.LineX >= left && hit.LineX < left + kSmallMarkSize;
}

// Collapses the heading whose box was clicked, or expands it.
void ToggleCollapseButton(TDoc& doc, const THitRecord& hit)
{
    const int32_t par = hit.Line->Par->GetIndex();
    SetHeadingsCollapsed(doc, { par }, doc.ParAt(par)->Format.Get(ppCollapsed) <= 0);
}

// A heading that can be collapsed shows its box while the pointer is over it.
void FollowHoveredHeading(TDocForm& form, const THitRecord& hit)
{
    TDoc& doc = *form.Doc();
    int32_t left = 0;
    const int32_t heading = hit.Line && hit.Line->Par && CollapseButtonLeft(doc, *hit.Line, left)
        ? hit.Line->Par->GetIndex()
        : -1;
    if (HoveredHeading(doc) == heading)
        return;
    SetHoveredHeading(doc, heading);
    RepaintView(doc);
    form.View().update();
}

// The pointer is over a note reference in the text or over a note's own number in the note.
bool OnNoteMark(TDoc& doc, const THitRecord& hit)
{
    if (!hit.InLineText || !hit.InLineHeight || hit.Character.Par == kNoHitPar)
        return false;
    return FindMarkOfKindAt(doc, hit.Character, mkNoteReference)
        || FindMarkOfKindAt(doc, hit.Character, mkNoteNumber);
}

void SetHoverCursor(TDocForm& form, QPoint at, const THitRecord& hit, Qt::KeyboardModifiers modifiers)
{
    TDocView& view = form.View();
    const bool normalTool = MouseTool(*form.Doc()) == 0;
    if (normalTool) {
        if (const TWrapPointHit wrap = HitWrapPoints(*form.Doc(), DocPoint(*form.Doc(), at)); wrap.Shape) {
            const bool deletes = (modifiers & Qt::ControlModifier) && wrap.Vertex >= 0
                && WrapPointsOf(*wrap.Shape).size() > 3;
            view.setCursor(WrapPointCursor(wrap.Vertex < 0 ? '+' : deletes ? '-' : 0));
            return;
        }
        if (HitAnchorMark(*form.Doc(), DocPoint(*form.Doc(), at))) {
            view.setCursor(Qt::SizeAllCursor);
            return;
        }
        const TShapeHit shape = HitShape(*form.Doc(), DocPoint(*form.Doc(), at));
        if (shape.Shape) {
            const Qt::CursorShape wanted = shape.Handle ? HandleCursor(shape.Handle) : Qt::SizeAllCursor;
            if (view.cursor().shape() != wanted)
                view.setCursor(wanted);
            return;
        }
        // A handle of the selected picture in the text sizes it; an unselected picture is taken
        // whole.
        if (hit.PictureHandle || (hit.OnPicture && !hit.InSelection)) {
            const Qt::CursorShape wanted
                = hit.PictureHandle ? HandleCursor(hit.PictureHandle) : Qt::SizeAllCursor;
            if (view.cursor().shape() != wanted)
                view.setCursor(wanted);
            return;
        }
        const TTableHit table = TableHitAt(form, at);
        FollowHoveredTable(form, table);
        if (table.Part != tpNone) {
            view.setCursor(TablePartCursor(table.Part));
            return;
        }
        if (hit.InColumnStrip) {
            view.setCursor(ColumnStripCursor());
            return;
        }
        if (hit.InCellStrip) {
            view.setCursor(CellStripCursor());
            return;
        }
        if (hit.InRowStrip) {
            view.setCursor(MarginCursor());
            return;
        }
        FollowHoveredHeading(form, hit);
        if (OnCollapseButton(*form.Doc(), hit)) {
            view.setCursor(Qt::ArrowCursor);
            return;
        }
    }
    if (normalTool && FormatBrushOn() && (hit.HasPosition() || hit.InMargin)) {
        view.setCursor(FormatBrushCursor());
        return;
    }
    if (hit.InMargin && normalTool && !hit.InSelection) {
        view.setCursor(OnListLabel(hit) ? ListLabelCursor() : MarginCursor());
        return;
    }
    if (MouseTool(*form.Doc()) == kToolMagnifier) {
        view.setCursor(MagnifierCursor());
        return;
    }
    if (normalTool && OnNoteMark(*form.Doc(), hit)) {
        view.setCursor(NoteMarkCursor());
        return;
    }
    if (normalTool && hit.InPageGap) {
        view.setCursor(PageGapCursor((GetConfigMan().View().flags & kViewHideWhiteSpaceFlag) != 0));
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
    if (view.cursor().shape() != shape)
        view.setCursor(shape);
}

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
    const TRect area = TRect::FromBox(0, 0, form.DocAreaWidth(), form.DocAreaHeight());
    const TPoint delta = AutoScrollDelta({ st.autoPointer.x(), st.autoPointer.y() }, area);
    const int32_t x = doc.ScrollPos[0], y = doc.ScrollPos[1];
    ScrollTo(doc, x + delta.x, y + delta.y);
    if (doc.ScrollPos[0] == x && doc.ScrollPos[1] == y)
        return;
    // The running selection follows the pointer over the text that came into view.
    const QPoint inside(std::clamp(st.autoPointer.x(), 0, form.DocAreaWidth() - 1),
        std::clamp(st.autoPointer.y(), 0, form.DocAreaHeight() - 1));
    MouseSelectTo(doc, HitAt(form, inside), st.mouse);
}

void PanTick(TDocForm& form)
{
    if (!form.IsReady())
        return;
    TDocInputState& st = State(form);
    const QPoint d = st.panPointer - st.panOrigin;
    auto speed = [](int v) {
        if (std::abs(v) <= kPanDeadZone)
            return 0;
        return (v - (v > 0 ? kPanDeadZone : -kPanDeadZone)) / kPanSpeedDivisor;
    };
    TDoc& doc = *form.Doc();
    ScrollTo(doc, doc.ScrollPos[0] + speed(d.x()), doc.ScrollPos[1] + speed(d.y()));
}

// The Magnifying Glass keeps the point under the pointer where it is.
void ZoomAtPoint(TDocForm&, bool enlarge, Qt::KeyboardModifiers modifiers, QPoint viewPoint)
{
    int32_t step = kMagnifyStep;
    if (modifiers & Qt::ControlModifier)
        step = kMagnifyStepCtrl;
    if (modifiers & Qt::ShiftModifier)
        step = kMagnifyStepShift;
    RunCommandWithArg<cmZoomStep>(TZoomStepArg {
        .increase = enlarge, .atPoint = true, .x = viewPoint.x(), .y = viewPoint.y(), .step = step });
}

bool MousePress(TDocForm& form, QMouseEvent& event)
{
    TDoc& doc = *form.Doc();
    TDocInputState& st = State(form);
    form.View().setFocus(Qt::MouseFocusReason);
    st.ctrlTaps.Reset();
    const QPoint p = event.position().toPoint();
    if (CompositionRunning(doc))
        CancelImeComposition(doc);
    DeactivateOvertypeMulSelection(doc);
    if (event.button() == Qt::MiddleButton) {
        st.middlePanning = true;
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
        ZoomAtPoint(form, event.button() == Qt::LeftButton, event.modifiers(), event.position().toPoint());
        return true;
    }
    if (event.button() == Qt::RightButton) {
        // Any running mouse operation ends; the Easy Hand returns to the normal tool.
        st.leftDown = st.pressPending = false;
        if (tool != 0 && IsCommandEnabled(cmNormalTool))
            RunCommand(cmNormalTool);
        return ShowDocContextMenuAt(form, p);
    }
    if (event.button() != Qt::LeftButton)
        return false;
    // The Format Picker takes the format at the click into the Format Palette, once.
    if (TCommandManager* commands = GetCommandManager(); commands && commands->toolMode == tmPickFormat) {
        commands->toolMode = tmNone;
        const THitRecord hit = HitAt(form, p);
        if (hit.HasPosition())
            PickFormatIntoPalette(doc, hit.Position.Par, hit.Position.Offset);
        return true;
    }
    if (tool == kToolEasyHand) {
        st.handPanning = true;
        st.handOrigin = event.globalPosition().toPoint();
        st.handScrollX = doc.ScrollPos[0];
        st.handScrollY = doc.ScrollPos[1];
        form.state |= dfsEasyHandPanning;
        form.View().setCursor(Qt::ClosedHandCursor);
        return true;
    }
    // A wrap point of the point-edited picture: the drag moves it (Ctrl: a click removes it); on the
    // outline between two points a new one goes in.
    if (tool == 0) {
        if (const TWrapPointHit wrap = HitWrapPoints(doc, DocPoint(doc, p)); wrap.Shape) {
            if (wrap.Vertex >= 0 && (event.modifiers() & Qt::ControlModifier)) {
                DeleteWrapVertex(doc, *wrap.Shape, wrap.Vertex);
                form.View().update();
                return true;
            }
            st.wrapDrag = wrap;
            st.wrapPointer = st.pressPos = p;
            st.leftDown = true;
            st.pressPending = false;
            st.lastDoubleClick = -1;
            return true;
        }
        // The anchor mark of the selected shape: the drag carries the anchor to another paragraph.
        if (TShape* anchored = HitAnchorMark(doc, DocPoint(doc, p))) {
            st.anchorDrag = anchored;
            st.pressPos = p;
            st.leftDown = true;
            st.pressPending = false;
            st.lastDoubleClick = -1;
            return true;
        }
    }
    // A floating shape or the handle of a selected one: the shape is selected and the drag moves or
    // resizes it.
    if (const TShapeHit shape = HitShape(doc, DocPoint(doc, p)); shape.Shape) {
        if (!shape.Handle)
            SelectShape(doc, *shape.Shape);
        st.shapeDrag = shape;
        st.shapeDragging = false;
        st.leftDown = true;
        st.pressPos = p;
        st.pressPending = true;
        st.lastDoubleClick = -1;
        form.UpdateCaret();
        return true;
    }
    // A table border or handle: the drag moves it; the caret stays where it is.
    if (tool == 0) {
        const TTableHit table = TableHitAt(form, p);
        TTableDrag drag;
        if (table.Part != tpNone && StartTableDrag(doc, table, ShiftOf(event.modifiers()), drag)) {
            st.tableDrag = drag;
            st.tablePointer = st.pressPos = p;
            st.leftDown = true;
            st.pressPending = false;
            st.lastDoubleClick = -1;
            form.HideCaret();
            form.View().setCursor(TablePartCursor(table.Part));
            form.View().update();
            return true;
        }
    }
    if (!doc.SelectedShapes.empty()) {
        doc.SelectedShapes.clear();
        form.View().update();
    }
    const bool triple = st.lastDoubleClick >= 0
        && Now() - st.lastDoubleClick <= QApplication::doubleClickInterval()
        && (p - st.lastDoubleClickPos).manhattanLength() < QApplication::startDragDistance();
    st.lastDoubleClick = -1;
    const THitRecord hit = HitAt(form, p);
    // A handle of the selected picture in the text: the drag resizes the picture.
    if (tool == 0 && !(event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        && StartPictureResize(doc, hit, DocPoint(doc, p), st.pictureResize)) {
        st.picturePointer = st.pressPos = p;
        st.leftDown = true;
        st.pressPending = true;
        form.HideCaret();
        form.View().setCursor(HandleCursor(st.pictureResize.Handle));
        return true;
    }
    // The box beside a heading collapses or expands what follows it.
    if (tool == 0 && !(event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        && OnCollapseButton(doc, hit)) {
        ToggleCollapseButton(doc, hit);
        st.leftDown = st.pressPending = false;
        form.View().update();
        form.UpdateCaret();
        return true;
    }
    const TMousePlacing placing(doc);
    const TClickAction action = MouseDown(doc, hit, ShiftOf(event.modifiers()), triple, st.mouse);
    st.keys.PreferredX = kNoPreferredColumn;
    st.leftDown = true;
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
    RememberEditPosition(doc, doc.Caret);
    return true;
}

// A double click that selected a picture in the text or a horizontal line (its one character)
// opens that object's dialog. True when a dialog ran.
bool OpenDialogOfClickedObject(TDoc& doc)
{
    if (!HasSelection(doc) || doc.Selection->Count() != 1)
        return false;
    const TTextRange& range = (*doc.Selection)[0];
    if (range.Start.Par != range.End.Par || range.End.Offset != range.Start.Offset + 1)
        return false;
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return false;
    int command = 0;
    if (CollectSelectedShapes(doc, nullptr, nullptr, csHorizontalRules) > 0)
        command = cmHorizontalLineFormat;
    else if (!cmdq::SelectedPictures(doc).empty())
        command = cmPictureFormat;
    if (command == 0 || !commands->IsCommandEnabled(command))
        return false;
    commands->Execute(command);
    return true;
}

bool MouseDoubleClickEvent(TDocForm& form, QMouseEvent& event)
{
    TDoc& doc = *form.Doc();
    TDocInputState& st = State(form);
    const int tool = MouseTool(doc);
    if (tool == kToolMagnifier) {
        ZoomAtPoint(form, event.button() == Qt::LeftButton, event.modifiers(), event.position().toPoint());
        return true;
    }
    if (event.button() != Qt::LeftButton || tool == kToolEasyHand)
        return event.button() == Qt::LeftButton;
    const QPoint p = event.position().toPoint();
    // A double click in a page's header or footer band edits it; one in the body ends that editing.
    int32_t page = -1;
    const int area = HeaderFooterAreaAt(doc, p.x() + doc.ScrollPos[0], p.y() + doc.ScrollPos[1], page);
    const TField* edited = doc.EditedHeaderFooter;
    const TPage* editedPage = edited ? PageAt(doc, doc.EditedHeaderFooterPage) : nullptr;
    const bool inEdited = edited && page == doc.EditedHeaderFooterPage && editedPage
        && ((area == 1 && editedPage->HeaderMark == edited)
            || (area == 2 && editedPage->FooterMark == edited));
    if (area != 0 && !inEdited) {
        st.mouse = TMouseSelection {};
        st.leftDown = false;
        EnterHeaderFooter(doc, page, area == 2);
        form.UpdateCaret();
        return true;
    }
    if (edited && area == 0) {
        st.mouse = TMouseSelection {};
        st.leftDown = false;
        LeaveHeaderFooter(doc);
        form.UpdateCaret();
        return true;
    }
    const THitRecord hit = HitAt(form, p);
    // Each click on a heading's box, the second of a double click too, collapses or expands it.
    if (tool == 0 && OnCollapseButton(doc, hit)) {
        ToggleCollapseButton(doc, hit);
        st.mouse = TMouseSelection {};
        st.leftDown = false;
        form.View().update();
        form.UpdateCaret();
        return true;
    }
    const TMousePlacing placing(doc);
    MouseDoubleClick(doc, hit, ShiftOf(event.modifiers()), st.mouse);
    if (OpenDialogOfClickedObject(doc)) {
        st.mouse = TMouseSelection {};
        st.leftDown = false;
        form.state &= ~dfsMouseSelecting;
        return true;
    }
    st.leftDown = true;
    st.pressPending = true;
    st.pressPos = p;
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
    if (st.middlePanning) {
        st.panPointer = p;
        return true;
    }
    if (st.handPanning) {
        const QPoint d = event.globalPosition().toPoint() - st.handOrigin;
        ScrollTo(doc, st.handScrollX - d.x(), st.handScrollY - d.y());
        return true;
    }
    // The anchor mark follows the pointer from paragraph to paragraph of the shape's story.
    if (st.anchorDrag) {
        const THitRecord hit = HitAt(form, p);
        const int32_t par = hit.HasPosition() && st.anchorDrag->AnchorPar
                && doc.StoryOfPar(hit.Position.Par) == doc.StoryOfPar(st.anchorDrag->AnchorPar->GetIndex())
            ? hit.Position.Par
            : -1;
        if (par >= 0 && par != DocLayout(doc).DragAnchorPar) {
            DocLayout(doc).DragAnchorPar = par;
            RepaintView(doc);
            form.View().update();
        }
        return true;
    }
    // A wrap point follows the pointer until the button goes up.
    if (st.wrapDrag.Shape) {
        st.wrapPointer = p;
        form.View().update();
        return true;
    }
    // The line of a table drag follows the pointer until the button goes up.
    if (st.tableDrag.Hit.Part != tpNone) {
        st.tablePointer = p;
        st.tableDrag.Snap = !(event.modifiers() & Qt::AltModifier);
        form.View().update();
        return true;
    }
    // The frame of a picture being resized follows the pointer; the status bar gives its scale.
    if (st.pictureResize.Shape) {
        if (st.pressPending && (p - st.pressPos).manhattanLength() < QApplication::startDragDistance())
            return true;
        st.pressPending = false;
        st.picturePointer = p;
        st.pictureKeepAspect = (event.modifiers() & Qt::ShiftModifier)
            || st.pictureResize.Shape->Props.GetProp(spLockAspectRatio) > 0;
        const TRect frame = TrackPictureResize(st.pictureResize, DocPoint(doc, p), st.pictureKeepAspect);
        doc.Form->ShowStatusMessage(PictureResizeStatus(doc, st.pictureResize, frame));
        form.View().update();
        ArmAutoScroll(form, p);
        return true;
    }
    // A shape drag follows the pointer until the button goes up.
    if (st.shapeDrag.Shape) {
        if ((p - st.pressPos).manhattanLength() < QApplication::startDragDistance())
            return true;
        st.pressPending = false;
        st.shapeDragging = true;
        st.shapePointer = p;
        st.shapeSnap = !(event.modifiers() & Qt::AltModifier);
        st.shapeKeepAspect = (event.modifiers() & Qt::ShiftModifier)
            || st.shapeDrag.Shape->Props.GetProp(spLockAspectRatio) > 0;
        form.View().update();
        return true;
    }
    // A press in the selection and a move: the selection is dragged. Inside the window the cursor
    // says whether it moves or (with Ctrl) copies; out of the window it becomes a drag that other
    // programs can take.
    if (st.leftDown && st.mouse.MayDragSelection && HasSelection(doc)
        && (p - st.pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        st.pressPending = false;
        if (!form.View().rect().contains(p)) {
            SetDropCaret(form, {});
            st.selectionDragging = st.leftDown = false;
            st.mouse = TMouseSelection {};
            form.state &= ~(dfsMouseSelecting | dfsClickCollapses);
            StartSelectionDrag(form);
            return true;
        }
        st.selectionDragging = true;
        SetDropCaret(form, DropCaretAt(form, HitAt(form, p)));
        form.View().setCursor(
            (event.modifiers() & Qt::ControlModifier) ? Qt::DragCopyCursor : Qt::DragMoveCursor);
        return true;
    }
    if (!st.leftDown || !(event.buttons() & Qt::LeftButton)) {
        st.autoScroll.stop();
        SetHoverCursor(form, p, HitAt(form, p), event.modifiers());
        return true;
    }
    if (st.pressPending) {
        if ((p - st.pressPos).manhattanLength() < QApplication::startDragDistance())
            return true;
        st.pressPending = false;
        st.linkPending = false;
    }
    if (st.lastDoubleClick >= 0
        && (p - st.lastDoubleClickPos).manhattanLength() >= QApplication::startDragDistance())
        st.lastDoubleClick = -1;
    {
        const TMousePlacing placing(doc);
        MouseSelectTo(doc, HitAt(form, p), st.mouse);
    }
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
        SetHoverCursor(form, p, HitAt(form, p), event.modifiers());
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
    st.autoScroll.stop();
    if (st.selectionDragging
        || (st.leftDown && st.mouse.MayDragSelection
            && (p - st.pressPos).manhattanLength() >= QApplication::startDragDistance())) {
        st.selectionDragging = st.leftDown = st.pressPending = false;
        SetDropCaret(form, {});
        st.mouse = TMouseSelection {};
        form.state &= ~(dfsMouseSelecting | dfsClickCollapses | dfsBlockSelecting);
        const THitRecord target = HitAt(form, p);
        if (target.HasPosition())
            DropSelectionAt(doc, target.Position, !(event.modifiers() & Qt::ControlModifier));
        SetHoverCursor(form, p, HitAt(form, p), event.modifiers());
        form.UpdateCaret();
        return true;
    }
    if (st.anchorDrag) {
        TShape* shape = st.anchorDrag;
        st.anchorDrag = nullptr;
        st.leftDown = st.pressPending = false;
        const int32_t target = DocLayout(doc).DragAnchorPar;
        DocLayout(doc).DragAnchorPar = -1;
        if (target < 0 || !MoveShapeAnchorTo(doc, *shape, target))
            RepaintView(doc);
        form.View().update();
        form.UpdateCaret();
        SetHoverCursor(form, p, HitAt(form, p), event.modifiers());
        return true;
    }
    if (st.wrapDrag.Shape) {
        const TWrapPointHit drag = st.wrapDrag;
        st.wrapDrag = TWrapPointHit {};
        st.leftDown = st.pressPending = false;
        const bool moved = (p - st.pressPos).manhattanLength() >= QApplication::startDragDistance();
        // A vertex moves only when dragged; a press on the outline inserts a point even without one.
        if (moved || drag.Vertex < 0)
            SetWrapVertex(doc, *drag.Shape, drag.Vertex >= 0 ? drag.Vertex : -drag.Edge,
                ShapePointAt(drag.PixelRect, DocPoint(doc, p)));
        form.View().update();
        SetHoverCursor(form, p, HitAt(form, p), event.modifiers());
        return true;
    }
    if (st.tableDrag.Hit.Part != tpNone) {
        TTableDrag drag = st.tableDrag;
        // Alt held at the release places the border exactly where the pointer is.
        drag.Snap = !(event.modifiers() & Qt::AltModifier);
        st.tableDrag = TTableDrag {};
        st.leftDown = st.pressPending = false;
        const QPoint d = p - st.pressPos;
        // The caret stays where it was; the change is one step.
        const TTextPos caret = doc.Caret;
        if (ApplyTableDrag(doc, drag, { d.x(), d.y() })
            && (doc.Caret.Par != caret.Par || doc.Caret.Offset != caret.Offset))
            SetCaret(doc, caret.Par, caret.Offset, mcDropSelection, 0);
        form.View().update();
        form.UpdateCaret();
        SetHoverCursor(form, p, HitAt(form, p), event.modifiers());
        return true;
    }
    if (st.pictureResize.Shape) {
        const TPictureResize resize = st.pictureResize;
        const bool dragged = !st.pressPending;
        st.pictureResize = TPictureResize {};
        st.leftDown = st.pressPending = false;
        doc.Form->ShowStatusMessage("");
        if (dragged) {
            const TRect frame = TrackPictureResize(resize, DocPoint(doc, p),
                (event.modifiers() & Qt::ShiftModifier)
                    || resize.Shape->Props.GetProp(spLockAspectRatio) > 0);
            ApplyPictureResize(doc, resize, frame);
        }
        form.View().update();
        form.UpdateCaret();
        SetHoverCursor(form, p, HitAt(form, p), event.modifiers());
        return true;
    }
    if (st.shapeDrag.Shape) {
        const TShapeHit drag = st.shapeDrag;
        const bool dragged
            = st.shapeDragging || (p - st.pressPos).manhattanLength() >= QApplication::startDragDistance();
        st.shapeDrag = TShapeHit {};
        st.shapeDragging = st.leftDown = st.pressPending = false;
        if (dragged) {
            const QPoint d = p - st.pressPos;
            // Alt held at the release places the shape exactly where the pointer is.
            const bool snap = !(event.modifiers() & Qt::AltModifier);
            if (drag.Handle == 0)
                MoveShapeBy(doc, *drag.Shape, { d.x(), d.y() }, snap);
            else {
                const bool keepAspect = (event.modifiers() & Qt::ShiftModifier)
                    || drag.Shape->Props.GetProp(spLockAspectRatio) > 0;
                ResizeShapeTo(doc, *drag.Shape, drag.PixelRect,
                    DraggedHandleRect(drag.PixelRect, drag.Handle, { d.x(), d.y() }, keepAspect), drag.Handle,
                    keepAspect, snap);
            }
        }
        form.View().update();
        form.UpdateCaret();
        return true;
    }
    const THitRecord hit = HitAt(form, p);
    // A link is followed only when the button goes up exactly where it went down.
    if (st.linkPending && p == st.linkPos) {
        if (st.mouse.Link) {
            if (IDesktopLauncher* desktop = DesktopLauncher()) {
                // The safe link rules decide; documents the program reads open in it.
                TProgramLinkTargets targets;
                FollowHyperlink(doc, *st.mouse.Link, *desktop, targets);
            }
        } else
            FollowLinkAt(form, hit);
    }
    const bool selecting = st.mouse.Selecting;
    {
        const TMousePlacing placing(doc);
        MouseUp(doc, hit, st.mouse);
    }
    // With the Format Brush on, the text just selected by the mouse takes the brush's formats.
    if (selecting && FormatBrushOn() && HasSelection(doc) && IsCommandEnabled(cmApplyFormatBrush))
        RunCommand(cmApplyFormatBrush);
    st.leftDown = false;
    st.pressPending = false;
    st.linkPending = false;
    form.state &= ~(dfsMouseSelecting | dfsClickCollapses | dfsBlockSelecting);
    form.UpdateCaret();
    return true;
}

bool Wheel(TDocForm& form, QWheelEvent& wheel)
{
    TDoc& doc = *form.Doc();
    const QPoint angle = wheel.angleDelta();
    const bool sideways = angle.y() == 0 && angle.x() != 0;
    const int delta = sideways ? angle.x() : angle.y();
    if (delta == 0)
        return true;
    const uint8_t keys = ShiftOf(wheel.modifiers());
    const int direction = delta > 0 ? -1 : 1;
    const TWheelResult result = WheelAction(keys, std::abs(delta), QApplication::wheelScrollLines(),
        direction, std::max(1, form.DocAreaHeight()));
    if (result.Command) {
        StepZoom(form, result.Command, kZoomStep);
        return true;
    }
    if (result.Pixels == 0)
        return true;
    if (sideways)
        ScrollTo(doc, doc.ScrollPos[0] + result.Pixels, doc.ScrollPos[1]);
    else
        ScrollToY(doc, doc.ScrollPos[1] + result.Pixels);
    return true;
}

} // namespace

TDocInputState::TDocInputState(TDocForm& form)
    : QObject(&form)
    , form_(form)
{
    connect(&autoScroll, &QTimer::timeout, this, [this] { AutoScrollTick(form_); });
    connect(&panTimer, &QTimer::timeout, this, [this] { PanTick(form_); });
}

// The hint over a link, a note reference or the gap between pages; none while a mouse operation
// runs or a tool other than the normal one is active.
bool ShowDocHint(TDocForm& form, QHelpEvent& event)
{
    TDoc& doc = *form.Doc();
    const TDocInputState& st = State(form);
    if (st.leftDown || st.middlePanning || st.handPanning || MouseTool(doc) != 0 || QWidget::mouseGrabber()) {
        QToolTip::hideText();
        return true;
    }
    const THitRecord hit = HitAt(form, event.pos());
    int delayMs = 0;
    const std::u16string text = DocHintText(
        doc, hit.Character.Par != kNoHitPar ? hit.Character : hit.Position, hit.InPageGap, delayMs);
    if (text.empty()) {
        QToolTip::hideText();
        return true;
    }
    QString shown = QString::fromStdU16String(text);
    shown.replace(QChar('\r'), QChar('\n'));
    QToolTip::showText(event.globalPos(), shown, &form.View());
    return true;
}

bool TranslateDocInput(TDocForm& form, QEvent& event)
{
    if (!form.IsReady())
        return false;
    switch (event.type()) {
    case QEvent::Wheel:
        return Wheel(form, static_cast<QWheelEvent&>(event));
    case QEvent::ShortcutOverride: {
        // Every key press comes here first, also the ones a hot key takes: the count of key-downs
        // tells the sounds of a held key (Delete, Enter) not to pile up.
        g_keyDowns = static_cast<QKeyEvent&>(event).isAutoRepeat() ? g_keyDowns + 1 : 1;
        ProgramEvents().SetKeyDownCount(g_keyDowns);
        return false;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent&>(event).key() == Qt::Key_Menu
            && !static_cast<QKeyEvent&>(event).modifiers())
            return ShowDocContextMenuAtCaret(form);
        return KeyPress(form, static_cast<QKeyEvent&>(event));
    case QEvent::ToolTip:
        return ShowDocHint(form, static_cast<QHelpEvent&>(event));
    case QEvent::ContextMenu:
        // A right click was handled on its press; the keyboard's own menu request opens at the caret.
        if (static_cast<QContextMenuEvent&>(event).reason() == QContextMenuEvent::Keyboard)
            return ShowDocContextMenuAtCaret(form);
        return true;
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

QRect ShapeDragOutline(TDocForm& form)
{
    const TDocInputState& st = State(form);
    if (!st.shapeDrag.Shape || !st.shapeDragging || !form.IsReady())
        return {};
    TDoc& doc = *form.Doc();
    const QPoint d = st.shapePointer - st.pressPos;
    const TShapeHit& drag = st.shapeDrag;
    // The outline shows where the shape will go, on the grid as the release will put it.
    const TRect placed = drag.Handle == 0
        ? MovedShapeRect(doc, *drag.Shape, { d.x(), d.y() }, st.shapeSnap)
        : ResizedShapeRect(doc, *drag.Shape, drag.PixelRect,
            DraggedHandleRect(drag.PixelRect, drag.Handle, { d.x(), d.y() }, st.shapeKeepAspect), drag.Handle,
            st.shapeKeepAspect, st.shapeSnap);
    const TRect r = ShapeRectPixels(doc, *drag.Shape, drag.PixelRect, placed);
    return QRect(r.left - doc.ScrollPos[0], r.top - doc.ScrollPos[1], r.Width(), r.Height());
}

QRect PictureResizeFrame(TDocForm& form)
{
    TDocInputState& st = State(form);
    if (!st.pictureResize.Shape || st.pressPending || !form.IsReady())
        return {};
    TDoc& doc = *form.Doc();
    const TRect r
        = TrackPictureResize(st.pictureResize, DocPoint(doc, st.picturePointer), st.pictureKeepAspect);
    return QRect(r.left - doc.ScrollPos[0], r.top - doc.ScrollPos[1], r.Width(), r.Height());
}

QRect TableDragFeedback(TDocForm& form, bool& line)
{
    line = false;
    const TDocInputState& st = State(form);
    const TTableDrag& drag = st.tableDrag;
    if (drag.Hit.Part == tpNone || !form.IsReady())
        return {};
    TDoc& doc = *form.Doc();
    const QPoint d = st.tablePointer - st.pressPos;
    const int32_t moved = TableDragValue(doc, drag, { d.x(), d.y() }) - drag.Start;
    const int32_t px = TwipsToPixels(doc, moved);
    const TRect t = drag.Hit.TableRect.Offset(-doc.ScrollPos[0], -doc.ScrollPos[1]);
    switch (drag.Hit.Part) {
    case tpLeftBorder:
    case tpRightBorder:
        line = true;
        return QRect(drag.Hit.BorderPixel - doc.ScrollPos[0] + px, 0, 1, form.DocAreaHeight());
    case tpBottomBorder:
        line = true;
        return QRect(0, drag.Hit.BorderPixel - doc.ScrollPos[1] + px, form.DocAreaWidth(), 1);
    case tpMoveHandle:
        return QRect(t.left + px, t.top, t.Width(), t.Height());
    case tpSizeHandle: {
        const TPoint size = TableDragSize(doc, drag, { d.x(), d.y() });
        return QRect(t.left, t.top, TwipsToPixels(doc, size.x), TwipsToPixels(doc, size.y));
    }
    default:
        return {};
    }
}

std::vector<QPoint> WrapPointsFeedback(TDocForm& form)
{
    std::vector<QPoint> out;
    if (!form.IsReady())
        return out;
    TDoc& doc = *form.Doc();
    TShape* shape = PointEditedShape(doc);
    if (!shape)
        return out;
    const TDocInputState& st = State(form);
    // The rectangle as painted: found through a hit on the shape's own points.
    TRect rect = st.wrapDrag.Shape == shape ? st.wrapDrag.PixelRect : TRect {};
    if (rect.IsEmpty()) {
        const int32_t count = PageCount(doc);
        for (int32_t i = 0; i < count && rect.IsEmpty(); ++i)
            if (TPage* page = PageAt(doc, i)) {
                const TRect pageRect = GetPageViewRect(doc, i);
                for (const TPageShape& s : ShapesOfPage(*page))
                    if (s.Shape == shape)
                        rect = s.PixelRect.Offset(pageRect.left, pageRect.top);
            }
    }
    if (rect.IsEmpty())
        return out;
    std::vector<TPoint> points = WrapPointsOf(*shape);
    if (st.wrapDrag.Shape == shape) {
        const TPoint at = ShapePointAt(rect, DocPoint(doc, st.wrapPointer));
        if (st.wrapDrag.Vertex >= 0 && size_t(st.wrapDrag.Vertex) < points.size())
            points[size_t(st.wrapDrag.Vertex)] = at;
        else if (st.wrapDrag.Edge > 0 && size_t(st.wrapDrag.Edge) <= points.size())
            points.insert(points.begin() + st.wrapDrag.Edge, at);
    }
    for (const TPoint& v : points)
        out.emplace_back(
            rect.left + int32_t(int64_t(v.x) * rect.Width() / kShapeCoordRange) - doc.ScrollPos[0],
            rect.top + int32_t(int64_t(v.y) * rect.Height() / kShapeCoordRange) - doc.ScrollPos[1]);
    return out;
}

QRect DropCaretRect(TDocForm& form)
{
    return State(form).selectionDragging ? State(form).dropCaret : QRect {};
}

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
    if (InsertCharCode(*form.Doc(), code) == TCharCodeResult::NoFont)
        ShowInfoBox(NoFontForCodeMessage(code));
}

} // namespace vel
