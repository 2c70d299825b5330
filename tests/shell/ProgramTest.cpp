/*
 * Runs the whole program from start-up to shutdown against a fake shell, without windows,
 * documents or a real second instance. TProgram asks TFakeShell for its managers, windows and
 * instance registry, and these fakes record calls or write lines to the program trace, which the
 * tests compare with the expected steps. Code that must run while the program is up goes into
 * whileRunning, which the fake main loop calls once before it returns and lets the shutdown begin.
 * The trace, process arguments, folders and message presenter are process-wide, so the fixture
 * sets them up and clears them around every test.
 */
#include "shell/Program.h"

#include "platform/Files.h"
#include "services/Engine.h"
#include "services/folders/AppFolders.h"
#include "services/startup/ProcessEnvironment.h"
#include "services/startup/ProgramTrace.h"
#include "shell/PendingManagers.h"
#include "shell/SoundManagerShell.h"
#include "support/EngineFixture.h"
#include "support/SoundFiles.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace vel {
namespace {

using TLog = std::vector<std::string>;

// Another instance as the fake registry offers it: it takes files and records what it is sent.
class TRunningPeer final : public IInstancePeer {
public:
    // Keeps a reference to the log, which must outlive the peer; the registry owns it and makes
    // new peers on each request.
    explicit TRunningPeer(TLog& log)
        : log_(log)
    {
    }
    // Logs the code and, when there is one, the path, as in "peer 1" or "peer 2 /tmp/a.rtf". Only
    // irWillTakeFiles is answered with 1; a sent file gets 0.
    std::optional<int32_t> Send(uint8_t code, std::string_view path) override
    {
        log_.push_back("peer " + std::to_string(code) + (path.empty() ? "" : " " + std::string(path)));
        return code == irWillTakeFiles ? 1 : 0;
    }

private:
    TLog& log_;
};

// Plays both the registry and its directory of instances. Setting anotherRuns before Run turns the
// start into a second one; locks are granted and waits return at once, so a hand-over takes no
// time.
class TFakeRegistry final : public IInstanceRegistry, public IInstanceDirectory {
public:
    // True means that another instance was there first, not that registering succeeded.
    bool Register() override { return anotherRuns; }
    bool Listen(IInstanceHost& listener) override
    {
        // Kept so that a test can send requests to the program as another instance would; it is
        // null before Listen and after StopListening.
        host = &listener;
        return true;
    }
    void StopListening() override { host = nullptr; }
    void Unregister() override { }
    IInstanceDirectory& Directory() override { return *this; }
    std::vector<std::unique_ptr<IInstancePeer>> OtherInstances() override
    {
        std::vector<std::unique_ptr<IInstancePeer>> peers;
        if (anotherRuns)
            peers.push_back(std::make_unique<TRunningPeer>(peerLog));
        return peers;
    }
    bool LockHandOver(uint64_t) override { return true; }
    void UnlockHandOver() override { }
    void Sleep(uint64_t) override { }

    bool anotherRuns = false;
    IInstanceHost* host = nullptr;
    TLog peerLog;
};

// The toolbars of a program without windows: the layout is applied to nothing and traced.
class TFakeToolbarManager final : public IToolbarManager {
public:
    std::string_view ClassName() const override { return "TFakeToolbarManager"; }
    // The trace line shows at which point of the start-up the layout is applied, after the
    // settings are loaded.
    void ApplyLayout() override { Trace("toolbar layout applied: " + std::string(ClassName())); }
};

// A window that keeps its state in plain fields. ShowMinimized and Minimize set the same flag,
// which IsMinimized reports back to the program.
class TFakeMainWindow final : public IMainWindow {
public:
    std::string_view ClassName() const override { return "TFakeMainWindow"; }
    void SetCaption(std::string_view text) override { caption = text; }
    void Show() override { shown = true; }
    void ShowMinimized() override { minimized = true; }
    bool IsMinimized() const override { return minimized; }
    void Activate() override { ++activations; }
    void BringToFront() override { }
    void Minimize() override { minimized = true; }
    void UpdateBarsNow() override { }
    void RequestUpdateBars() override { }
    std::string caption;
    bool shown = false;
    bool minimized = false;
    int activations = 0;
};

// A dispatcher that opens nothing: it records each file it was asked to open or print, so that the
// order of the start-up and the hand-over can be checked without documents.
class TRecordingDispatcher final : public IDocDispatcher {
public:
    // One file with what was asked for it. The defaulted comparison lets the tests compare whole
    // lists of requests.
    struct TRequest {
        std::string how; // "open" or "print"
        fs::path path;
        bool operator==(const TRequest&) const = default;
    };

