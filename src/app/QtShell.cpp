#include "app/QtShell.h"
#include "document/interfaces/ImportServices.h"
#include "ui/commands/menus/FavoritesForms.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/document/paint/SpotlightForms.h"
#include "ui/editing/language/ChooseLanguageForm.h"
#include "ui/proofing/ProofingCommandUi.h"
#include "ui/proofing/SpellcheckForm.h"
#include "ui/services/MessageDlgForm.h"
#include "ui/services/install/InstallToForm.h"

#include "commands/manager/CommandManager.h"
#include "document/interfaces/ServiceRelays.h"
#include "document/paint/view/PaintState.h"
#include "document/paint/view/ViewPainter.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/units/ScreenUnits.h"
#include "shell/PendingManagers.h"
#include "shell/SoundManagerShell.h"
#include "shell/dispatcher/ClipBankWindow.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "shell/dispatcher/HelpCommands.h"
#include "shell/dispatcher/LinkTargets.h"
#include "shell/dispatcher/RecentFiles.h"
#include "shell/dispatcher/ViewCommands.h"
#include "ui/commands/CommandUi.h"
#include "ui/document/styles/SidePanels.h"
#include "ui/document/styles/StyleForms.h"
#include "ui/editing/fields/FieldForms.h"
#include "ui/editing/formatting/FormatDialogsUi.h"
#include "ui/editing/insert/InsertFileUi.h"
#include "ui/editing/insert/SymbolForm.h"
#include "ui/editing/language/DefaultLanguageForm.h"
#include "ui/editing/lists/ListForm.h"
#include "ui/editing/notes/NoteForms.h"
#include "ui/editing/references/ReferenceForms.h"
#include "ui/editing/sections/SectionForms.h"
#include "ui/editing/shapes/HorizontalLineForm.h"
#include "ui/editing/shapes/PictureForm.h"
#include "ui/editing/tables/TableDialogsUi.h"
#include "ui/find/FindReplaceForm.h"
#include "ui/formats/export/html/SaveAsWebForm.h"
#include "ui/proofing/AutocorrectForms.h"
#include "ui/services/clipboard/QtClipboard.h"
#include "ui/services/settings/BackupFilesForm.h"
#include "ui/services/settings/OptionsForm.h"
#include "ui/services/settings/PersonalizeForm.h"
#include "ui/services/settings/SettingsDialogsUi.h"
#include "ui/services/settings/SmallSettingsForms.h"
#include "ui/services/sound/QtAudioSink.h"
#include "ui/services/sound/SoundSettingsForm.h"
#include "ui/shell/dispatcher/DocCommandWindow.h"
#include "ui/shell/dispatcher/ViewWindowsUi.h"
#include "ui/shell/dispatcher/ZoomForm.h"
#include "ui/shell/docwindow/DocForm.h"
#include "ui/shell/mainwin/MainForm.h"
#include "ui/widgets/BrowseStrListForm.h"
#include "ui/widgets/ColorModeRepaint.h"

#include "services/startup/ProgramTrace.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace vel {

namespace {

// The write end of the pipe through which a signal reaches the loop (a signal handler may only
// write to a file descriptor).
int gSignalPipe[2] = { -1, -1 };

void OnTerminationSignal(int)
{
    const char byte = 1;
    const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
    (void)written; // nothing can be done about a full pipe inside a signal handler
}

// The ordered end a termination signal asks for. A dialog up runs a loop of its own, which the
// program's end cannot leave: each one is cancelled first (without the question some ask before
// they cancel), and the windows close once its loop has returned to the code that opened it.
void EndAfterDialogs(int attempts)
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && attempts > 0) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
        QTimer::singleShot(0, qApp, [attempts] { EndAfterDialogs(attempts - 1); });
        return;
    }
    QApplication::closeAllWindows();
    QApplication::quit();
}

// While the main loop runs, windows, dialogs and documents live on the stack of that loop.
std::atomic<bool> gMainLoopRunning { false };
QtMessageHandler gPreviousMessageHandler = nullptr;

