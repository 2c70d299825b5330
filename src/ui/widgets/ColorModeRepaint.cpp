#include "ui/widgets/ColorModeRepaint.h"

#include "document/colors/ColorModes.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SystemInfo.h"
#include "ui/widgets/SharedGlyphs.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace vel {

QEvent::Type ColorModeChangeEventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

namespace {

// The palette and style the desktop gave the program, kept while a mode of the program's own
// colours replaces them; none while the desktop's are in force.
struct TDesktopLook {
    std::optional<QPalette> palette;
    QString styleName;
    bool applying = false;
};

TDesktopLook& DesktopLook()
{
    static TDesktopLook look;
    return look;
}

QColor ColorOfBgr(int32_t bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// Makes the style follow the palette: the Fusion style draws every control in the palette's
// colours, where a desktop's own style may draw some in the desktop's.
void UsePaletteStyle(bool own)
{
    TDesktopLook& look = DesktopLook();
    const QString current = QApplication::style() ? QApplication::style()->name() : QString();
    if (own && current.compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0) {
        look.styleName = current;
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    } else if (!own && !look.styleName.isEmpty()) {
        QApplication::setStyle(QStyleFactory::create(look.styleName));
        look.styleName.clear();
    }
}

} // namespace

QPalette InterfacePalette(int32_t interfaceColor)
{
    const QColor window = ColorOfBgr(interfaceColor);
    const bool dark = window.lightness() < 128;
    const QColor text = dark ? QColor(0xE8, 0xE8, 0xE8) : QColor(Qt::black);
    const QColor button = dark ? window.lighter(135) : window;
    QPalette palette(button, window);
    const QColor base = dark ? window.darker(130) : QColor(Qt::white);
    const QColor disabledText = dark ? QColor(0x80, 0x80, 0x80) : QColor(0x78, 0x78, 0x78);
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::Base, disabled ? window : base);
        palette.setColor(group, QPalette::AlternateBase, dark ? base.lighter(120) : window.lighter(105));
        palette.setColor(group, QPalette::WindowText, disabled ? disabledText : text);
        palette.setColor(group, QPalette::Text, disabled ? disabledText : text);
        palette.setColor(group, QPalette::ButtonText, disabled ? disabledText : text);
        palette.setColor(group, QPalette::PlaceholderText, disabledText);
        palette.setColor(group, QPalette::BrightText, dark ? QColor(Qt::white) : QColor(Qt::red));
        palette.setColor(group, QPalette::ToolTipBase, dark ? button : QColor(0xFF, 0xFF, 0xDC));
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::Highlight, disabled ? disabledText : QColor(0x30, 0x78, 0xD0));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Link, dark ? QColor(0x6C, 0xB0, 0xFF) : QColor(0x00, 0x4C, 0xB0));
        palette.setColor(
            group, QPalette::LinkVisited, dark ? QColor(0xC0, 0x90, 0xFF) : QColor(0x70, 0x30, 0xA0));
    }
    return palette;
}

QPalette DesktopPalette()
{
    const TDesktopLook& look = DesktopLook();
    return look.palette ? *look.palette : QGuiApplication::palette();
}

void ApplyInterfaceColors()
{
    if (!qApp)
        return;
    const TColorSchemeOptions& options = GetConfigMan().colorScheme;
    const int mode = std::clamp(int(options.currentMode), 0, kColorModeCount - 1);
    TDesktopLook& look = DesktopLook();
    look.applying = true;
    // A mode that follows the desktop finds the desktop's look already light or dark: the desktop's
    // palette stays. A mode the user chose brings its own colours.
    if (mode == cmiLight || FollowsDesktopScheme(options)) {
        // The light mode is the desktop's own look. The palette kept resolves against the
        // desktop's as it was: one nobody set gives the desktop's own back, and later changes of
        // the desktop reach the program again.
        if (look.palette) {
            const QPalette desktop = *look.palette;
            look.palette.reset();
            QApplication::setPalette(desktop);
            UsePaletteStyle(false);
        }
    } else {
        if (!look.palette)
            look.palette = QGuiApplication::palette();
        UsePaletteStyle(true);
        QApplication::setPalette(InterfacePalette(GetColorMode(options, mode).ui));
    }
    look.applying = false;
}

void RepaintAfterColorModeChange()
{
    FreePictureLayoutPreviews();
    if (!qApp)
        return;
    ApplyInterfaceColors();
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
        // The program's own palette (the dark and custom modes) is no news of the desktop's.
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && !DesktopLook().applying) {
            TDesktopLook& look = DesktopLook();
            // Another palette replaced the program's own: it is the desktop's from now on.
            const bool ownReplaced = look.palette.has_value();
            if (ownReplaced)
                look.palette = QGuiApplication::palette();
            TColorSchemeOptions& options = GetConfigMan().colorScheme;
            const int before = options.currentMode;
            if (FollowsDesktopScheme(options))
                ChooseColorMode(
                    options, ChosenColorMode(options), true, SystemInfoRelay().IsSystemDarkTheme());
            if (options.currentMode != before)
                ApplyColorMode();
            else if (ownReplaced)
                ApplyInterfaceColors();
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
