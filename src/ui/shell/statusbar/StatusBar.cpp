/*
 * Paints the cells, progress squares or plain message of the main window's bottom bar and turns
 * mouse input on the cells into commands. SetState stores a snapshot and Relayout turns it into
 * cell edges in layout_, which painting, hit testing and tool tips share, so what is drawn and
 * what is clicked agree. A press only records the cell and zoom part; the release acts, and only
 * over the same cell. Zoom changes from the slider pass through SetZoom, whether they come from a
 * drag, a click or the repeat timer. Hover, clicks and menus for single cells work only in mode 0.
 */
#include "ui/shell/statusbar/StatusBar.h"

#include "commands/handlers/SpellingHandlers.h"
#include "editing/language/LanguageHistory.h"
#include "editing/marks/Bookmarks.h"
#include "editing/marks/MarkList.h"
#include "editing/statistics/WritingTarget.h"
#include "ui/editing/statistics/TargetForm.h"
#include "ui/widgets/BrowseStrListForm.h"

#include "commands/manager/CommandManager.h"
#include "editing/EditState.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "services/units/ScreenUnits.h"
#include "shell/ShellManagers.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "ui/commands/menus/QtMenus.h"
#include "ui/shell/docwindow/DocForm.h"
#include "ui/shell/mainwin/MainForm.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>
#include <QToolTip>

