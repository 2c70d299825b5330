/*
 * Keeps Qt's own vertical bar, hidden for a one-column list, as the holder of the top item, and
 * couples a program-drawn bar to it in both directions. Row changes queue one deferred refresh of
 * that bar, while resizing and showing refresh it at once, because its page and place depend on
 * the viewport's height. A tooltip request over the viewport measures the row's text and, if it is
 * cut, lays a separate window over the row. That window passes its mouse input back to the
 * viewport and goes away when the list scrolls, hides or is clicked.
 */
#include "ui/widgets/ListBoxEx.h"

#include "ui/widgets/ScrollBarEx.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

namespace vel {

// The target is held without ownership. It may be null: mouse input reaching the hint is then
// swallowed.
TListBoxHintWindow::TListBoxHintWindow(QWidget* parent, QWidget* target)
    : QWidget(parent,
        Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput)
    , target_(target)
{
    // Showing the hint must not activate it, or the window holding the list would lose activation
    // while the user only hovers.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void TListBoxHintWindow::ShowAt(
    const QString& text, const QFont& font, QPoint textLeft, int rowTop, int rowHeight)
{
    text_ = text;
    // Set before measuring, since fontMetrics() below answers for the widget's current font.
    setFont(font);
    const int width = fontMetrics().horizontalAdvance(text) + kMargin + 2 * kBorder + kMargin;
    // The frame starts border plus margin left of the text, the same inset paintEvent uses, so
    // both texts line up. For a text 100 wide at x 50, the hint is 106 wide and starts at 47; the
    // text is drawn at 47 + 3 = 50.
    QRect rect(textLeft.x() - kBorder - kMargin, rowTop - kBorder, width, rowHeight + 2 * kBorder);
    // Shifted left by what would run past the right edge of the screen that holds the row.
    if (const QScreen* screen = QGuiApplication::screenAt(textLeft)) {
        const QRect area = screen->geometry();
        if (rect.right() > area.right())
            rect.moveRight(area.right());
        // Checked after the right edge so that it wins: a text wider than the screen shows its
        // beginning and loses its end.
        if (rect.left() < area.left())
            rect.moveLeft(area.left());
    }
    setGeometry(rect);
    show();
    raise();
    // A hint already visible with the same geometry would not repaint by itself for a new text.
    update();
}

// Mouse and wheel events are consumed here and resent to the target synchronously, which is why
// the copies can live on the stack.
bool TListBoxHintWindow::event(QEvent* event)
{
    // Where the desktop still gives the hint the pointer, what the mouse does goes to the list below.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF global = mouse->globalPosition();
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            hide();
        if (target_) {
            // The local position is recomputed because the hint and the viewport have different
            // origins; the global one carries over unchanged.
            QMouseEvent forwarded(event->type(), target_->mapFromGlobal(global), global, mouse->button(),
                mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
            QApplication::sendEvent(target_, &forwarded);
        }
        return true;
    }
    case QEvent::Wheel:
        hide();
        if (target_) {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            QWheelEvent forwarded(target_->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                wheel->phase(), wheel->inverted());
            QApplication::sendEvent(target_, &forwarded);
        }
        return true;
    case QEvent::Leave:
        // Leaving the hint for a spot still inside the list keeps it; the list's own mouse moves
        // then decide whether the row changed.
        if (!target_ || !target_->rect().contains(target_->mapFromGlobal(QCursor::pos())))
            hide();
        return true;
    default:
        return QWidget::event(event);
    }
}

void TListBoxHintWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette colors = QToolTip::palette();
    painter.fillRect(rect(), colors.color(QPalette::ToolTipBase));
    painter.setPen(colors.color(QPalette::ToolTipText));
    // An outline one pixel wide is drawn at x + width and y + height, so the rectangle shrinks by
    // one to keep its right and bottom lines inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setFont(font());
    painter.drawText(rect().adjusted(kBorder + kMargin, kBorder, -kBorder, -kBorder),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
}

