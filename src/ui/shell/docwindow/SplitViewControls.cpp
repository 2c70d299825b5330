/*
 * Gives a split document window its draggable bar and makes the inactive pane react to the mouse.
 * A press on the bar starts a drag that moves only a tracking line and a ratio label; the
 * document's SplitRatio is written, and the form laid out again, when the left button goes up.
 * Escape, hiding the bar or a double click ends a drag without writing. Separately, an event
 * filter on the inactive pane turns presses, wheel turns and entering drags into a pane switch,
 * then passes scroll bar and wheel input on to the live widgets.
 */
#include "ui/shell/docwindow/SplitViewControls.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/paint/view/SplitView.h"
#include "services/CommandIds.h"
#include "ui/shell/docwindow/DocForm.h"
#include "ui/widgets/ScrollBarEx.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace vel {

namespace {

// Runs the command through the command manager, as a click on its menu item would.
void RunCommandById(int id)
{
    if (TCommandManager* manager = GetCommandManager())
        manager->Execute(id);
}

// A null document counts as not side by side, so the bar then measures along the vertical axis.
bool SideBySideOf(TDoc* doc)
{
    return doc && DocSplitState(*doc).SideBySide;
}

} // namespace

TSVResizer::TSVResizer(TDocForm& form, QWidget* parent)
    : QWidget(parent)
    , form_(form)
{
    setFocusPolicy(Qt::ClickFocus);
}

TSVResizer::~TSVResizer()
{
    // The line and the label are children of the bar's parent, not of the bar, so deleting the bar
    // alone would leave them behind.
    delete line_;
    delete hint_;
}

bool TSVResizer::SideBySide() const
{
    return SideBySideOf(form_.Doc());
}

// Describes the split along the one axis the bar moves on. Either pane may come first, hence the
// minimum and maximum: stacked panes at 0 to 300 and 306 to 600 with a bar 6 thick give start 0,
// extent 600, bar position 300 and thickness 6.
TSplitAxis TSVResizer::Axis() const
{
    const TSplitPaneRects& panes = form_.Parts().panes;
    TSplitAxis axis;
    if (SideBySide()) {
        axis.areaStart = std::min(panes.active.left, panes.inactive.left);
        axis.areaExtent = std::max(panes.active.right, panes.inactive.right) - axis.areaStart;
        axis.barPos = x();
        axis.barThickness = width();
    } else {
        axis.areaStart = std::min(panes.active.top, panes.inactive.top);
        axis.areaExtent = std::max(panes.active.bottom, panes.inactive.bottom) - axis.areaStart;
        axis.barPos = y();
        axis.barThickness = height();
    }
    return axis;
}

// Only differences between two of these values are used, so the screen origin cancels out: a press
// at 500 and a move to 540 make an offset of 40.
int32_t TSVResizer::AxisCoordinate(const QPoint& global) const
{
    return SideBySide() ? global.x() : global.y();
}

int32_t TSVResizer::TrackedRatio() const
{
    return ratio_;
}

void TSVResizer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.button());
    painter.setPen(colours.color(QPalette::Shadow));
    if (SideBySide()) {
        painter.drawLine(0, 0, 0, height() - 1);
        painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
    } else {
        painter.drawLine(0, 0, width() - 1, 0);
        painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    }
}

// The offset counts pixels from the bar's resting place, since the bar itself stays put during a
// drag. Both widgets are created on first use and afterwards only hidden and shown.
void TSVResizer::ShowTrackingLine(int32_t offset)
{
    offset_ = offset;
    QWidget* parent = parentWidget();
    if (!line_) {
        // An inverted line: a dark strip over the panes that leaves no trace when it goes.
        line_ = new QWidget(parent);
        line_->setAttribute(Qt::WA_TransparentForMouseEvents);
        line_->setAutoFillBackground(true);
        QPalette colours = line_->palette();
        colours.setColor(QPalette::Window, colours.color(QPalette::Highlight));
        line_->setPalette(colours);
    }
    const QRect bar = geometry();
    line_->setGeometry(SideBySide() ? bar.translated(offset, 0) : bar.translated(0, offset));
    line_->show();
    line_->raise();

    if (!hint_) {
        hint_ = new QLabel(parent);
        hint_->setAutoFillBackground(true);
        hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette colours = hint_->palette();
        colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
        colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
        hint_->setPalette(colours);
        hint_->setMargin(2);
    }
    hint_->setText(QString::fromStdString(SplitRatioHint(TrackedRatio())));
    // The label must have its new size before it is placed, because centring it uses its width or
    // height.
    hint_->adjustSize();
    const QRect line = line_->geometry();
    if (SideBySide())
        hint_->move(line.right() + 1, line.center().y() - hint_->height() / 2);
    else
        hint_->move(line.center().x() - hint_->width() / 2, line.bottom() + 1);
    hint_->show();
    hint_->raise();
}

void TSVResizer::HideTrackingLine()
{
    if (hint_)
        hint_->hide();
    if (line_)
        line_->hide();
}

// Ends a drag without touching the document; the release handler also uses it and then writes the
// ratio itself. The early return keeps releaseMouse() from running when no drag holds the grab.
void TSVResizer::CancelDrag()
{
    if (!dragging_)
        return;
    HideTrackingLine();
    dragging_ = false;
    releaseMouse();
}