namespace vel {

namespace {

constexpr int kProgressSquares = 20;
// The zoom command that carries the new value.
// The cell that is always on and cannot be switched off.
constexpr uint32_t kAlwaysShownCells = 1u << scNotifications;
// Holding a zoom button steps after this long, then at this interval (milliseconds).
constexpr int kRepeatDelayMs = 350;
constexpr int kRepeatIntervalMs = 50;

// Colours of the bar (RGB).
const QColor kProgressFrame(0x69, 0x69, 0x69);
const QColor kProgressFill(0x7B, 0x68, 0xEE);
const QColor kHoverFrame(0x00, 0x00, 0xFF);
const QColor kPassiveHoverFrame(0x80, 0x80, 0xC0);

// Scales each channel by tenths / 10 in whole numbers: a channel of 240 with 9 tenths becomes 216.
// The result is opaque, as the alpha is not carried over.
QColor Dimmed(const QColor& c, int tenths)
{
    return QColor(c.red() * tenths / 10, c.green() * tenths / 10, c.blue() * tenths / 10);
}

// The view mode a view cell of the bar shows and switches to.
TViewMode ViewModeOfCell(int cell)
{
    // Any cell other than the two draft ones falls through to PrintLayout, so callers must pass
    // one of the three view cells, as ReleasedOnCell and PaintCellContent do.
    if (cell == scDraftView)
        return TViewMode::Draft;
    return cell == scDraftWrapView ? TViewMode::DraftWrap : TViewMode::PrintLayout;
}

QString HintText(const std::string& hint)
{
    QString text = QString::fromStdString(hint);
    // Qt breaks tool tip lines at newlines, so carriage returns in the hint are turned into them.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

TStatusBar::TStatusBar(TMainForm2& mainForm, QWidget* parent)
    : QWidget(parent)
    , mainForm_(mainForm)
{
    setObjectName(QStringLiteral("StatusBar"));
    // Without tracking, Qt sends move events only while a button is down, and the hover frame
    // would not follow the pointer.
    setMouseTracking(true);
    // Qt no longer clears the background before a paint, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The width is whatever the parent's layout gives, and the 400 in sizeHint does not hold the
    // window wide; the height stays at the hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The timer goes on firing until it is stopped; mousePressEvent starts it with the long delay
    // and RepeatZoomButton then shortens the interval.
    repeat_.setSingleShot(false);
    connect(&repeat_, &QTimer::timeout, this, &TStatusBar::RepeatZoomButton);
}

int TStatusBar::Margin() const
{
    return ScaleByUiFont(4);
}

int TStatusBar::Separator() const
{
    return ScaleByUiFont(5);
}

QSize TStatusBar::sizeHint() const
{
    return { 400, fontMetrics().height() + Separator() + 2 * ScaleByUiFont(2) };
}

void TStatusBar::SetState(const TStatusState& state, uint32_t shownMask)
{
    state_ = state;
    shownMask_ = shownMask | kAlwaysShownCells;
    Relayout();
    update();
}

QString TStatusBar::CellText(int cell) const
{
    return QString::fromStdString(StatusCellText(cell, state_));
}

void TStatusBar::Relayout()
{
    // First decides which cells may show at all and how wide each wants to be; LayoutStatusCells
    // then places them in the present width and reports those it hid. Needs a new run whenever the
    // state, the mask or the width changes.
    uint32_t mask = 0;
    std::array<int32_t, kStatusCellCount> widths {};
    const QFontMetrics metrics = fontMetrics();
    for (int cell = 0; cell < kStatusCellCount; ++cell) {
        const bool on = (shownMask_ & (1u << cell)) != 0;
        // With no document open, only the cells that IsStatusCellShownWithoutDoc names stay
        // candidates.
        const bool available = state_.hasDoc || IsStatusCellShownWithoutDoc(cell);
        const bool hiddenByState
            = (cell == scSpelling && state_.readOnly) || (cell == scNotifications && !state_.notifications);
        if (on && available && !hiddenByState)
            mask |= 1u << cell;
        // A cell grows to its text, never shrinks below its base width.
        const int text = metrics.horizontalAdvance(CellText(cell)) + 2 * Margin();
        // The base width scales with the interface font, while the text is measured with the bar's
        // own. For example, a scaled base of 40 and a text of 52 with margins of 4 give max(40,
        // 60) = 60.
        widths[size_t(cell)] = std::max<int32_t>(ScaleByUiFont(StatusCellBaseWidth(cell)), text);
    }
    const TStatusLayout old = layout_;
    layout_ = LayoutStatusCells(mask, widths, Separator(), width());
    if (old.hiddenMask != layout_.hiddenMask)
        update();
}

void TStatusBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void TStatusBar::SetMessage(int mode, const QString& text)
{
    // Callers may repeat the same message freely, as an unchanged mode and text cost no paint.
    if (mode == mode_ && text == message_)
        return;
    mode_ = mode;
    message_ = text;
    update();
}

void TStatusBar::SetProgressRange(int minimum, int maximum)
{
    minimum_ = minimum;
    // Keeps the range at least 1 wide, so FilledSquares has something to divide by: a call with 5
    // and 5 gives 5 to 6.
    maximum_ = std::max(minimum + 1, maximum);
    position_ = minimum;
    update();
}

int TStatusBar::FilledSquares() const
{
    const int range = maximum_ - minimum_;
    // Multiplies in 64 bits before dividing, so large positions do not overflow, and rounds down.
    // In a range of 0 to 300, position 100 fills 6 squares and 299 fills 19; the 20th comes only
    // at the maximum.
    return range <= 0 ? 0 : int(int64_t(position_ - minimum_) * kProgressSquares / range);
}

void TStatusBar::SetProgress(int position)
{
    // Must be counted before position_ changes. In a range of 0 to 100, going from 5 to 9 leaves 1
    // square filled and paints nothing.
    const int before = FilledSquares();
    position_ = std::clamp(position, minimum_, maximum_);
    // Progress comes from work that holds the loop: the bar is painted at once.
    if (FilledSquares() != before && mode_ == 1)
        repaint();
}

// The cell holds a square button at each end, a margin beside each, and the track between. For a
// cell from 500 to 640 with buttons of 16 and margins of 4, the track starts at 520 and is 100
// wide. A cell without room gets a width of 0, never a negative one.
TZoomTrack TStatusBar::ZoomTrack() const
{
    const int left = layout_.left[scZoomSlider], right = layout_.right[scZoomSlider];
    const int button = fontMetrics().height();
    TZoomTrack track;
    track.left = left + button + Margin();
    track.width = std::max(0, right - left - 2 * (button + Margin()));
    return track;
}

int TStatusBar::ZoomPartAt(int x) const
{
    const int left = layout_.left[scZoomSlider], right = layout_.right[scZoomSlider];
    // The right edge is exclusive, and a slider that the layout gave no width has no parts.
    if (right <= left || x < left || x >= right)
        return -1;
    const int button = fontMetrics().height();
    // The order of tests matters: the buttons win over the thumb and the thumb over the track. In
    // a cell from 500 to 640 with buttons of 16, x up to 515 is part 0 and x from 624 is part 3.
    // The margins beside the buttons count as track unless the thumb is near.
    if (x < left + button)
        return 0;
    if (x >= right - button)
        return 3;
    const TZoomTrack track = ZoomTrack();
    const int thumb = ZoomThumbPosition(track, state_.zoom);
    if (std::abs(x - thumb) <= ScaleByUiFont(4))
        return 2;
    return 1;
}

int TStatusBar::CellAt(const QPoint& point) const
{
    // Hover, presses, releases and tool tips all ask here, so the bar stays inert in progress or
    // message mode and while its window is not the active one.
    if (mode_ != 0 || !rect().contains(point) || !isActiveWindow())
        return kNoCell;
    return StatusCellAt(layout_, point.x());
}

bool TStatusBar::IsClickable(int cell) const
{
    const bool saveEnabled = IsCommandEnabled(cmSaveDocument);
    // The notifications have nothing to do with a document: their cell works with none open.
    return (state_.hasDoc || cell == scNotifications) && IsStatusCellClickable(cell, saveEnabled);
}

bool TStatusBar::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int cell = CellAt(help->pos());
        if (cell == kNoCell || !state_.hasDoc) {
            QToolTip::hideText();
            return true;
        }
        // Only the slider has parts; other cells pass 1 as a filler.
        const int part = cell == scZoomSlider ? ZoomPartAt(help->pos().x()) : 1;
        // Uses the same conversion as a track click or a drag, so the hint is given the zoom that
        // a click at this track position would set.
        const int32_t zoomAt = ZoomAtTrackPosition(ZoomTrack(), help->pos().x(), ScaleByUiFont(3));
        const std::string hint = StatusCellHint(cell, state_, part, zoomAt);
        // The hint stands above the cell (on the zoom track, at the cursor).
        const int x = cell == scZoomSlider ? help->pos().x() : layout_.left[size_t(cell)];
        // The y is relative to the bar, so the tip starts two bar heights above its top edge.
        QToolTip::showText(mapToGlobal(QPoint(x, -2 * height())), HintText(hint), this);
        return true;
    }
    return QWidget::event(event);
}

void TStatusBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // A drag follows the pointer's x even when it leaves the cell or the bar, since CellAt is not
    // asked. The hover state rests until the button is released.
    if (draggingThumb_) {
        SetZoom(ZoomAtTrackPosition(ZoomTrack(), p.x(), ScaleByUiFont(3)));
        return;
    }
    const int cell = CellAt(p);
    const int part = cell == scZoomSlider ? ZoomPartAt(p.x()) : -1;
    // Moves within the same cell and zoom part cause no repaint.
    if (cell != hoveredCell_ || part != hoveredZoomPart_) {
        hoveredCell_ = cell;
        hoveredZoomPart_ = part;
        update();
    }
}