    std::string_view ClassName() const override { return "TRecordingDispatcher"; }
    std::vector<fs::path> FindSafeCopies() override
    {
        Trace("Safe Copies not looked for: " + std::string(ClassName()));
        return {};
    }
    bool HasDocumentsToReopen() override { return false; }
    // Takes the files in command-line order; one mode, PrintAndQuit, turns all of them into print
    // requests.
    void OpenStartupDocuments(const TCommandLine& line) override
    {
        for (const fs::path& file : line.files)
            Request(file, line.mode == TStartMode::PrintAndQuit ? "print" : "open");
    }
    void OpenHandedOverFile(const fs::path& path, bool print) override
    {
        Request(path, print ? "print" : "open");
    }
    // Reports that no document is open yet for the path, so a handed-over file goes on to be
    // opened.
    bool ActivateOpenDocument(const fs::path&) override { return false; }
    // Agrees to close, so nothing holds up the end of the program.
    bool CloseAllDocuments() override { return true; }

    std::vector<TRequest> requests;

private:
    // Both ways in, start-up files and handed-over files, end here. The request is recorded for
    // the tests, and the trace line places it among the other steps.
    void Request(const fs::path& path, std::string_view how)
    {
        requests.push_back({ std::string(how), path });
        Trace("cannot " + std::string(how) + " " + path.string() + ": " + std::string(ClassName()));
    }
};

class TNoMoveDialog final : public IDataFolderMoveDialog {
public:
    // An empty answer stands for no move, so the data-folder check passes without a user.
    std::optional<TDataFolderMove> Ask(const fs::path&, const fs::path&) override { return std::nullopt; }
};

// Hands the program its fakes and keeps what the tests look at afterwards. The program owns the
// objects made here; mainWindow and dispatcher merely point at them, so they may be followed while
// the program runs, and after Run just compared with null to see whether the object was ever made.
class TFakeShell final : public IProgramShell {
public:
    IInstanceRegistry& Instances() override { return registry; }
    IDataFolderMoveDialog& DataFolderMoveDialog() override { return noMove; }
    void SetApplicationTitle(std::string_view text) override { title = text; }
    void ScaleInterface(int percent) override { scale = percent; }
    std::unique_ptr<ISoundManager> CreateSoundManager() override
    {
        // The real shell sound manager over a fake sink: sounds are logged, not played, and the
        // shared log outlives the manager.
        return std::make_unique<TShellSoundManager>(std::make_unique<test::TFakeAudioSink>(sounds));
    }
    std::unique_ptr<IClipboardManager> CreateClipboardManager() override
    {
        return std::make_unique<TPendingClipboardManager>();
    }
    std::unique_ptr<IAutocorrectManager> CreateAutocorrectManager() override
    {
        return std::make_unique<TPendingAutocorrectManager>();
    }
    std::unique_ptr<IToolbarManager> CreateToolbarManager() override
    {
        return std::make_unique<TFakeToolbarManager>();
    }
    std::unique_ptr<IMainWindow> CreateMainWindow() override
    {
        auto window = std::make_unique<TFakeMainWindow>();
        // The pointer has to be taken before the window is returned, because ownership then passes
        // to the program.
        mainWindow = window.get();
        return window;
    }
    std::unique_ptr<IFindReplaceWindow> CreateFindReplaceWindow(IMainWindow&) override
    {
        return std::make_unique<TPendingFindReplaceWindow>();
    }
    std::unique_ptr<IDocDispatcher> CreateDocDispatcher(IMainWindow&) override
    {
        auto dispatcher = std::make_unique<TRecordingDispatcher>();
        this->dispatcher = dispatcher.get();
        return dispatcher;
    }
    void RunMainLoop(const std::function<bool()>& idle) override
    {
        // Without a callback the loop ends at once and the program goes straight to its shutdown.
        // The callback gets the idle handler, whose result tells whether more work is waiting.
        if (whileRunning)
            whileRunning(idle);
    }
    void WakeIdle() override { ++wakes; }
    void ShowErrorBox(std::string_view text) override { errors.emplace_back(text); }

