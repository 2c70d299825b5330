#include "commands/ui/ColorModeRepaint.h"

#include "commands/ui/SharedGlyphs.h"
#include "document/colors/ColorModes.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace vel {

QEvent::Type ColorModeChangeEventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void RepaintAfterColorModeChange()
{
    FreePictureLayoutPreviews();
    if (!qApp)
        return;
    // A widget may rebuild its children while it takes the event: those made anew already have the
    // new colours, and those it deleted must not be reached.
    QList<QPointer<QWidget>> widgets;
    for (QWidget* widget : QApplication::allWidgets())
        widgets.push_back(widget);
    for (const QPointer<QWidget>& widget : widgets) {
        if (!widget)
            continue;
        QEvent event(ColorModeChangeEventType());
        QCoreApplication::sendEvent(widget, &event);
    }
    for (const QPointer<QWidget>& widget : widgets)
        if (widget)
            widget->update();
}

void InstallColorModeRepaint()
{
    SetColorModeListener([] { RepaintAfterColorModeChange(); });
}

} // namespace vel