TListBoxEx::TListBoxEx(QWidget* parent)
    : QListWidget(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A row wider than the list is cut at its edge and shows whole in the hint.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list scrolls by whole items: its own (hidden) bar's value is the top item.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    bar_ = new TScrollBarEx(Qt::Vertical, this);
    bar_->hide();
    // The two connections form a loop that ends by itself: valueChanged fires only when Qt's value
    // really changes, and the way back uses the quiet setter.
    connect(bar_, &TScrollBarEx::Changed, this,
        [this](int position) { verticalScrollBar()->setValue(position); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
        [this](int top) { bar_->SetPositionQuiet(top); });
}

// Takes the first row's height for the whole list, so rows are expected to be equally high. A
// partly visible row does not count: 100 pixels at 18 per row give 5. The lower limit of 1
// prevents a division by zero.
int TListBoxEx::VisibleRows() const
{
    const int itemHeight = count() > 0 ? std::max(1, sizeHintForRow(0)) : std::max(1, fontMetrics().height());
    return viewport()->height() / itemHeight;
}

bool TListBoxEx::NeedsScrolling() const
{
    return count() > VisibleRows();
}

void TListBoxEx::UpdateScrollBar()
{
    // Cleared first, so that a change arriving from here on can queue another refresh.
    pending_ = false;
    if (updating_)
        return;
    // Changing the policy can resize the viewport and come back here through resizeEvent; the flag
    // turns that inner call into a no-op.
    updating_ = true;
    // A grid scrolls by pixels with the desktop's bar; a column by items with the program's.
    const bool column
        = viewMode() == QListView::ListMode && flow() == QListView::TopToBottom && !isWrapping();
    const Qt::ScrollBarPolicy policy = column ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
    updating_ = false;
    // The list lays its items out lazily; the bar needs their heights and the list's own range now.
    executeDelayedItemsLayout();
    const int rows = VisibleRows();
    // Without the program's bar the margin must go back to zero, or an empty strip would stay at
    // the right edge.
    if (!column || count() <= rows) {
        bar_->hide();
        setViewportMargins(0, 0, 0, 0);
        return;
    }
    // The last position puts the last item at the bottom row.
    bar_->SetRange(0, count() - 1);
    // With 20 items and 5 visible rows, the range is 0 to 19 and the last top item is 15.
    bar_->SetPage(rows);
    // A page step keeps one row of the previous page in view: 5 visible rows move by 4.
    bar_->SetSteps(1, std::max(1, rows - 1));
    bar_->SetPositionQuiet(verticalScrollBar()->value());
    // The bar takes the place of the desktop's inside the list's frame: the rows stop short of it.
    const int frame = frameWidth();
    const int thickness = bar_->sizeHint().width();
    setViewportMargins(0, 0, thickness, 0);
    // Placed in the list's coordinates, in the strip the margin has just freed: for a width of
    // 200, a frame of 1 and a thickness of 16 it starts at 183.
    bar_->setGeometry(width() - frame - thickness, frame, thickness, viewport()->height());
    bar_->show();
    bar_->raise();
}

// Changes made in one go share a single refresh, which runs once control is back in the event
// loop. With the list as the timer's context, nothing runs after its destruction.
void TListBoxEx::ScheduleUpdate()
{
    if (pending_)
        return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] { UpdateScrollBar(); });
}

void TListBoxEx::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    UpdateScrollBar();
}

void TListBoxEx::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QListWidget::rowsInserted(parent, start, end);
    ScheduleUpdate();
}

// Called while the rows still exist, so count() would be too high for an immediate refresh; the
// deferred one sees the list after the removal.
void TListBoxEx::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QListWidget::rowsAboutToBeRemoved(parent, start, end);
    ScheduleUpdate();
}

void TListBoxEx::showEvent(QShowEvent* event)
{
    QListWidget::showEvent(event);
    UpdateScrollBar();
}

// The hint is a window of its own and would stay on the screen when the list disappears.
void TListBoxEx::hideEvent(QHideEvent* event)
{
    HideCutOffHint();
    QListWidget::hideEvent(event);
}