    TFakeRegistry registry;
    std::shared_ptr<test::TSinkLog> sounds = std::make_shared<test::TSinkLog>();
    TNoMoveDialog noMove;
    std::string title;
    int scale = 0;
    TFakeMainWindow* mainWindow = nullptr;
    TRecordingDispatcher* dispatcher = nullptr;
    std::function<void(const std::function<bool()>&)> whileRunning;
    int wakes = 0;
    std::vector<std::string> errors;
};

// Runs the program as main() does, with its own folders inside the test's temporary folder.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to happen before Run, as the program works out its folders and settings file during
        // start-up. With XDG_CONFIG_HOME set, the settings land in config/velmoria/Velmoria.ini
        // under the temporary folder.
        SetPrivateTempFolderForTesting(temp.Path() / "private");
        MessageBoxes().SetPresenter(&messages);
        ::setenv("XDG_CONFIG_HOME", (temp.Path() / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (temp.Path() / "data").c_str(), 1);
        // The trace is shared by the whole process, and lines of an earlier test would break the
        // comparison of steps.
        ProgramTrace().Clear();
    }
    void TearDown() override
    {
        SetProcessArguments(std::nullopt);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_DATA_HOME");
        SetFolderSetup(DefaultFolderSetup());
        // The presenter points at a member of this fixture, so it must be withdrawn before the
        // fixture is destroyed.
        MessageBoxes().SetPresenter(nullptr);
        MessageBoxes().ForgetAllAnswers();
        SetPrivateTempFolderForTesting({});
    }
    // Builds the command line, runs one complete start and shutdown, and returns the exit code.
    int Run(std::vector<std::string> args)
    {
        // The first argument is the program's own name, as in main(), so tests pass just the
        // switches and files.
        args.insert(args.begin(), "velmoria");
        SetProcessArguments(args);
        TProgram program(shell);
        const int code = program.Run();
        // Checked while the program object still exists: Run itself has to bring the engine down,
        // whichever way the start ended. An ASSERT would not compile here, because the function
        // returns a value.
        EXPECT_FALSE(EngineIsUp());
        return code;
    }
    // The trace without the lines of the engine's set-up and finalisation lists.
    static TLog ShellSteps()
    {
        TLog steps;
        for (const std::string& line : ProgramTrace().Lines()) {
            // Filtering by these prefixes keeps the expected steps independent of how many engine
            // parts there are.
            if (!line.starts_with("set up ") && !line.starts_with("finalise "))
                steps.push_back(line);
        }
        return steps;
    }

    test::TTempDir temp;
    test::TFakeMessageBox messages;
    TFakeShell shell;
};

