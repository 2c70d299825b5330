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
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        deleteLater();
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
        placed_ = true;
    }
    if (show)
        this->show();
}

} // namespace vel