// When the display connection breaks (the X server died, the session went), the platform plugin
// ends the process with exit() from inside the event loop, from any nested dialog. The program's
// static teardown would then free documents that the stack still uses. Instead the work is kept:
// every modified document writes its Safe Copy, which the next start offers, and the process ends
// at once.
[[noreturn]] void EndWithoutDisplay()
{
    static std::atomic<bool> ending { false };
    if (!ending.exchange(true)) {
        // Nobody can answer a question any more.
        MessageBoxes().SetPresenter(nullptr);
        if (TDocDispatcher* dispatcher = GetDocDispatcher())
            dispatcher->WriteSafeCopiesNow();
        Trace("display lost: the program ends");
        std::fputs("velmoria: the display is gone; changed documents are kept as Safe Copies for the next "
                   "start\n",
            stderr);
    }
    std::_Exit(1);
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (gPreviousMessageHandler)
        gPreviousMessageHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
    if (gMainLoopRunning && type == QtWarningMsg
        && text.startsWith(QLatin1String("The X11 connection broke")))
        EndWithoutDisplay();
}

// Whatever else calls exit() while the loop runs must not run the static teardown under it either.
void OnExitWhileLoopRuns()
{
    if (gMainLoopRunning)
        EndWithoutDisplay();
}

} // namespace

TQtShell::TQtShell()
{
    // The interface lengths were drawn for a 13-pixel font; they follow the font in use.
    SetUiFontHeight(QFontMetrics(QApplication::font()).height());
    // The settings ask the desktop about its screens and colours from now on.
    SystemInfoRelay().Attach(systemInfo_);
    // A request to end (the session ending, a plain kill) that comes while the program starts waits
    // for the loop and ends it in order, as it would later; it does not end the start midway.
    WatchTerminationSignals();
}

TQtShell::~TQtShell()
{
    SystemInfoRelay().Detach(systemInfo_);
    if (windowFactory_)
        WindowFactoryRelay().Detach(*windowFactory_);
}

void TQtShell::ScaleInterface(int percent)
{
    if (percent == 100)
        return;
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * percent / 100.0);
    QApplication::setFont(font);
    SetUiFontHeight(QFontMetrics(font).height());
}

void TQtShell::SetApplicationTitle(std::string_view title)
{
    // The title names the program in the main window's caption, which the main window composes
    // itself ("<title> - [<document>]"), and in the boxes shown after the windows are gone. It is
    // not made Qt's display name: the X11 platform appends that to every window title that does not
    // end with it, so the main window would name the program twice and each dialog would carry it.
    SetFallbackBoxTitle(QString::fromUtf8(title.data(), qsizetype(title.size())));
}

std::unique_ptr<ISoundManager> TQtShell::CreateSoundManager()
{
    return std::make_unique<TShellSoundManager>(std::make_unique<TQtAudioSink>());
}

std::unique_ptr<IClipboardManager> TQtShell::CreateClipboardManager()
{
    return std::make_unique<TQtClipboardManager>();
}

std::unique_ptr<IAutocorrectManager> TQtShell::CreateAutocorrectManager()
{
    return std::make_unique<TPendingAutocorrectManager>();
}

std::unique_ptr<IToolbarManager> TQtShell::CreateToolbarManager()
{
    startOrder_ = TStartOrder::Toolbars;
    return std::make_unique<TToolbarManager>();
}

std::unique_ptr<IMainWindow> TQtShell::CreateMainWindow()
{
    auto form = std::make_unique<TMainForm2>();
    // Documents to be shown get their windows here; a repaint of a document's view asks its window
    // to paint (the window's paint handler runs the view painter).
    windowFactory_ = std::make_unique<TDocWindowFactory>(*form);
    WindowFactoryRelay().Attach(*windowFactory_);
    InstallCommandUi(*form);
    InstallInsertFileCommands(*form);
    InstallFavoritesCommands(*form);
    InstallReferenceCommandUi(*form);
    InstallFieldCommandUi(*form);
    InstallAutocorrectCommandUi(*form);
    InstallStyleCommandUi(*form);
    InstallViewCommandUi(*form);
    InstallListCommandUi(*form);
    InstallSidePanels(*form);
    InstallSymbolCommandUi(*form);
    InstallDefaultLanguageCommand(*form);
    InstallFormatCommandUi(*form);
    InstallTableCommandUi(*form);
    InstallSectionCommandUi(*form);
    InstallSpellingUi(*form);
    InstallProofingCommandUi(*form);
    InstallSettingsCommandUi(*form);
    InstallPictureCommandUi(*form);
    InstallHorizontalLineCommandUi(*form);
    InstallNoteCommandUi(*form);
    InstallSpotlightCommands(*form);
    InstallColorModeRepaint();
    return form;
}

