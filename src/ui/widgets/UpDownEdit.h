// The validated number edit with up and down arrows: the arrows, the Up and Down keys and the mouse
// wheel step the value by Increment, Page Up and Page Down by one whole unit. The value snaps to a
// multiple of the step. Asked by its dialog before OK, it shows what is wrong with the text and keeps
// the focus. A blank text is allowed: dialogs use it for "not set" or, as the Go To window does, for
// "the next item".
//
// Unlike the plain TValEdit it starts with whole numbers (no decimals) from 1 to 100, stepping by
// one, as the dialogs that count things want; a measure edit sets its decimals and unit.
#pragma once

#include "ui/widgets/ValEdit.h"

class QToolButton;

namespace vel {

class TUpDownEdit final : public TValEdit {
    Q_OBJECT
public:
    explicit TUpDownEdit(QWidget* parent = nullptr);

    int Increment = 1;

    // Moves the value by delta, snapped to a multiple of it, within the range.
    void Step(int delta);

Q_SIGNALS:
    // After every step.
    void Stepped();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* upButton_;
    QToolButton* downButton_;
};

} // namespace vel
