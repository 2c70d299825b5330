/*
 * Turns a range and a set of available parts into one layout, which then serves painting, hit
 * tests, steps and thumb drags. Setters that change the range, page, position or parts therefore
 * lay out before they repaint. A press records the part and the mouse place; the repeat timer and
 * the move handler work from these until a release, hiding, a lost mouse grab or a context menu
 * ends the press. User input goes through SetPosition, which announces a change, while
 * SetPositionQuiet does the same work silently.
 */
#include "ui/widgets/ScrollBarEx.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>

namespace vel {

namespace {

QColor ToQColor(TColor c)
{
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

// A filled triangle pointing in a direction, centred on a point, `size` pixels across.
void DrawArrow(QPainter& painter, QPointF centre, qreal size, Qt::ArrowType direction, const QColor& color)
{
    // The base is `size` long and the tip half as far away: a size of 8 gives a base of 8 and a
    // depth of 4, two pixels to each side of the centre.
    const qreal half = size / 2, depth = size / 4;
    QPolygonF triangle;
    switch (direction) {
    case Qt::UpArrow:
        triangle << QPointF(centre.x() - half, centre.y() + depth)
                 << QPointF(centre.x() + half, centre.y() + depth) << QPointF(centre.x(), centre.y() - depth);
        break;
    case Qt::DownArrow:
        triangle << QPointF(centre.x() - half, centre.y() - depth)
                 << QPointF(centre.x() + half, centre.y() - depth) << QPointF(centre.x(), centre.y() + depth);
        break;
    case Qt::LeftArrow:
        triangle << QPointF(centre.x() + depth, centre.y() - half)
                 << QPointF(centre.x() + depth, centre.y() + half) << QPointF(centre.x() - depth, centre.y());
        break;
    default:
        triangle << QPointF(centre.x() - depth, centre.y() - half)
                 << QPointF(centre.x() - depth, centre.y() + half) << QPointF(centre.x() + depth, centre.y());
        break;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(triangle);
}

} // namespace

TScrollBarEx::TScrollBarEx(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , orientation_(orientation)
{
    // Without tracking, moves arrive only while a button is down, and the hot part could not
    // follow a free mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // PaintTo fills the whole rectangle first, so Qt need not clear it beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The repeat timer is one of the bar's children, found among them like its other parts.
    repeat_.setParent(this);
    repeat_.setInterval(kScrollRepeatMs);
    // QTimer measures on the monotonic clock: a changed wall clock never stalls or races the repeat.
    repeat_.setTimerType(Qt::PreciseTimer);
    connect(&repeat_, &QTimer::timeout, this, [this] { OnRepeatTick(); });
}

int TScrollBarEx::ButtonSize() const
{
    // Square buttons: as long as the bar is thick, the desktop's scroll bar extent before it is placed.
    const int thickness = Vertical() ? width() : height();
    // Qt gives an unplaced widget a default size that says nothing about the bar's thickness, so
    // width or height counts only after an explicit resize.
    if (thickness > 0 && testAttribute(Qt::WA_Resized))
        return thickness;
    return std::max(8, style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
}

QSize TScrollBarEx::sizeHint() const
{
    const int h = ButtonSize();
    return Vertical() ? QSize(h, 4 * h) : QSize(4 * h, h);
}

void TScrollBarEx::SetAvailableParts(uint8_t parts)
{
    if (parts == available_)
        return;
    available_ = parts;
    CalcLayout();
    update();
}

// The stored position is not clamped here. SetPositionQuiet clamps to the range in force when it
// is called, so set range and page before the position.
void TScrollBarEx::SetRange(int32_t min, int32_t max)
{
    range_.min = min;
    range_.max = max;
    CalcLayout();
    update();
}

void TScrollBarEx::SetPage(int32_t page)
{
    range_.page = page;
    CalcLayout();
    update();
}

void TScrollBarEx::SetSteps(int32_t smallStep, int32_t largeStep)
{
    range_.smallStep = smallStep;
    range_.largeStep = largeStep;
}

void TScrollBarEx::SetPositionQuiet(int32_t position)
{
    // Clamping before the comparison makes a request past the end a no-op at the end. With 0 to 99
    // and a page of 10 the last position is 90; asking for 95 there neither lays out nor repaints.
    position = ClampScrollPosition(range_, position);
    if (position == range_.position)
        return;
    range_.position = position;
    CalcLayout();
    update();
}

void TScrollBarEx::SetPosition(int32_t position)
{
    // The stored positions are compared, not the argument, so a request clamped back to the old
    // place emits nothing.
    const int32_t before = range_.position;
    SetPositionQuiet(position);
    if (range_.position != before)
        Q_EMIT Changed(range_.position);
}

void TScrollBarEx::SaveRange()
{
    saved_ = range_;
    // The length counts too: the same range needs another layout on a longer bar.
    savedLength_ = Length();
}

// Lays out on each call if SaveRange was never called. The saved values are not renewed here, so
// after a change every call lays out again until the next SaveRange. Position and steps are not
// compared.
void TScrollBarEx::UpdateIfRangeChanged()
{
    if (saved_ && saved_->min == range_.min && saved_->max == range_.max && saved_->page == range_.page
        && savedLength_ == Length())
        return;
    CalcLayout();
    update();
}

// A given length stays in force for hit tests and PartRect as well, until the next layout.
void TScrollBarEx::CalcLayout(int length)
{
    layout_ = LayoutScrollBar(range_, available_, length > 0 ? length : Length(), ButtonSize());
}

QRect TScrollBarEx::PartRect(uint8_t part) const
{
    if (!layout_.Shows(part))
        return {};
    // The end of a span is exclusive: 16 to 40 makes a rectangle 24 pixels long, across the bar's
    // full thickness.
    const TPartSpan span = layout_.parts[part];
    return Vertical() ? QRect(0, span.start, width(), span.end - span.start)
                      : QRect(span.start, 0, span.end - span.start, height());
}

void TScrollBarEx::SetColors(std::optional<TControlColors> colors)
{
    colors_ = colors;
    update();
}

TControlColors TScrollBarEx::Colors() const
{
    return colors_ ? *colors_ : CurrentControlColors();
}

void TScrollBarEx::resizeEvent(QResizeEvent*)
{
    CalcLayout();
}

void TScrollBarEx::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintTo(painter, QPoint(0, 0));
}

void TScrollBarEx::PaintTo(QPainter& painter, QPoint offset)
{
    const TControlColors colors = Colors();
    // The painter may belong to a larger picture; save and restore hand it back with its origin,
    // pen and brush unchanged.
    painter.save();
    painter.translate(offset);
    painter.fillRect(QRect(0, 0, width(), height()), ToQColor(colors.background));
    // The track first: the thumb is drawn over it.
    for (const uint8_t part : { spTrack, spThumb, spFirstArrow, spSecondArrow, spExtraFirst, spExtraMiddle,
             spExtraLast, spFiller }) {
        if (layout_.Shows(part))
            PaintPart(painter, part, PartRect(part), colors);
    }
    painter.restore();
}

void TScrollBarEx::SetHeldPart(uint8_t part)
{
    if (part == held_)
        return;
    held_ = part;
    update();
}

void TScrollBarEx::PaintPart(QPainter& painter, uint8_t part, const QRect& rect, const TControlColors& colors)
{
    if (rect.isEmpty())
        return;
    const bool pressed = part == pressed_ || part == held_;
    if (part == spTrack || part == spFiller) {
        painter.fillRect(rect, ToQColor(colors.track));
        return;
    }
    const QColor fill = ToQColor(pressed ? colors.grey : colors.background);
    const QColor frame = ToQColor(pressed || part == hot_ ? colors.highlight : PaleColor(colors.grey, 5, 10));
    painter.fillRect(rect, frame);
    // Filling again one pixel further in leaves the first fill visible as a thin frame.
    painter.fillRect(rect.adjusted(1, 1, -1, -1), fill);
    if (part == spThumb)
        return;
    const QColor glyph = ToQColor(pressed ? colors.highlightText : colors.text);
    // QRect::center would round to a whole pixel and put the glyph off centre in a button of even
    // size.
    const QPointF centre = QRectF(rect).center();
    // A 16 by 16 button gets a glyph of 8 pixels, with double arrows about 2.7 pixels to each side
    // of the centre. Very small buttons keep a glyph of 4.
    const qreal size = std::max(4, std::min(rect.width(), rect.height()) / 2);
    const qreal shift = (Vertical() ? rect.height() : rect.width()) / 6.0;
    const QPointF across = Vertical() ? QPointF(0, shift) : QPointF(shift, 0);
    const Qt::ArrowType back = Vertical() ? Qt::UpArrow : Qt::LeftArrow;
    const Qt::ArrowType forward = Vertical() ? Qt::DownArrow : Qt::RightArrow;
    painter.setRenderHint(QPainter::Antialiasing, true);
    switch (part) {
    case spFirstArrow:
        DrawArrow(painter, centre, size, back, glyph);
        break;
    case spSecondArrow:
        DrawArrow(painter, centre, size, forward, glyph);
        break;
    case spExtraFirst:
    case spExtraLast: {
        const Qt::ArrowType direction = part == spExtraFirst ? back : forward;
        DrawArrow(painter, centre - across, size, direction, glyph);
        DrawArrow(painter, centre + across, size, direction, glyph);
        break;
    }
    case spExtraMiddle:
        painter.setPen(Qt::NoPen);
        painter.setBrush(glyph);
        painter.drawEllipse(centre, size / 3, size / 3);
        break;
    default:
        break;
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void TScrollBarEx::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const int along = Along(event->position().toPoint());
    const uint8_t part = ScrollPartAt(layout_, along);
    if (part == spNone || part == spFiller)
        return;
    hot_ = spNone;
    pressed_ = part;
    pressAlong_ = along;
    mouseAlong_ = along;
    // How far into the part the mouse took hold: a thumb starting at 40 and pressed at 47 gives 7,
    // which each drag move passes to ThumbDragPosition.
    grabOffset_ = along - layout_.parts[part].start;
    update();
    if (part == spThumb) {
        // Sent with the position unchanged, so a listener learns of the grab before the mouse
        // moves.
        Q_EMIT ThumbMoved(range_.position);
        return;
    }
    // The extra buttons are left out: they act on release, in mouseReleaseEvent.
    if (part == spFirstArrow || part == spTrack || part == spSecondArrow) {
        StepOnce();
        repeatTicks_ = 0;
        repeat_.start();
    }
}

void TScrollBarEx::StepOnce()
{
    // The track steps only while the thumb has not yet reached the mouse.
    if (pressed_ == spTrack && ScrollPartAt(layout_, mouseAlong_) != spTrack)
        return;
    // An arrow pauses while the mouse is off it and resumes when the mouse returns, because the
    // timer keeps running.
    if (pressed_ != spTrack && ScrollPartAt(layout_, mouseAlong_) != pressed_)
        return;
    SetPosition(StepScrollPosition(range_, layout_, pressed_, mouseAlong_));
}

void TScrollBarEx::OnRepeatTick()
{
    // The timer ticks at the repeat interval from the start; the initial delay comes from
    // RepeatStepsOnTick, which picks the ticks that step.
    ++repeatTicks_;
    if (RepeatStepsOnTick(repeatTicks_))
        StepOnce();
}

void TScrollBarEx::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    const int along = Along(event->position().toPoint());
    mouseAlong_ = along;
    const uint8_t under = ScrollPartAt(layout_, along);
    // While a part is pressed, other parts under the mouse do not become hot.
    if (pressed_ == spNone || under == pressed_) {
        const uint8_t hot = pressed_ == spNone ? under : pressed_;
        if (hot != hot_) {
            hot_ = hot;
            update();
        }
    }
    if (pressed_ == spThumb && along != pressAlong_) {
        const int32_t position = ThumbDragPosition(range_, layout_, along, grabOffset_);
        // Several pixels may stand for one position; moves among them announce nothing.
        if (position != range_.position) {
            SetPosition(position);
            // Changed has already gone out from SetPosition. This reports the stored, clamped
            // position, not the computed one.
            Q_EMIT ThumbMoved(range_.position);
        }
    }
}

void TScrollBarEx::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    repeat_.stop();
    if (pressed_ != spNone) {
        const uint8_t part = pressed_;
        // Cleared before ButtonClicked goes out, so a slot that opens a menu or hides the bar
        // leaves CancelPress nothing to cancel.
        pressed_ = spNone;
        if (ScrollPartAt(layout_, Along(event->position().toPoint())) == part
            && (part == spExtraFirst || part == spExtraMiddle || part == spExtraLast))
            Q_EMIT ButtonClicked(part);
        update();
    }
    // Sent even when no part was pressed, so listeners must accept a Released without a press.
    Q_EMIT Released();
}

// Ends a press without ButtonClicked. With nothing pressed it emits nothing, so the hide, ungrab
// and menu paths can all call it.
void TScrollBarEx::CancelPress()
{
    repeat_.stop();
    if (pressed_ == spNone)
        return;
    pressed_ = spNone;
    update();
    Q_EMIT Released();
}

void TScrollBarEx::wheelEvent(QWheelEvent* event)
{
    event->accept();
    const int notches = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    // One wheel notch is 120 units and moves three small steps: with a small step of 2, 120 * 3 *
    // 2 / 120 = 6 positions towards the minimum. Multiplying first lets finer turns count, so 40
    // units with a step of 1 still move one position.
    if (notches != 0)
        SetPosition(range_.position - notches * 3 * std::max(1, range_.smallStep) / 120);
}

void TScrollBarEx::leaveEvent(QEvent*)
{
    if (hot_ != spNone) {
        hot_ = spNone;
        update();
    }
}

void TScrollBarEx::hideEvent(QHideEvent*)
{
    // A hidden bar may get no release, and the repeat timer would go on ticking.
    CancelPress();
}

void TScrollBarEx::contextMenuEvent(QContextMenuEvent* event)
{
    if (OnContextMenu) {
        // The press ends first because the callback may not return until its menu closes, and the
        // repeat could step meanwhile.
        CancelPress();
        OnContextMenu(event->globalPos());
        event->accept();
    }
}

bool TScrollBarEx::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const uint8_t part = ScrollPartAt(layout_, Along(help->pos()));
        // No PartHint, or no part under the mouse, counts as an empty hint, which also takes down
        // a tip still showing.
        const QString hint = PartHint && part != spNone ? PartHint(part) : QString();
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, this, PartRect(part));
        return true;
    }
    // Another window taking the mouse (a menu, a dialog) ends a press as a release would.
    if (event->type() == QEvent::UngrabMouse)
        CancelPress();
    return QWidget::event(event);
}

} // namespace vel
