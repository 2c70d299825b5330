// Velmoria's entry point: checks that there is a display to show windows on, then runs the program
// (shell/Program.h) with its Qt windows.
#include "app/QtShell.h"
#include "services/MessageBox.h"
#include "services/startup/ProcessEnvironment.h"
#include "services/startup/ProgramTrace.h"
#include "shell/Program.h"
#include "shell/dispatcher/StartupReadAhead.h"
#include "ui/formats/cod/EncPswdForms.h"
#include "ui/formats/filecommands/QtFileCommandUi.h"
#include "ui/formats/filecommands/TextConvForm.h"
#include "ui/services/DesktopLauncher.h"
#include "ui/services/DesktopNotifier.h"
#include "ui/services/MessageDlgForm.h"
#include "ui/services/sound/QtAudioSink.h"
#include "ui/shell/Application.h"

#include <QApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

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

// A long document's text, lines and pages take tens of megabytes of small blocks, first touched one
// 4 KiB page at a time; on a virtual machine each such fault costs tens of microseconds. The start
// sets aside the first stretch of the heap and asks for huge pages there (transparent huge pages in
// "madvise" mode): a 1,000-page document then faults a few thousand times instead of twenty
// thousand. Only address space is set aside; memory is taken as it is touched.
void ReserveHeapWithHugePages()
{
    constexpr size_t kReserve = size_t(192) << 20;
    constexpr size_t kBlock = size_t(16) << 20;
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    // Blocks under 32 MiB come from the heap, and the heap keeps its set-aside top instead of giving
    // it back at the first free.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    const auto start = reinterpret_cast<uintptr_t>(sbrk(0));
    // One block larger than the heap's free top makes it grow once, by the block and the padding
    // asked for here (growing it piece by piece costs a system call and a page fault per piece).
    // The padding goes back to the default for later growth.
    mallopt(M_TOP_PAD, int(kReserve - kBlock));
    void* volatile block = std::malloc(kBlock);
    std::free(block);
    mallopt(M_TOP_PAD, 128 << 10);
    const auto end = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t from = (start + kHuge - 1) & ~(kHuge - 1);
    if (end > from)
        madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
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
    ReserveHeapWithHugePages();
    // Runs beside the toolkit's start: the font configuration and the opening of a long DOCX file.
    const vel::TStartupReadAhead readAhead(argc, argv);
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
