/*
 * Turns clipboard keys into commands and holds the behaviour of two kinds of secondary window. A
 * key is first mapped to a command number, where 0 means the key is not handled here and may go on
 * to others. The floating form is placed once, through a callback its owner sets before the first
 * PlaceAndShow.
 */
#include "ui/widgets/FormBases.h"

#include "commands/manager/CommandManager.h"
#include "services/CommandIds.h"

#include <QEvent>
#include <QKeyEvent>

namespace vel {

int ClipboardCommandOfKey(const QKeyEvent& event)
{
    if (event.matches(QKeySequence::Cut))
        return cmCut;
    if (event.matches(QKeySequence::Copy))
        return cmCopy;
    if (event.matches(QKeySequence::Paste))
        return cmPaste;
    if (event.matches(QKeySequence::Delete))
        return cmDelete;
    return 0;
}

bool RouteClipboardKey(const QKeyEvent& event)
{
    const int command = ClipboardCommandOfKey(event);
    if (command == 0)
        return false;
    RunCommand(command);
    return true;
}

TPopupStayOnTopForm::TPopupStayOnTopForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint)
{
}

void TPopupStayOnTopForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Deletion is deferred because this object is still handling the event.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        deleteLater();
}

void PlaceAtBottom(QWidget& form, const QWidget& mainWindow, int count)
{
    // The status bar is the main window's child of that name; a hidden one still sets the step.
    const QWidget* status = mainWindow.findChild<QWidget*>(QStringLiteral("StatusBar"));
    const int step = status && status->height() > 0 ? status->height()
        : status                                    ? status->sizeHint().height()
                                                    : 0;
    // A window never shown or sized has no useful size yet, and the position below depends on it.
    if (!form.isVisible() && !form.testAttribute(Qt::WA_Resized))
        form.adjustSize();
    const QSize size = form.frameGeometry().size();
    const QRect area = mainWindow.frameGeometry();
    const int dx = area.width() - size.width();
    // Floor division, so that a window wider than the main window stands as far out on both sides.
    const int left = area.left() + (dx >= 0 ? dx / 2 : -((-dx + 1) / 2));
    // With a main window from 0 to 1000, a form 200 high, count 2 and step 20, top is 1000 - 200 -
    // 40 = 760.
    const int top = area.top() + area.height() - size.height() - count * step;
    form.move(left, top);
}

TFloatingNonModalForm::TFloatingNonModalForm(QWidget* parent)
    : TFormEx(parent)
{
    setModal(false);
}

void TFloatingNonModalForm::PlaceAndShow(bool show)
{
    if (isVisible())
        return;
    if (!placed_) {
        if (placeAtBottom)
            placeAtBottom(*this, rowsAboveBottom);
        // Set even without a callback, so one assigned later is not used.
        placed_ = true;
    }
    // With show false the window is only placed, and a later call shows it there.
    if (show)
        this->show();
}

} // namespace vel