TEST_F(ProgramTest, AFirstStartRunsEveryStepInOrder)
{
    // The file is not created; the recording dispatcher needs nothing but its path.
    const fs::path file = temp.Path() / "Letter.rtf";
    EXPECT_EQ(Run({ file.string() }), 0);
    // The order carries dependencies. The find and replace window and the dispatcher are created
    // with a reference to the main window, so they come after it and are freed before it. Settings
    // are saved while all of these still exist, and the instance is released last. A new start-up
    // or shutdown step needs its line here.
    const TLog expected
        = { "instance test: no other instance", "interface scaled to 100%", "data-folder check",
              "settings storage and early settings", "hot-key overrides: 0 bytes", "language pack",
              "create sound manager: TSoundManager", "create clipboard manager: TPendingClipboardManager",
              "create AutoCorrect manager: TPendingAutocorrectManager", "create help manager: THelpManager",
              "post-update clean-up: nothing left by an update", "application title", "program start event",
              "shared managers ready", "create toolbar manager: TFakeToolbarManager",
              "create main window: TFakeMainWindow", "answering other starts",
              "create find and replace window: TPendingFindReplaceWindow",
              "create document dispatcher: TRecordingDispatcher", "load settings",
              "toolbar layout applied: TFakeToolbarManager",
              "Safe Copies not looked for: TRecordingDispatcher", "main window shown early",
              "open start-up documents", "cannot open " + file.string() + ": TRecordingDispatcher",
              "start-up phase ended", "main window shown", "register global hot keys",
              "global hot keys registered: 0", "main loop", "main loop ended", "unregister global hot keys",
              "global hot keys unregistered: 0", "save settings", "free document dispatcher",
              "free clipboard manager", "free find and replace window", "free main window",
              "free toolbar manager", "free sound manager", "clean up temp files: 0 folders removed",
              "old backup copies purged", "free managers and caches", "instance released" };
    const TLog steps = ShellSteps();
    EXPECT_EQ(steps, expected);
    // The engine's lists run between the instance test and the first step of the program.
    const TLog all = ProgramTrace().Lines();
    // Guards the two index expressions below, which read the second line and the last but one.
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[1], "set up 1 process environment");
    EXPECT_EQ(all[all.size() - 2], "finalise process environment");
    EXPECT_EQ(shell.title, "Velmoria Word Processor");
    // The fake starts at 0, so 100 shows that the scale was really passed on.
    EXPECT_EQ(shell.scale, 100);
    EXPECT_TRUE(fs::exists(temp.Path() / "config" / "velmoria" / "Velmoria.ini")) << "settings saved at exit";
}

TEST_F(ProgramTest, ASecondStartHandsItsFilesOverAndEndsWithoutAWindow)
{
    shell.registry.anotherRuns = true;
    EXPECT_EQ(Run({ (temp.Path() / "a.rtf").string(), (temp.Path() / "b.rtf").string() }), 0);
    // Null means that no main window was ever asked for.
    EXPECT_EQ(shell.mainWindow, nullptr);
    const TLog steps = ShellSteps();
    // Even the second start begins with the instance test and ends by releasing the instance; the
    // steps between are cut short.
    EXPECT_EQ(steps.front(), "instance test: another instance runs");
    EXPECT_NE(
        std::find(steps.begin(), steps.end(), "hand-over: the command line went to the running instance"),
        steps.end());
    EXPECT_EQ(std::find(steps.begin(), steps.end(), "save settings"), steps.end()) << "no settings are saved";
    EXPECT_EQ(steps.back(), "instance released");
    // The peer is asked twice whether it takes files (1), then gets one request without a path (0)
    // and one request for each file (2) in command-line order. Its answer of 0 to a.rtf does not
    // stop b.rtf from being sent.
    EXPECT_EQ(shell.registry.peerLog,
        (TLog { "peer 1", "peer 1", "peer 0", "peer 2 " + (temp.Path() / "a.rtf").string(),
            "peer 2 " + (temp.Path() / "b.rtf").string() }));
    EXPECT_FALSE(fs::exists(temp.Path() / "config" / "velmoria" / "Velmoria.ini"));
}