void TStatusBar::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    hoveredCell_ = kNoCell;
    hoveredZoomPart_ = -1;
    update();
}

void TStatusBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    const int cell = CellAt(p);
    // The slider is handled apart from IsClickable because its action depends on the part pressed,
    // which is kept for the release and for the repeat timer.
    if (cell == scZoomSlider && state_.hasDoc) {
        pressedCell_ = cell;
        pressedZoomPart_ = ZoomPartAt(p.x());
        repeated_ = false;
        if (pressedZoomPart_ == 0 || pressedZoomPart_ == 3)
            repeat_.start(kRepeatDelayMs);
        else if (pressedZoomPart_ == 2) {
            // Qt's default double-click handler calls mousePressEvent, so both presses of a double
            // click arrive here and are told apart by time. The second one on the thumb within the
            // system's interval opens the zoom dialog instead of starting a drag.
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            if (now - lastThumbClick_ <= QApplication::styleHints()->mouseDoubleClickInterval()) {
                // Cleared before the dialog opens, so the release that follows finds no pressed
                // cell and does nothing. Resetting the time makes a third quick press count as a
                // first one.
                pressedCell_ = kNoCell;
                lastThumbClick_ = 0;
                RunCommand(cmShowZoomDialog);
                return;
            }
            lastThumbClick_ = now;
            draggingThumb_ = true;
        }
        update();
        return;
    }
    if (cell != kNoCell && IsClickable(cell)) {
        pressedCell_ = cell;
        update();
    }
}

void TStatusBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Stopped before anything else, so no further step can follow the release.
    repeat_.stop();
    const QPoint p = event->position().toPoint();
    // The press state is copied and cleared before any action, since the action may open a dialog
    // and the bar must not stay drawn as pressed behind it.
    const int pressed = pressedCell_;
    pressedCell_ = kNoCell;
    const bool dragged = draggingThumb_;
    draggingThumb_ = false;
    update();
    // Releasing over another cell, or outside the bar, cancels the click.
    if (pressed == kNoCell || CellAt(p) != pressed)
        return;
    if (pressed == scZoomSlider) {
        // A drag has already set the zoom on each move, so its release must not set it again.
        if (!dragged)
            ReleasedOnSlider(p);
        pressedZoomPart_ = -1;
        return;
    }
    ReleasedOnCell(pressed, p, event->modifiers());
}

void TStatusBar::ReleasedOnSlider(const QPoint& point)
{
    switch (pressedZoomPart_) {
    case 0:
    case 3:
        // A short click steps once here; after a hold the timer has already stepped, and one more
        // step would overshoot.
        if (!repeated_)
            SetZoom(SteppedZoom(state_.zoom, pressedZoomPart_ == 3));
        break;
    case 1:
        SetZoom(ZoomAtTrackPosition(ZoomTrack(), point.x(), ScaleByUiFont(3)));
        break;
    default:
        break;
    }
}

void TStatusBar::RepeatZoomButton()
{
    // Guards against a tick when neither zoom button is the recorded part.
    if (pressedZoomPart_ != 0 && pressedZoomPart_ != 3) {
        repeat_.stop();
        return;
    }
    repeated_ = true;
    // The first tick comes after the long delay; from here on the short interval applies. Each
    // step starts from state_.zoom, which SetZoom has just updated, so the steps add up.
    repeat_.setInterval(kRepeatIntervalMs);
    SetZoom(SteppedZoom(state_.zoom, pressedZoomPart_ == 3));
}

void TStatusBar::SetZoom(int32_t zoom)
{
    // Ends the many drag moves that map to the same zoom before they run a command or refresh the
    // bars.
    if (zoom == state_.zoom)
        return;
    // The zoom is this bar's own control: when the zoom command does not run, the active window
    // zooms itself.
    if (IsCommandEnabled(cmZoom))
        RunCommandWithArg<cmZoom>(TZoomArg { uint16_t(zoom), 0 });
    else if (TDocForm* form = mainForm_.ActiveDocForm())
        form->ApplyZoom(zoom);
    // Stored at once, so that the next repeat step, drag move and thumb position start from the
    // new value.
    state_.zoom = zoom;
    mainForm_.UpdateBarsNow();
}

QRect TStatusBar::CellRect(int cell) const
{
    // A negative or too large index yields the whole bar instead of reading outside the layout
    // arrays.
    if (cell < 0 || size_t(cell) >= layout_.left.size())
        return rect();
    return QRect(
        layout_.left[size_t(cell)], 0, layout_.right[size_t(cell)] - layout_.left[size_t(cell)], height());
}

