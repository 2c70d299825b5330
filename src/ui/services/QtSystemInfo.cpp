/*
 * Reads monitors, theme and resolution live from Qt's screens and palette, falling back to the
 * base class's answers for monitors and resolution when Qt reports no primary screen.
 */
#include "ui/services/QtSystemInfo.h"
#include "ui/widgets/ColorModeRepaint.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <cmath>

namespace vel {

namespace {

TScreenRect RectOf(const QScreen& screen)
{
    // The far edges are exclusive: a screen 1920 wide at 0 gives 1920, where QRect::right() would
    // give 1919.
    const QRect r = screen.geometry();
    return { r.left(), r.top(), r.left() + r.width(), r.top() + r.height() };
}

} // namespace

std::vector<TScreenRect> TQtSystemInfo::Monitors() const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return TLinuxSystemInfo::Monitors();
    // The primary goes in first and is skipped in the loop, so it is not listed twice.
    std::vector<TScreenRect> monitors { RectOf(*primary) };
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            monitors.push_back(RectOf(*screen));
    return monitors;
}

bool TQtSystemInfo::IsSystemDarkTheme() const
{
    // The desktop's palette: while the dark or custom mode is in force the application has its own.
    const QPalette palette = DesktopPalette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

int TQtSystemInfo::ScreenDpi() const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return TLinuxSystemInfo::ScreenDpi();
    return int(std::lround(primary->logicalDotsPerInch()));
}

} // namespace vel
