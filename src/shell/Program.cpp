#include "shell/Program.h"

#include "document/doc/Doc.h"
#include "services/CommandIds.h"
#include "services/Engine.h"
#include "services/MessageBox.h"
#include "services/SilentAbort.h"
#include "services/events/ProgramEvents.h"
#include "services/files/BackupCopies.h"
#include "services/files/Restart.h"
#include "services/files/TempFiles.h"
#include "services/install/DesktopIntegration.h"
#include "services/instance/InstanceHandOver.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/ProcessEnvironment.h"
#include "services/startup/ProgramTrace.h"
#include "shell/EngineStart.h"
#include "shell/HelpManager.h"
#include "shell/PendingManagers.h"
#include "shell/dispatcher/LinkTargets.h"

namespace vel {

namespace {

// General FlagsDOff bit 14: several instances of the program may run side by side.
constexpr int32_t kDOffSeveralInstances = 1 << 14;
// LoadSave Flags bit 14: backup copies older than the chosen age are removed at exit.
constexpr int32_t kLsfRemoveOldBackups = 1 << 14;

std::string Created(std::string_view what, const IShellManager& manager)
{
    return "create " + std::string(what) + ": " + std::string(manager.ClassName());
}

} // namespace

TProgram::TProgram(IProgramShell& shell)
    : shell_(shell)
{
}

TProgram::~TProgram()
{
    FreeManagers();
}

int TProgram::Run()
{
    const bool anotherRuns = shell_.Instances().Register();
    Trace(anotherRuns ? "instance test: another instance runs" : "instance test: no other instance");
    StartEngine(Trace);
    ProcessState().anotherInstanceRuns = anotherRuns;
    shell_.ScaleInterface(UiScalePercent());
    Trace("interface scaled to " + std::to_string(UiScalePercent()) + "%");
    MessageBoxes().SetHost(this);
    try {
        StartUp();
        RunMainLoop();
        Trace("unregister global hot keys");
        if (THotKeyManager* hotKeys = GetHotKeyManager()) {
            const size_t registered = hotKeys->RegisteredIds().size();
            hotKeys->UnregisterGlobalHotKeys();
            Trace("global hot keys unregistered: " + std::to_string(registered));
        }
        SaveSettingsAtExit();
        FreeManagers();
    } catch (const ESilentAbort&) {
        Trace("start-up ended silently");
    } catch (const std::exception& error) {
        Trace(std::string("start-up failed: ") + error.what());
        if (!ProcessState().driveRemoved)
            shell_.ShowErrorBox(error.what());
    }
    FreeManagers();
    CleanUpAfterRun();
    MessageBoxes().SetHost(nullptr);
    StopEngine(Trace);
    shell_.Instances().Unregister();
    Trace("instance released");
    return 0;
}

void TProgram::StartUp()
{
    TProcessState& state = ProcessState();
    const TCommandLine& line = CmdLine();
    // There is no elevation on this system, so "-ui" never re-launches the program.
    if (!state.portableMode) {
        Trace("data-folder check");
        CheckDataFolder(
            line.Has(csUninstall), [this] { return CountInstances(shell_.Instances().Directory(), false); },
            shell_.DataFolderMoveDialog());
    }
    Trace("settings storage and early settings");
    LoadEarlySettings();
    if (THotKeyManager* hotKeys = GetHotKeyManager()) {
        hotKeys->LoadSettings(GetConfigMan().General());
        Trace("hot-key overrides: " + std::to_string(GetConfigMan().General().hotKeyOverridesEx.size())
            + " bytes");
    }
    Trace("language pack");
    LoadInterfaceLanguage();

    TShellManagers& managers = ShellManagers();
    managers.sound = shell_.CreateSoundManager();
    ProgramEvents().AddListener(managers.sound.get());
    Trace(Created("sound manager", *managers.sound));
    managers.clipboard = shell_.CreateClipboardManager();
    Trace(Created("clipboard manager", *managers.clipboard));
    managers.autocorrect = shell_.CreateAutocorrectManager();
    Trace(Created("AutoCorrect manager", *managers.autocorrect));
    managers.help = std::make_unique<THelpManager>();
    Trace(Created("help manager", *managers.help));

    if (!state.portableMode) {
        if (line.Has(csUninstall)) {
            // Packages of this system are removed by its package manager, not by the program.
            Trace("uninstall: left to the package manager");
            ShowInfoBox(
                "Velmoria is removed with the package manager of your system, like the other programs "
                "installed from packages. A portable copy is removed by deleting its folder.");
            throw ESilentAbort();
        }
        // Updates come as packages too: no set-up program is ever downloaded, so none is left over.
        Trace("post-update clean-up: nothing left by an update");
    } else if (line.Has(csUninstall)) {
        // A portable copy removes what it registered with the desktop; its folder is the user's.
        Trace("uninstall: the desktop registration of the portable copy");
        UninstallPortableDesktopIntegration();
        throw ESilentAbort();
    }
    if (const std::string& problem = InstanceFolderProblem(); !problem.empty()) {
        // Other starts cannot find this one: say so, rather than leave the user wondering why a
        // file opened from elsewhere shows up in another window.
        Trace("instance folder not shared: " + problem);
        ShowWarningBoxFmt("Velmoria could not make the private folder through which its windows find each "
                          "other (%s).\r\rThis window runs on its own: files opened from elsewhere "
                          "open in new Velmoria windows.",
            problem);
    }
    THandOverOptions handOver;
    handOver.anotherInstanceRuns = state.anotherInstanceRuns;
    handOver.severalInstancesAllowed = (GetConfigMan().General().flagsDOff & kDOffSeveralInstances) != 0;
    if (HandOverCommandLine(line, handOver, shell_.Instances().Directory())) {
        Trace("hand-over: the command line went to the running instance");
        throw ESilentAbort();
    }

    shell_.SetApplicationTitle(kProgramTitle);
    Trace("application title");
    PlayEventSound(peProgramStart);
    Trace("program start event");
    // The shared managers of the documents (fonts, colours, styles, tab tables, the service bitmap)
    // are made by the engine units of the utilities and graphics, so every tool has them too.
    Trace("shared managers ready");
    managers.toolbars = shell_.CreateToolbarManager();
    Trace(Created("toolbar manager", *managers.toolbars));
    mainWindow_ = shell_.CreateMainWindow();
    Trace(Created("main window", *mainWindow_));
    listening_ = shell_.Instances().Listen(*this);
    Trace(listening_ ? "answering other starts" : "cannot answer other starts");
    managers.findReplace = shell_.CreateFindReplaceWindow(*mainWindow_);
    Trace(Created("find and replace window", *managers.findReplace));
    managers.dispatcher = shell_.CreateDocDispatcher(*mainWindow_);
    Trace(Created("document dispatcher", *managers.dispatcher));
    if (TCommandManager* commands = GetCommandManager())
        commands->SetHost(&commandHost_);

    Trace("load settings");
    {
        // The screens are known now that the windows' toolkit runs; "-m" and "-r" force the main
        // window's state over the stored one.
        TSettingsContext& context = GetConfigMan().context;
        const TSettingsContext screens = TSettingsContext::FromSystem(context.userDataFolder);
        context.monitors = screens.monitors;
        context.screenWidth = screens.screenWidth;
        context.screenHeight = screens.screenHeight;
        context.forceMaximized = line.Has(csMaximized);
        context.forceNormal = line.Has(csRestored);
    }
    GetConfigMan().LoadAll();
    managers.toolbars->ApplyLayout();
    mainWindow_->SetCaption(kProgramTitle);

    if (!line.printerName.empty()) {
        Trace("main window minimised for printing");
        mainWindow_->ShowMinimized();
    } else {
        const bool safeCopies = !managers.dispatcher->FindSafeCopies().empty();
        if (safeCopies || managers.dispatcher->HasDocumentsToReopen() || line.mode != TStartMode::NoFiles) {
            Trace("main window shown early");
            mainWindow_->UpdateBarsNow();
            mainWindow_->Show();
        }
    }
    if (line.Has(csFullScreen)) {
        Trace("full screen");
        TSoundsSuspended quiet;
        TCommandManager* commands = GetCommandManager();
        if (commands && commands->IsCommandEnabled(cmFullScreen))
            commands->Execute(cmFullScreen);
        else
            Trace("command 7000 refused: " + (commands ? commands->GetReasonText() : "no command manager"));
    }
    Trace("open start-up documents");
    managers.dispatcher->OpenStartupDocuments(line);
    // The first-run greeting ends the start-up phase: timers and idle work may run from now on.
    state.startingUp = false;
    // The user's pause is counted from here, not from before the start: the background work that
    // waits for a pause (page layout, copies) leaves the first paint of the documents alone.
    if (TCommandManager* commands = GetCommandManager())
        commands->StampActivity();
    Trace("start-up phase ended");
    mainWindow_->StartUpFinished();
    if (!mainWindow_->IsMinimized()) {
        mainWindow_->UpdateBarsNow();
        mainWindow_->Show();
        Trace("main window shown");
    }
    mainWindow_->RequestUpdateBars();
    Trace("register global hot keys");
    if (THotKeyManager* hotKeys = GetHotKeyManager()) {
        hotKeys->RegisterGlobalHotKeys({ cmShowNextMisspelling });
        Trace("global hot keys registered: " + std::to_string(hotKeys->RegisteredIds().size()));
    }
}

void TProgram::RunMainLoop()
{
    Trace("main loop");
    shell_.RunMainLoop([this] { return Idle(); });
    ProcessState().terminate = true;
    MessageBoxes().SetQuitFlag(true);
    Trace("main loop ended");
}

bool TProgram::Idle()
{
    if (ProcessState().startingUp || ProcessState().terminate || inErrorHandler_)
        return false;
    // A start that only prints its documents (they were printed while it started) ends here.
    if (CmdLine().mode == TStartMode::PrintAndQuit && !printedAndQuitting_) {
        printedAndQuitting_ = true;
        Trace("printed: quit");
        RunCommand(cmExit);
        return false;
    }
    bool more = false;
    try {
        IDocDispatcher* dispatcher = ShellManagers().dispatcher.get();
        if (!handedOver_.empty() && dispatcher) {
            const THandedOverFile file = handedOver_.front();
            handedOver_.pop_front();
            Trace("open handed-over file " + file.path.string() + (file.print ? " to print" : ""));
            dispatcher->OpenHandedOverFile(file.path, file.print);
        }
        if (dispatcher)
            more = dispatcher->IdleWork();
        if (mainWindow_)
            more = mainWindow_->Idle() || more;
    } catch (const ESilentAbort&) {
        ResetGuardedWork();
    } catch (const std::exception& error) {
        // An error in idle work is shown, and the loop goes on.
        ResetGuardedWork();
        inErrorHandler_ = true;
        ShowErrorBox(error.what());
        inErrorHandler_ = false;
    }
    return more || !handedOver_.empty();
}

void TProgram::SaveSettingsAtExit()
{
    const TProcessState& state = ProcessState();
    if (state.driveRemoved || state.settingsSaved) {
        Trace("settings not saved");
        return;
    }
    Trace("save settings");
    if (ShellManagers().dispatcher && CmdLine().mode != TStartMode::PrintAndQuit)
        ShellManagers().dispatcher->RememberOpenDocuments();
    // The user's key bindings, complex keys and symbol keys live in the hot-key manager while the
    // program runs.
    if (const THotKeyManager* hotKeys = GetHotKeyManager())
        hotKeys->StoreSettings(GetConfigMan().General());
    GetConfigMan().SaveToFile(true);
}

void TProgram::FreeManagers()
{
    TShellManagers& managers = ShellManagers();
    if (TCommandManager* commands = GetCommandManager())
        commands->SetHost(nullptr);
    if (managers.dispatcher) {
        managers.dispatcher->CloseAllDocuments();
        managers.dispatcher.reset();
        Trace("free document dispatcher");
    }
    if (managers.clipboard) {
        managers.clipboard.reset();
        Trace("free clipboard manager");
    }
    // The find and replace window belongs to the main window and goes with it.
    if (managers.findReplace) {
        managers.findReplace.reset();
        Trace("free find and replace window");
    }
    if (listening_) {
        shell_.Instances().StopListening();
        listening_ = false;
    }
    if (mainWindow_) {
        mainWindow_.reset();
        Trace("free main window");
    }
    if (managers.toolbars) {
        managers.toolbars.reset();
        Trace("free toolbar manager");
    }
    if (managers.sound) {
        ProgramEvents().RemoveListener(managers.sound.get());
        managers.sound.reset();
        Trace("free sound manager");
    }
    managers.autocorrect.reset();
    managers.help.reset();
}

void TProgram::CleanUpAfterRun()
{
    const TProcessState& state = ProcessState();
    if (!state.driveQueryRemove && IsRestartScheduled()) {
        Trace(RunScheduledProgram() > 0 ? "restarted the program" : "scheduled program refused or failed");
    }
    if (state.driveRemoved)
        return;
    Trace("clean up temp files: " + std::to_string(CleanUpTempFiles()) + " folders removed");
    if (GetConfigMan().LoadSave().flags & kLsfRemoveOldBackups) {
        MakeBackupCopy({}, {}, bkTidyOnly);
        Trace("old backup copies purged");
    }
}

bool TProgram::IgnoresRequests() const
{
    return ProcessState().terminate || inErrorHandler_ || CmdLine().mode == TStartMode::PrintAndQuit;
}

bool TProgram::StartedWithDls() const
{
    return CmdLine().Has(csDontLoadSettings);
}

bool TProgram::IsMinimized() const
{
    return mainWindow_ && mainWindow_->IsMinimized();
}

void TProgram::Activate()
{
    if (mainWindow_)
        mainWindow_->Activate();
}

void TProgram::Minimize()
{
    if (mainWindow_)
        mainWindow_->Minimize();
}

void TProgram::AcceptHandedOverFile(const fs::path& path, bool print)
{
    Trace("handed over: " + path.string() + (print ? " to print" : ""));
    handedOver_.push_back({ path, print });
    shell_.WakeIdle();
}

void TProgram::BeforeBox(bool willAppear)
{
    // Spellcheck as you type pauses for the box once the spellchecker exists; the box comes to
    // the front with the program.
    if (willAppear && mainWindow_ && !ProcessState().terminate)
        mainWindow_->BringToFront();
}

void TProgram::AfterBox()
{
    if (mainWindow_)
        mainWindow_->RequestUpdateBars();
}

bool TProgram::ActivateOpenDocument(const fs::path& path)
{
    return TProgramLinkTargets().ActivateOpenDocument(path);
}

bool TProgram::OpenAsDocument(const fs::path& path)
{
    return TProgramLinkTargets().OpenAsDocument(path);
}

void TProgram::CopyText(const std::string& text)
{
    TProgramLinkTargets().CopyText(text);
}

} // namespace vel
