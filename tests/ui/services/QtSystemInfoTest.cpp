// The system information the settings read while the program's windows run: the desktop's screens,
// its resolution and its colour scheme, and the fixed answers again once the windows are gone.
#include "ui/services/QtSystemInfo.h"

#include "app/QtShell.h"

#include <QApplication>
#include <QPalette>
#include <QScreen>
#include <cmath>
#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(QtSystemInfoTest, TheProgramsShellAnswersFromTheDesktopWhileItLives)
{
    const TLinuxSystemInfo fixed;
    {
        TQtShell shell;
        const std::vector<TScreenRect> monitors = SystemInfoRelay().Monitors();
        const QList<QScreen*> screens = QGuiApplication::screens();
        ASSERT_EQ(monitors.size(), size_t(screens.size()));
        const QRect primary = QGuiApplication::primaryScreen()->geometry();
        EXPECT_EQ(monitors[0].left, primary.left());
        EXPECT_EQ(monitors[0].top, primary.top());
        EXPECT_EQ(monitors[0].Width(), primary.width());
        EXPECT_EQ(monitors[0].Height(), primary.height());
        EXPECT_EQ(SystemInfoRelay().ScreenDpi(),
            int(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInch())));
        EXPECT_EQ(SystemInfoRelay().UserName(), fixed.UserName());
    }
    // Without windows the fixed answers come back.
    const std::vector<TScreenRect> monitors = SystemInfoRelay().Monitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0].Width(), fixed.Monitors()[0].Width());
}

TEST(QtSystemInfoTest, ADarkPaletteIsADarkScheme)
{
    const QPalette before = QApplication::palette();
    const TQtSystemInfo info;
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    QApplication::setPalette(dark);
    EXPECT_TRUE(info.IsSystemDarkTheme());
    QPalette light = before;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    light.setColor(QPalette::WindowText, QColor(0, 0, 0));
    QApplication::setPalette(light);
    EXPECT_FALSE(info.IsSystemDarkTheme());
    QApplication::setPalette(before);
}

} // namespace
} // namespace vel