// Scrolling moves the rows away beneath the hint, which stays where it was placed.
void TListBoxEx::scrollContentsBy(int dx, int dy)
{
    HideCutOffHint();
    QListWidget::scrollContentsBy(dx, dy);
}

// The viewport excludes the margin reserved for the bar, so text reaching under the bar counts as
// cut off.
int TListBoxEx::ClientWidth() const
{
    return viewport()->width();
}

// Asks the style for the text rectangle with the same kind of option the views draw from. The row
// must exist, as the item is used unchecked; CutOffText tests it first.
int TListBoxEx::TextLeft(int row) const
{
    const QListWidgetItem* it = item(row);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualItemRect(it);
    option.text = it->text();
    option.font = it->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.features |= QStyleOptionViewItem::HasDisplay;
    if (!it->icon().isNull()) {
        // The style makes room for the icon only when this feature is set; without it the text
        // would seem to start too far left.
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.icon = it->icon();
    }
    // The item views draw the text a focus-frame margin inside its rectangle.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, this) + 1;
    return style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this).left() + margin;
}

QString TListBoxEx::CutOffText(int row) const
{
    const QListWidgetItem* it = item(row);
    if (!it || it->text().isEmpty() || viewMode() != QListView::ListMode)
        return {};
    const QFontMetrics metrics(it->font());
    const QString text = it->text();
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // The margin counts on the right as well: text starting at 4, 190 wide, with a margin of 4
    // needs 198 and is cut in a viewport of 183.
    if (TextLeft(row) + metrics.horizontalAdvance(text) + margin <= ClientWidth())
        return {};
    return text;
}

// Row -1 stands for no item: it yields an empty text, so the hint is hidden and the answer is
// false.
bool TListBoxEx::ShowCutOffHint(int row)
{
    const QString text = CutOffHints ? CutOffText(row) : QString();
    if (text.isEmpty()) {
        HideCutOffHint();
        return false;
    }
    // Created on first need and then reused; the list owns it as its parent.
    if (!hint_)
        hint_ = new TListBoxHintWindow(this, viewport());
    const QRect itemRect = visualItemRect(item(row));
    const QPoint textLeft = viewport()->mapToGlobal(QPoint(TextLeft(row), itemRect.top()));
    hint_->Row = row;
    hint_->ShowAt(text, item(row)->font(), textLeft, textLeft.y(), itemRect.height());
    return true;
}

// A hint that hid itself on a click keeps its old Row, so Row means something only while the hint
// is visible.
void TListBoxEx::HideCutOffHint()
{
    if (hint_ && hint_->isVisible()) {
        hint_->hide();
        hint_->Row = -1;
    }
}

bool TListBoxEx::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QListWidgetItem* it = itemAt(help->pos());
        // An item with a hint of its own (a description) shows that one.
        if (CutOffHints && !(it && !it->toolTip().isEmpty())) {
            // No hint for this spot: a tooltip left from another item has to go too.
            if (!ShowCutOffHint(it ? row(it) : -1))
                QToolTip::hideText();
            // Returning here keeps the base class from handling the same request with its own
            // tooltip.
            event->accept();
            return true;
        }
        HideCutOffHint();
        break;
    }
    case QEvent::MouseMove:
        if (hint_ && hint_->isVisible()) {
            const QListWidgetItem* it = itemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (!it || row(it) != hint_->Row)
                HideCutOffHint();
        }
        break;
    case QEvent::Leave:
        // The hint over the row takes the pointer on some desktops: it is still over the row.
        if (hint_ && hint_->isVisible() && hint_->geometry().contains(QCursor::pos()))
            break;
        HideCutOffHint();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        // Only the hint is dropped; the event still goes on to the base class, so selecting and
        // scrolling work as usual.
        HideCutOffHint();
        break;
    default:
        break;
    }
    return QListWidget::viewportEvent(event);
}

TNonFlickListBox::TNonFlickListBox(QWidget* parent)
    : TListBoxEx(parent)
{
}

} // namespace vel
