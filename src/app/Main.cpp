// Velmoria's entry point: checks that there is a display to show windows on, then runs the program
// (core/Program.h) with its Qt windows.
#include "app/Application.h"
#include "app/QtShell.h"
#include "core/Program.h"
#include "dialogs/filedialogs/TextConvForm.h"
#include "formats/cod/ui/EncPswdForms.h"
#include "formats/filecommands/ui/QtFileCommandUi.h"
#include "services/MessageBox.h"
#include "services/sound/ui/QtAudioSink.h"
#include "services/startup/ProcessEnvironment.h"
#include "services/startup/ProgramTrace.h"
#include "services/ui/DesktopLauncher.h"
#include "services/ui/DesktopNotifier.h"
#include "services/ui/MessageDlgForm.h"

#include <QApplication>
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
    std::vector<std::string> arguments(argv, argv + argc);
    vel::ChooseMediaBackend();
    vel::TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmoria"));
    vel::ProgramTrace().MirrorTo(vel::TraceFileFromEnvironment());
    vel::SetProcessArguments(std::move(arguments));

    vel::TQtMessageBoxPresenter presenter;
    vel::MessageBoxes().SetPresenter(&presenter);
    vel::TDesktopLauncher desktop;
    vel::SetDesktopLauncher(&desktop);
    vel::TDesktopNotifier notifier;
    vel::Notifications().SetDesktopNotifier(&notifier);
    vel::InstallPasswordPrompts();
    vel::InstallFileCommandUi();
    vel::InstallTextConversionDialog();
    int exitCode = 0;
    {
        vel::TQtShell shell;
        vel::TProgram program(shell);
        exitCode = program.Run();
    }
    vel::Notifications().SetDesktopNotifier(nullptr);
    vel::SetDesktopLauncher(nullptr);
    vel::MessageBoxes().SetPresenter(nullptr);
    return exitCode;
}