void TStatusBar::ReleasedOnCell(int cell, const QPoint& point, Qt::KeyboardModifiers modifiers)
{
    if (cell == scNotifications) {
        mainForm_.ShowNotificationWindow();
        return;
    }
    // The middle pixel belongs to the right half: in a cell from 100 to 160, x = 130 is already
    // right.
    const bool rightHalf = point.x() >= (layout_.left[size_t(cell)] + layout_.right[size_t(cell)]) / 2;
    const int command = StatusCellCommand(cell, state_, rightHalf);
    if (cell == scWritingTarget) {
        // A target that has been reached is done with: the click clears it; otherwise it opens the
        // dialog that sets one.
        if (TDocForm* form = mainForm_.ActiveDocForm(); form && form->Doc()) {
            TDoc& doc = *form->Doc();
            if (EditState(doc).WritingTarget.Amount > 0 && EditState(doc).WritingTarget.Reached)
                SetWritingTarget(doc, 0, EditState(doc).WritingTarget.Unit);
            else
                ShowTargetDialog(doc, this);
            mainForm_.UpdateBarsNow();
        }
        return;
    }
    if (cell == scDraftView || cell == scDraftWrapView || cell == scPrintLayoutView) {
        const TViewMode mode = ViewModeOfCell(cell);
        // With Shift the view changes in every open document.
        std::vector<TDocForm*> forms;
        // Open documents without a form are passed over.
        if (modifiers & Qt::ShiftModifier) {
            if (TDocDispatcher* dispatcher = GetDocDispatcher())
                for (const auto& doc : dispatcher->OpenDocs())
                    if (TDocForm* form = DocFormOf(*doc))
                        forms.push_back(form);
        } else if (TDocForm* form = mainForm_.ActiveDocForm())
            forms.push_back(form);
        // The command is used only when exactly one form is to change, since RunCommand is not
        // told which form to act on. With several forms, or with the command disabled, each form
        // gets the mode directly.
        const bool viaCommand = IsCommandEnabled(command);
        for (TDocForm* form : forms) {
            if (viaCommand && forms.size() == 1)
                RunCommand(command);
            else
                form->ApplyViewMode(mode);
        }
        mainForm_.UpdateBarsNow();
        return;
    }
    if (cell == scPagePosition || cell == scLinePosition) {
        // Go To takes what to go to: 0 a page, 1 a section, 3 a line.
        const int target
            = cell == scLinePosition ? 3 : (!state_.printLayout && rightHalf && state_.sectionCount > 1);
        RunCommandWithArg<cmGoToPlace>(int32_t(target));
        return;
    }
    // A command of 0 means that the cell has nothing to run.
    if (command)
        RunCommand(command);
}

void TStatusBar::contextMenuEvent(QContextMenuEvent* event)
{
    // Without a document or outside cell mode no cell matches, so every test below fails and the
    // bar's own menu opens.
    const int cell = mode_ == 0 && state_.hasDoc ? CellAt(event->pos()) : kNoCell;
    // The caret position cells: the document's bookmarks, to go to one (not while a header or
    // footer is edited).
    if (cell == scPagePosition || cell == scLinePosition) {
        TDocForm* form = mainForm_.ActiveDocForm();
        TDoc* doc = form ? form->Doc() : nullptr;
        // A false result, meaning no bookmarks, does not return here; the bar's own menu opens
        // instead.
        if (doc && !doc->EditedHeaderFooter && ShowBookmarksAt(*doc, event->globalPos()))
            return;
    }
    // The spelling cell's own menu: the spelling options.
    if (cell == scSpelling) {
        TQtMenu menu("STATBAR_SPLCHCK", this);
        menu.Popup(event->globalPos());
        return;
    }
    // The language cell: the recent languages, when there are any.
    if (cell == scLanguage && !RecentLanguages().empty()) {
        TQtMenu menu("LNGHIST", this);
        AddRecentLanguageItems(menu.Model());
        menu.Popup(event->globalPos());
        return;
    }
    // The writing time and speed cells: resetting the statistics.
    if (cell == scWritingTime || cell == scWritingSpeed) {
        TQtMenu menu("STATBAR_WRITINGDATA", this);
        menu.Popup(event->globalPos());
        return;
    }
    // Elsewhere the bar's own menu: hide it, stretch it across the window, choose its cells.
    TQtMenu menu("STATBAR", this);
    menu.Popup(event->globalPos());
}

bool TStatusBar::ShowBookmarksAt(TDoc& doc, const QPoint& globalPos)
{
    QStringList entries;
    // Filled in step with the entries, so the index the list hands back picks the right name.
    std::vector<std::u16string> names;
    for (const auto& [name, field] : GetBookmarkNames(doc, true)) {
        names.push_back(name);
        entries << QString::fromStdU16String(name);
    }
    if (names.empty())
        return false;
    // The callback can run after this function has returned, so it holds a guarded pointer to the
    // window and its own copy of the names.
    QPointer<TMainForm2> main(&mainForm_);
    ShowBrowseStrListPopup(
        entries, globalPos,
        [main, docPtr = &doc, names](int index) {
            // The document may have gone while the list was open.
            TDocDispatcher* dispatcher = GetDocDispatcher();
            // The document pointer is only compared here; it is used below only once it matches
            // the active document. A negative index picks nothing.
            if (!main || !dispatcher || dispatcher->GetActiveDoc() != docPtr || index < 0
                || index >= int(names.size()))
                return;
            GoToBookmark(*docPtr, names[size_t(index)], false);
            main->UpdateBarsNow();
        },
        this);
    return true;
}

void TStatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor face = Dimmed(palette().button().color(), 9);
    // Covers the whole bar because Qt leaves the background alone. The line drawn next takes row
    // 0, which is why cells and progress text start at 1.
    painter.fillRect(rect(), face);
    painter.setPen(palette().mid().color());
    painter.drawLine(0, 0, width(), 0);
    if (mode_ == 1)
        PaintProgress(painter);
    else if (mode_ == 2) {
        painter.setPen(palette().windowText().color());
        painter.drawText(
            rect().adjusted(Margin(), 1, -Margin(), 0), Qt::AlignVCenter | Qt::AlignLeft, message_);
    } else
        PaintCells(painter);
}

void TStatusBar::PaintProgress(QPainter& painter)
{
    const int h = height() - 1;
    // Squares are 30% of the height but at least 2 pixels. A bar 24 high gives h = 23 and squares
    // of 6; each takes 7 with its gap, so the frame is 20 * 7 + 3 = 143 wide.
    const int square = std::max(2, h * 3 / 10);
    const QRect frame(Margin(), (height() - square) / 2 - 2, kProgressSquares * (square + 1) + 3, square + 4);
    painter.setPen(kProgressFrame);
    painter.drawRect(frame);
    const int filled = FilledSquares();
    for (int i = 0; i < filled; ++i)
        painter.fillRect(frame.left() + 2 + i * (square + 1), frame.top() + 2, square, square, kProgressFill);
    painter.setPen(palette().windowText().color());
    painter.drawText(QRect(frame.right() + Margin(), 1, width() - frame.right() - Margin(), height() - 1),
        Qt::AlignVCenter | Qt::AlignLeft, message_);
}

void TStatusBar::PaintCells(QPainter& painter)
{
    for (int cell = 0; cell < kStatusCellCount; ++cell) {
        const int left = layout_.left[size_t(cell)], right = layout_.right[size_t(cell)];
        // Cells that the layout hid have no width.
        if (right <= left)
            continue;
        const QRect box(left, 1, right - left, height() - 1);
        const bool clickable = IsClickable(cell);
        if (cell == hoveredCell_ || cell == pressedCell_) {
            if (clickable && cell != scZoomSlider) {
                // Hovered gives 9 tenths, pressed 8 and both 7, applied to red and green while
                // blue stays full: a face of 240 turns to 168, 168, 255 when pressed under the
                // pointer.
                const int tenths = 10 - (cell == pressedCell_ ? 2 : 0) - (cell == hoveredCell_ ? 1 : 0);
                const QColor f = palette().button().color();
                painter.fillRect(box, QColor(f.red() * tenths / 10, f.green() * tenths / 10, 255));
                painter.setPen(kHoverFrame);
            } else
                painter.setPen(kPassiveHoverFrame);
            // One pixel smaller, because drawRect's outline reaches one pixel past the given width
            // and height.
            painter.drawRect(box.adjusted(0, 0, -1, -1));
        }
        PaintCellContent(painter, cell, box);
        // Dividers follow only the cells before the view buttons, in the middle of the gap the
        // layout leaves.
        if (cell < scDraftView) {
            painter.setPen(palette().mid().color());
            const int x = right + Separator() / 2;
            painter.drawLine(x, 4, x, height() - 4);
        }
    }
}