TEST_F(ProgramTest, HandedOverFilesOpenOnePerIdleCall)
{
    std::vector<bool> moreWork;
    // Run calls this from the fake main loop, with start-up finished and the dispatcher alive.
    shell.whileRunning = [&](const std::function<bool()>& idle) {
        // Inside the lambda a failed ASSERT leaves just the lambda; the program still shuts down
        // normally.
        ASSERT_NE(shell.registry.host, nullptr);
        IInstanceHost& host = *shell.registry.host;
        EXPECT_EQ(AnswerInstanceRequest(irWillTakeFiles, "", host), 1);
        EXPECT_EQ(AnswerInstanceRequest(irActivate, "", host), 0);
        // An answer of 1 means the file was accepted and queued, not that it is open.
        EXPECT_EQ(AnswerInstanceRequest(irOpenFile, "/home/ada/one.rtf", host), 1);
        EXPECT_EQ(AnswerInstanceRequest(irOpenAndPrintFile, "/home/ada/two.rtf", host), 1);
        EXPECT_EQ(shell.dispatcher->requests.size(), 0u) << "opened in idle time, not while the sender waits";
        moreWork.push_back(idle());
        EXPECT_EQ(shell.dispatcher->requests,
            (std::vector<TRecordingDispatcher::TRequest> { { "open", "/home/ada/one.rtf" } }));
        moreWork.push_back(idle());
        moreWork.push_back(idle());
    };
    Run({});
    // The first call opens one.rtf and reports that two.rtf waits, the second empties the queue,
    // and the third finds nothing to do.
    EXPECT_EQ(moreWork, (std::vector<bool> { true, false, false }));
    // The other two requests, irWillTakeFiles and irActivate, queue nothing and so do not count.
    EXPECT_EQ(shell.wakes, 2) << "each handed-over file wakes the idle handler";
}

TEST_F(ProgramTest, APrintAndQuitStartTakesNoFilesFromOthers)
{
    // Shows that the lambda ran; otherwise its checks would be skipped and the test would pass
    // without testing anything.
    bool asked = false;
    shell.whileRunning = [&](const std::function<bool()>&) {
        asked = true;
        // The same two requests are answered with 1 in a normal start; here the program refuses
        // them because it is about to quit.
        EXPECT_EQ(AnswerInstanceRequest(irWillTakeFiles, "", *shell.registry.host), 0);
        EXPECT_EQ(AnswerInstanceRequest(irOpenFile, "/home/ada/x.rtf", *shell.registry.host), 0);
        // The file from the command line was already passed on for printing during start-up,
        // before the main loop.
        EXPECT_EQ(shell.dispatcher->requests,
            (std::vector<TRecordingDispatcher::TRequest> { { "print", temp.Path() / "a.rtf" } }));
    };
    Run({ "-p", (temp.Path() / "a.rtf").string() });
    EXPECT_TRUE(asked);
}

TEST_F(ProgramTest, SettingsSwitchesAndAStartWithoutFiles)
{
    // Neither switch names a file, so the start-up has no documents to open.
    Run({ "-dss", "-fs" });
    const TLog steps = ShellSteps();
    EXPECT_NE(std::find(steps.begin(), steps.end(), "full screen"), steps.end());
    // The sound of the full-screen command is suspended; the command is not built yet and says so.
    EXPECT_NE(std::find(steps.begin(), steps.end(),
                  "command 7000 refused: this command is not available in this version of Velmoria yet"),
        steps.end());
    EXPECT_EQ(std::find(steps.begin(), steps.end(), "main window shown early"), steps.end())
        << "nothing to open: the window is shown once the start-up is done";
    EXPECT_FALSE(fs::exists(temp.Path() / "config" / "velmoria" / "Velmoria.ini")) << "-dss saves nothing";
}

TEST_F(ProgramTest, UninstallIsLeftToThePackageManager)
{
    // The answer the fake message box gives, so the message does not wait for a user.
    messages.defaultAnswer = { mrOk, false };
    Run({ "-ui" });
    // The start ends after the message, before a main window is created.
    EXPECT_EQ(shell.mainWindow, nullptr);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("package manager"), std::string::npos);
    const TLog steps = ShellSteps();
    // The trace must show this early end as a step of its own.
    EXPECT_NE(std::find(steps.begin(), steps.end(), "start-up ended silently"), steps.end());
}

} // namespace
} // namespace vel
