/*
 * A number edit with up and down arrows inside its frame. The arrows, the Up, Down and Page keys
 * and the wheel all end in Step, which computes the new text, stores it and emits Stepped. Only
 * the size of the step differs: Increment, or a power of ten for the Page keys.
 */
#include "ui/widgets/UpDownEdit.h"

#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>

namespace vel {

TUpDownEdit::TUpDownEdit(QWidget* parent)
    : TValEdit(parent)
{
    SetRange(1, 100);
    SetSepDigits(0);
    // The arrows sit inside the edit's frame, so that they follow its Enabled and Visible states and
    // move with it wherever a layout puts it.
    upButton_ = new QToolButton(this);
    downButton_ = new QToolButton(this);
    upButton_->setArrowType(Qt::UpArrow);
    downButton_->setArrowType(Qt::DownArrow);
    for (QToolButton* button : { upButton_, downButton_ }) {
        // A click on an arrow thus leaves the keyboard focus where it was, which Step tests.
        // Auto-repeat sends clicked again and again while the arrow is held down.
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::ArrowCursor);
        button->setAutoRepeat(true);
        button->setAutoRaise(true);
    }
    upButton_->setObjectName(QStringLiteral("UpArrow"));
    downButton_->setObjectName(QStringLiteral("DownArrow"));
    connect(upButton_, &QToolButton::clicked, this, [this] { Step(Increment); });
    connect(downButton_, &QToolButton::clicked, this, [this] { Step(-Increment); });
}

void TUpDownEdit::Step(int delta)
{
    // Read before SetValue, which may write the text without the sign. Without the focus, "+5"
    // stepped by 1 then ends as "+6".
    const bool plusBefore = text().startsWith(u'+');
    SetValue(StepValText(CurrentValue(), delta, Min, Max));
    // A "+" typed as a relative move (the Go To window) stays when the arrows are used.
    if (plusBefore && !hasFocus() && !text().startsWith(u'+'))
        setText(QStringLiteral("+") + text());
    if (hasFocus())
        selectAll();
    // Sent after each step, even one that leaves the value as it was.
    Q_EMIT Stepped();
}

void TUpDownEdit::keyPressEvent(QKeyEvent* event)
{
    int unit = 1;
    // One separated digit makes the Page keys step by 10, two by 100; with none, as the
    // constructor sets it, they step by 1.
    for (int i = 0; i < SepDigits(); ++i)
        unit *= 10;
    switch (event->key()) {
    case Qt::Key_Up:
        Step(Increment);
        return;
    case Qt::Key_Down:
        Step(-Increment);
        return;
    case Qt::Key_PageUp:
        Step(unit);
        return;
    case Qt::Key_PageDown:
        Step(-unit);
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void TUpDownEdit::wheelEvent(QWheelEvent* event)
{
    // One event makes one step, however large its delta.
    if (event->angleDelta().y() != 0)
        Step(event->angleDelta().y() > 0 ? Increment : -Increment);
    event->accept();
}

void TUpDownEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int width = std::max(12, height() * 2 / 3);
    const int inner = height() - 2 * frame;
    upButton_->setGeometry(this->width() - frame - width, frame, width, inner / 2);
    // The lower arrow takes the odd pixel. At height 23 with a frame of 2, both are 15 wide, inner
    // is 19, and the arrows are 9 and 10 high.
    downButton_->setGeometry(this->width() - frame - width, frame + inner / 2, width, inner - inner / 2);
    // Keeps the typed text from running under the arrows.
    setTextMargins(0, 0, width, 0);
}

} // namespace vel