void TStatusBar::PaintCellContent(QPainter& painter, int cell, const QRect& box)
{
    const QColor text = palette().windowText().color();
    const QRect inner = box.adjusted(Margin(), 0, -Margin(), 0);
    const int h = fontMetrics().height();
    // A square as high as the font, centred in the cell, so the drawn marks scale with the text.
    const QRect icon(box.center().x() - h / 2, box.center().y() - h / 2, h, h);
    switch (cell) {
    case scModified:
    case scInsertMode:
        painter.setPen(cell == scModified || state_.overtype ? palette().highlight().color() : text);
        painter.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, CellText(cell));
        return;
    case scStatusIcons: {
        int x = inner.left();
        painter.setPen(text);
        // Marks that are off take no room, so those that are on close up to the left.
        for (const auto& [on, mark] : { std::pair { state_.safeCopy, "S" },
                 std::pair { state_.restored, "R" }, std::pair { state_.encrypted, "E" } }) {
            if (!on)
                continue;
            painter.drawRect(x, icon.top(), h - 2, h - 2);
            painter.drawText(QRect(x, icon.top(), h - 2, h - 2), Qt::AlignCenter, QString::fromLatin1(mark));
            x += h + 2;
        }
        return;
    }
    case scSpelling:
        // State 0 is drawn greyed and struck through.
        painter.setPen(state_.spellingState == 0 ? palette().mid().color() : text);
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("abc"));
        if (state_.spellingState == 0)
            painter.drawLine(icon.topRight(), icon.bottomLeft());
        return;
    case scDraftView:
    case scDraftWrapView:
    case scPrintLayoutView: {
        const TViewMode mode = ViewModeOfCell(cell);
        if (state_.hasDoc && state_.viewMode == mode)
            painter.fillRect(icon.adjusted(-2, -2, 2, 2), palette().midlight());
        painter.setPen(text);
        if (mode == TViewMode::PrintLayout) {
            painter.drawRect(icon.adjusted(2, 0, -2, -1));
            for (int y = icon.top() + 3; y < icon.bottom() - 2; y += 3)
                painter.drawLine(icon.left() + 4, y, icon.right() - 4, y);
        } else {
            // DraftWrap lines run the full width of the icon and Draft lines stop 3 pixels short,
            // which is all that tells the two icons apart.
            for (int y = icon.top() + 2; y < icon.bottom(); y += 3)
                painter.drawLine(
                    icon.left(), y, mode == TViewMode::DraftWrap ? icon.right() : icon.right() - 3, y);
        }
        return;
    }
    case scZoomSlider: {
        painter.setPen(text);
        const int mid = box.center().y();
        // box.right() is the last pixel inside the cell, hence the + 1: the right button covers
        // the final h pixels, the same span ZoomPartAt takes as part 3.
        const QRect out(box.left(), mid - h / 2, h, h), in(box.right() - h + 1, mid - h / 2, h, h);
        for (const auto& [r, plus] : { std::pair { out, false }, std::pair { in, true } }) {
            painter.drawLine(r.left() + 3, mid, r.right() - 3, mid);
            if (plus)
                painter.drawLine(r.center().x(), r.top() + 3, r.center().x(), r.bottom() - 3);
        }
        const TZoomTrack track = ZoomTrack();
        painter.drawLine(track.left, mid, track.left + track.width, mid);
        painter.drawLine(track.Centre(), mid - 3, track.Centre(), mid + 3);
        const int thumb = ZoomThumbPosition(track, state_.zoom);
        painter.fillRect(thumb - 3, mid - h / 2 + 1, 6, h - 2, palette().button());
        painter.drawRect(thumb - 3, mid - h / 2 + 1, 6, h - 2);
        return;
    }
    case scColorMode:
        painter.setPen(text);
        painter.setBrush(text);
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock:
        // starting at 90 and spanning 180 fills the left half. The brush is then cleared so that
        // the circle is only outlined.
        painter.drawPie(icon.adjusted(2, 2, -2, -2), 90 * 16, 180 * 16);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(icon.adjusted(2, 2, -2, -2));
        return;
    case scNotifications:
        painter.setPen(text);
        // Unread notices fill the bell-shaped mark with red until the window has shown them.
        if (state_.notificationsUnread)
            painter.setBrush(QColor(220, 0, 0));
        painter.drawEllipse(icon.adjusted(3, 1, -3, -3));
        // The painter is shared by all cells, and a brush left set would fill the shapes drawn
        // after this one.
        painter.setBrush(Qt::NoBrush);
        return;
    default:
        // The range test relies on the count cells being numbered without a break from
        // scCharsNoSpaces to scWords.
        painter.setPen(state_.countSource == 2 && cell >= scCharsNoSpaces && cell <= scWords
                ? palette().highlight().color()
                : text);
        painter.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, CellText(cell));
        return;
    }
}

} // namespace vel
