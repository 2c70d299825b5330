// Velmoria's start-up: checks that there is a display to show windows on, then opens the main window.
#include "core/EngineStart.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>

namespace {

bool HaveDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

} // namespace

int main(int argc, char** argv)
{
    if (!HaveDisplay()) {
        std::fprintf(stderr,
            "Velmoria needs a graphical display, and none was found (DISPLAY and WAYLAND_DISPLAY are not "
            "set).\n"
            "Start it from a desktop session, or on a machine without one run it under a virtual display:\n"
            "    xvfb-run -a velmoria\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velmoria");
    vel::StartEngine();

    QMainWindow window;
    window.setWindowTitle("Velmoria");
    auto* label = new QLabel(QObject::tr("Velmoria"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1024, 720);
    window.show();

    const int rc = app.exec();
    vel::StopEngine();
    return rc;
}
