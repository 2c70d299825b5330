#include "ui/widgets/ColorModeRepaint.h"

#include "document/colors/ColorModes.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SystemInfo.h"
#include "ui/widgets/SharedGlyphs.h"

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

namespace {

// In the automatic mode the program follows the desktop's light or dark scheme also when the desktop
// switches while the program runs (the application palette changes then).
class TDesktopSchemeWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
            TColorSchemeOptions& options = GetConfigMan().colorScheme;
            if (FollowsDesktopScheme(options)) {
                const int before = options.currentMode;
                ChooseColorMode(
                    options, ChosenColorMode(options), true, SystemInfoRelay().IsSystemDarkTheme());
                if (options.currentMode != before)
                    ApplyColorMode();
            }
        }
        return false;
    }
};

} // namespace

void InstallColorModeRepaint()
{
    SetColorModeListener([] { RepaintAfterColorModeChange(); });
    static QPointer<TDesktopSchemeWatch> watch;
    if (!watch && qApp) {
        watch = new TDesktopSchemeWatch(qApp);
        qApp->installEventFilter(watch);
    }
}

} // namespace vel