void TSVResizer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !form_.IsReady()) {
        QWidget::mousePressEvent(event);
        return;
    }
    startPos_ = AxisCoordinate(event->globalPosition().toPoint());
    // Must come before the line is shown, because the label's text is read from ratio_.
    ratio_ = SplitRatioFromOffset(Axis(), 0);
    ShowTrackingLine(0);
    grabMouse();
    // Keyboard focus brings Escape to keyPressEvent during the drag.
    setFocus();
    dragging_ = true;
}

void TSVResizer::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const TSplitAxis axis = Axis();
    const int32_t ratio
        = SplitRatioFromOffset(axis, AxisCoordinate(event->globalPosition().toPoint()) - startPos_);
    // The division is the one the mouse asks for; the line stands where that division puts the bar
    // (taking the line's place back to a division would lose a step to the bar's thickness).
    const int32_t offset = SplitOffsetFromRatio(axis, ratio);
    const bool moved = ratio != ratio_;
    ratio_ = ratio;
    // Both are checked because the label shows the ratio and the line shows the offset, and
    // neighbouring ratios can fall on the same pixel.
    if (offset != offset_ || moved)
        ShowTrackingLine(offset);
}

void TSVResizer::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragging_ && event->button() == Qt::LeftButton) {
        const int32_t ratio = TrackedRatio();
        CancelDrag();
        // The document and the form's readiness are checked again here, as either may have changed
        // since the press.
        if (TDoc* doc = form_.Doc(); doc && form_.IsReady()) {
            doc->SplitRatio = ratio;
            form_.Relayout();
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void TSVResizer::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        CancelDrag();
        RunCommandById(cmCloseSplit);
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void TSVResizer::keyPressEvent(QKeyEvent* event)
{
    // Escape ends the drag and leaves the division as it was.
    if (dragging_ && event->key() == Qt::Key_Escape) {
        CancelDrag();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TSVResizer::hideEvent(QHideEvent* event)
{
    // A hidden bar must not keep the mouse grabbed or leave its line on the panes.
    CancelDrag();
    QWidget::hideEvent(event);
}

// ---------------------------------------------------------------------------------------------------

namespace {

// Watches the inactive pane or its scroll bar. Returning true consumes an event, so a click that
// switches panes does nothing further in the pane it landed on.
class TInactivePaneFilter final : public QObject {
public:
    TInactivePaneFilter(TDocForm& form, QObject* parent)
        : QObject(parent)
        , form_(form)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && qobject_cast<TScrollBarEx*>(watched)) {
                // The pane's bar: the pane becomes the live one, whose bar now lies where the
                // press was and takes it.
                if (Activate())
                    Forward(*mouse);
                return true;
            }
            if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton) {
                Activate();
                return true;
            }
            break;
        }
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            // The rest of a press the live bar took (the mouse stays with the widget pressed).
            if (qobject_cast<TScrollBarEx*>(watched)) {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                // Plain hovering is swallowed; only moves with a button held and releases reach
                // the live bar.
                if (event->type() == QEvent::MouseButtonRelease || mouse->buttons() != Qt::NoButton)
                    Forward(*mouse);
                return true;
            }
            break;
        case QEvent::Wheel:
            // While a modal dialog is open, the wheel neither switches panes nor scrolls.
            if (QApplication::activeModalWidget())
                return true;
            if (Activate()) {
                auto* wheel = static_cast<QWheelEvent*>(event);
                QWidget& view = form_.View();
                const QPointF at = view.mapFromGlobal(wheel->globalPosition());
                QWheelEvent forwarded(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                    wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted());
                QApplication::sendEvent(&view, &forwarded);
            }
            return true;
        case QEvent::DragEnter:
            Activate();
            static_cast<QDragEnterEvent*>(event)->ignore();
            return true;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Keeps the global position and recomputes the local one for the live bar, which has its own
    // origin.
    void Forward(const QMouseEvent& mouse)
    {
        QWidget& bar = form_.VerticalBar();
        QMouseEvent forwarded(mouse.type(), bar.mapFromGlobal(mouse.globalPosition()), mouse.globalPosition(),
            mouse.button(), mouse.buttons(), mouse.modifiers());
        QApplication::sendEvent(&bar, &forwarded);
    }
    // Returns false, switching nothing, when there is no document, the form is not ready or the
    // split is off; callers forward input only on true.
    bool Activate()
    {
        TDoc* doc = form_.Doc();
        if (!doc || !form_.IsReady() || !DocSplitState(*doc).SplitOn)
            return false;
        SwitchSplitPane(*doc, false);
        return true;
    }

    TDocForm& form_;
};

} // namespace

void InstallInactivePaneHandling(QWidget& pane, TDocForm& form)
{
    // Qt sends DragEnter only to widgets that accept drops, and the filter relies on that event to
    // switch panes.
    pane.setAcceptDrops(true);
    pane.installEventFilter(new TInactivePaneFilter(form, &pane));
    // A filter sees only events sent to the object it is installed on, so the bar gets its own.
    // Each filter is owned by the widget it watches and goes with it.
    if (auto* split = qobject_cast<TSplitPane*>(&pane))
        split->VerticalBar().installEventFilter(new TInactivePaneFilter(form, &split->VerticalBar()));
}

} // namespace vel