std::unique_ptr<IFindReplaceWindow> TQtShell::CreateFindReplaceWindow(IMainWindow& mainWindow)
{
    auto& form = dynamic_cast<TMainForm2&>(mainWindow);
    std::unique_ptr<TFindReplaceWindow> window = vel::CreateFindReplaceWindow(form);
    if (startOrder_ == TStartOrder::Toolbars)
        startOrder_ = TStartOrder::FindWindow;
    // The window is ready before the user asks for it, without holding up the first picture.
    form.AfterFirstPaint([window = QPointer<TFindReplaceWindow>(window.get())] {
        if (window)
            window->MakeForm();
    });
    return window;
}

std::unique_ptr<IDocDispatcher> TQtShell::CreateDocDispatcher(IMainWindow& mainWindow)
{
    auto& form = dynamic_cast<TMainForm2&>(mainWindow);
    auto dispatcher = std::make_unique<TDocDispatcher>(form, RecentFiles());
    docCommandWindow_ = std::make_unique<TQtDocCommandWindow>(form);
    // Close (Ctrl+W) closes the target document's window as its close button does: a modified
    // document is asked about first.
    if (TCommandManager* commands = GetCommandManager()) {
        const TRegistrarScope scope(*commands, TRegistrar::DocWindows);
        commands->RegisterHandler(cmCloseActiveDocument, [commands](int) {
            if (TDoc* doc = commands->GetTargetDoc())
                if (TDocForm* form = DocFormOf(*doc))
                    form->close();
        });
        // The clip bank's window: shown and made active, or, when it is shown, closed as its close
        // button does (which only hides it).
        commands->RegisterHandler(cmClipBank, [](int) {
            TDocDispatcher* dispatcher = GetDocDispatcher();
            if (!dispatcher)
                return;
            if (TDoc* bank = ShownClipBank()) {
                if (TDocForm* form = DocFormOf(*bank))
                    form->close();
                else
                    dispatcher->CloseDoc(bank, true);
            } else
                dispatcher->OpenDoc({}, dfDetect, odClipBank);
        });
        RegisterDocCommands(*commands, *docCommandWindow_);
        RegisterViewCommands(*commands);
        RegisterLinkCommands(*commands);
        RegisterWindowCommands(*commands, *docCommandWindow_);
        RegisterHelpCommands(*commands, *docCommandWindow_);
        // The last of the program's registrations: a command run by another registrar than its row
        // names, or a row whose registrar left it without a handler, stops the start here (the
        // exception names every such command) rather than leaving a command dead or run by the
        // wrong code.
        if (startOrder_ == TStartOrder::FindWindow) {
            startOrder_ = TStartOrder::None;
            commands->CheckHandlersAgainstTable();
            Trace("command handlers match the command table");
        }
    }
    return dispatcher;
}

void TQtShell::WatchTerminationSignals()
{
    if (gSignalPipe[0] >= 0 || ::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [] {
        char byte = 0;
        while (::read(gSignalPipe[0], &byte, 1) > 0) { }
        Trace("termination requested");
        // A window that keeps opening dialogs still ends after this many.
        constexpr int kDialogsClosedAtMost = 50;
        EndAfterDialogs(kDialogsClosedAtMost);
    });
    struct sigaction action { };
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

void TQtShell::RunMainLoop(const std::function<bool()>& idle)
{
    WatchTerminationSignals();
    static const bool exitWatched = [] {
        gPreviousMessageHandler = qInstallMessageHandler(OnQtMessage);
        return std::atexit(OnExitWhileLoopRuns) == 0;
    }();
    (void)exitWatched;
    idle_ = idle;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    const auto connection
        = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TQtShell::OnAboutToBlock);
    gMainLoopRunning = true;
    QApplication::exec();
    gMainLoopRunning = false;
    disconnect(connection);
    idle_ = nullptr;
}

void TQtShell::OnAboutToBlock()
{
    // Nested loops (a modal box opened by idle work) come here too: the handler never runs twice.
    if (!idle_ || inIdle_)
        return;
    inIdle_ = true;
    const bool more = idle_();
    inIdle_ = false;
    if (more)
        WakeIdle();
}

void TQtShell::WakeIdle()
{
    // Any event ends the wait; the loop comes back to the idle handler before it waits again.
    QTimer::singleShot(0, this, [] {});
}

void TQtShell::ShowErrorBox(std::string_view text)
{
    QMessageBox::critical(
        nullptr, QStringLiteral("Error"), QString::fromUtf8(text.data(), qsizetype(text.size())));
}

} // namespace vel
