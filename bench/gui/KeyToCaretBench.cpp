// Key-to-caret at page 1,000 in the program's main window (offscreen), as a user meets it while the
// background spell check runs. The generated 1,000-page prose (1 % typos) is opened through the
// program's open road; the main window's own timers run the check in their slices, and the loop runs
// the program's idle pass as its main loop does. Keys are queued
// from another thread at random moments, as the window system's reader queues them, so they land
// as often in the middle of a slice as between slices. A key counts from the moment it is queued
// to the end of the view's first paint after it was handled: the typed character and the caret on
// screen. The keys type at the end of the document: prose (argument 0), as a user does, words drawn
// as the document's were (1 % of them misspelt), each ended by a space, so that a key may end a
// word and have it checked; or one word growing by an "x" a key (argument 1), the case where the
// word being typed is longest.
//
// Checking as you type off and on alternate in blocks of keys, so both see the same load on a
// shared machine. The check is kept under way: whenever it ends, its results are thrown away and
// it starts over. Counters (medians; *_cpu_us is the main thread's processor time over the same
// span, the figure for a loaded machine):
//   off_key_us / on_key_us and off_cpu_us / on_cpu_us, ratio and cpu_ratio (on over off, target
//   1.2 at most); busy_on_share: share of the keys with checking on that found the main thread at
//   work (in a slice, as a rule), busy_on_key_us / busy_on_cpu_us their medians; probes and gave_way:
//   how often slices asked whether input waits and how often they gave way.
//
// BM_KeyToCaretPage1VsPage1000 types the same prose in blocks of keys at the end of the first line
// (page 1) and at the end of the document (page 1,000) in turn, checking as you type on as a user
// leaves it: first_key_us / last_key_us and their processor times, ratio and cpu_ratio (page 1,000
// over page 1, target 1.2 at most). Run with --benchmark_repetitions=10 for min, median and max.
#include "DictionaryText.h"
#include "app/QtShell.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "editing/spelling/DocSpellcheck.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/Engine.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"
#include "services/folders/AppFolders.h"
#include "services/startup/ProcessEnvironment.h"
#include "shell/EngineStart.h"
#include "shell/ShellCommandHost.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "ui/shell/docwindow/DocForm.h"
#include "ui/shell/mainwin/MainForm.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <pthread.h>
#include <random>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace vel;
using TClock = std::chrono::steady_clock;

double CpuUs(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) * 1e-3;
}

// Any box the program would show is answered OK and counted: the run is then not what a user meets.
class TCountingBoxes final : public IMessageBoxPresenter {
public:
    TMessageBoxAnswer Present(const TMessageBoxRequest&) override
    {
        ++shown;
        return { mrOk, false };
    }
    int shown = 0;
};

// A key queued by the sender thread and not yet received by the view.
std::atomic<bool> gKeyQueued { false };

// Notes when a key reaches the view (as a key or, for a key bound to a command, as the override
// asked first) and times the view's first paint after it (the paint is run
// from here so that its end is seen).
class TKeyWatch final : public QObject {
public:
    explicit TKeyWatch(clockid_t mainCpu)
        : mainCpu_(mainCpu)
    {
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // A key bound to a command reaches the view as a shortcut override first.
        if ((e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) && armed) {
            gKeyQueued = false;
            keyStartCpu = CpuUs(mainCpu_);
            awaitingPaint = true;
            armed = false;
        } else if (e->type() == QEvent::Paint && awaitingPaint && !inPaint_) {
            inPaint_ = true;
            o->event(e);
            inPaint_ = false;
            paintEnd = TClock::now();
            paintEndCpu = CpuUs(mainCpu_);
            awaitingPaint = false;
            done = true;
            if (loop)
                loop->quit();
            return true;
        }
        return false;
    }
    bool armed = false;
    bool awaitingPaint = false;
    bool done = false;
    QEventLoop* loop = nullptr;
    double keyStartCpu = 0;
    TClock::time_point paintEnd;
    double paintEndCpu = 0;

private:
    clockid_t mainCpu_;
    bool inPaint_ = false;
};

// The window's own probe, asked through this one so that the benchmark can count what it answered.
// The keys are queued in the program, not typed on a display, so the window's probe (which asks the
// display) cannot see them: a key queued and not yet received by the view stands for what the
// display reports while a typed key waits (gKeyQueued).
TSpellingYieldProbe gWindowProbe = nullptr;
int gProbes = 0;
int gYields = 0;
bool CountingProbe()
{
    ++gProbes;
    const bool waiting = (gWindowProbe && gWindowProbe()) || gKeyQueued.load();
    gYields += waiting;
    return waiting;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void KeyToCaret(benchmark::State& state, bool pages)
{
    if (!EngineIsUp())
        StartEngine();
    const std::filesystem::path home
        = std::filesystem::temp_directory_path() / ("velbench-key-" + std::to_string(getpid()));
    TFolderSetup setup;
    setup.configHome = home / "config";
    setup.dataHome = home / "data";
    SetFolderSetup(setup);
    TCountingBoxes boxes;
    MessageBoxes().SetPresenter(&boxes);
    const std::filesystem::path file = bench::DictionaryProseRtf(1000);
    {
        TQtShell shell;
        std::unique_ptr<IMainWindow> window = shell.CreateMainWindow();
        auto* main = dynamic_cast<TMainForm2*>(window.get());
        main->resize(1000, 700);
        main->show();
        std::unique_ptr<IDocDispatcher> ownedDispatcher = shell.CreateDocDispatcher(*window);
        auto* dispatcher = dynamic_cast<TDocDispatcher*>(ownedDispatcher.get());
        TShellCommandHost host;
        GetCommandManager()->SetHost(&host);
        const bool opened = dispatcher->OpenFile(file);
        std::filesystem::remove(file);
        // As the program's start does once its documents are open: timers and idle work run.
        ProcessState().startingUp = false;
        TDoc* doc = opened ? dispatcher->GetActiveDoc() : nullptr;
        TDocForm* form = doc ? DocFormOf(*doc) : nullptr;
        if (!form) {
            state.SkipWithError("the document did not open");
        } else {
            TDocView& view = form->View();
            view.setFocus();
            // The caret to the end of the document (page 1,000), through the window's own key road.
            const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
                QKeyEvent e(QEvent::KeyPress, key, modifiers);
                QApplication::sendEvent(&view, &e);
                for (int i = 0; i < 50; ++i)
                    QApplication::processEvents();
            };
            const auto toEnd = [&] {
                press(Qt::Key_End, Qt::ControlModifier);
                // The end of the last paragraph with text.
                if (doc->ParAt(doc->Caret.Par)->CharCount <= 1)
                    press(Qt::Key_Left, Qt::NoModifier);
            };
            const auto toStart = [&] {
                press(Qt::Key_Home, Qt::ControlModifier);
                press(Qt::Key_End, Qt::NoModifier);
            };
            if (pages)
                ApplySpellingOptions(0x1F0);
            toEnd();
            const int32_t caretPar = doc->Caret.Par;
            const int32_t charsBefore = doc->ParAt(caretPar)->CharCount;
            const int32_t firstParChars = doc->ParAt(0)->CharCount;

            // The program's idle pass, as its main loop runs it each time the loop is about to wait: a
            // command's edit that asked for the whole view to be painted again (a typed letter that
            // moved a word to the next line) is painted there, once the command has ended.
            bool inIdle = false;
            const QMetaObject::Connection idle = QObject::connect(
                QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&] {
                    if (std::exchange(inIdle, true))
                        return;
                    bool more = dispatcher->IdleWork();
                    more = window->Idle() || more;
                    inIdle = false;
                    if (more)
                        shell.WakeIdle();
                });

            clockid_t mainCpu {};
            pthread_getcpuclockid(pthread_self(), &mainCpu);
            TKeyWatch watch(mainCpu);
            gWindowProbe = SetSpellingYieldProbe(&CountingProbe);
            view.installEventFilter(&watch);

            // What the keys type: the words of a page drawn as the document's, spaced, or "x".
            std::string typing = "x";
            if (pages || state.range(0) == 0) {
                typing.clear();
                for (const std::string& word : bench::DictionaryProse(1))
                    typing += word + ' ';
            }
            const auto keyFor = [&](int index) {
                const char c = typing[size_t(index) % typing.size()];
                const auto code = c == ' ' ? Qt::Key_Space : Qt::Key(Qt::Key_A + (c - 'a'));
                return new QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier, QString(QChar(c)));
            };
            std::mt19937 random(12345);
            std::uniform_int_distribution<int> gapUs(12000, 48000);
            std::vector<double> wall[2], cpu[2], busyWall, busyCpu;
            int keys = 0, lost = 0;
            bool typedShows = true;
            for (auto _ : state) {
                for (int k = 0; k < 2 * 24; ++k) {
                    const int mode = (keys / 24) % 2;
                    if (pages && keys % 24 == 0) {
                        if (mode == 0)
                            toStart();
                        else
                            toEnd();
                    } else if (keys % 24 == 0)
                        ApplySpellingOptions(mode ? 0x1F0 : 0x170);
                    TDocSpelling& s = DocSpelling(*doc);
                    if (!pages && mode == 1 && s.State != 5) {
                        // A check under way over every word of the document.
                        SpellcheckManager().InvalidateResults();
                        EngineService<IProofingService>().RestartSpellcheck(*doc);
                    }
                    const int gap = gapUs(random);
                    std::atomic<bool> queued { false };
                    TClock::time_point arrived;
                    double arrivedCpu = 0;
                    QPointer<QWidget> target(&view);
                    watch.armed = true;
                    watch.done = false;
                    // Another thread queues the key when its moment comes, whatever the main thread
                    // is doing then.
                    std::thread sender([&] {
                        std::this_thread::sleep_for(std::chrono::microseconds(gap));
                        arrivedCpu = CpuUs(mainCpu);
                        arrived = TClock::now();
                        gKeyQueued = true;
                        QCoreApplication::postEvent(target.data(), keyFor(keys));
                        queued = true;
                    });
                    // The program's own loop runs until the key shows (as in the program, inside exec:
                    // objects deleted later go at once, not left queued as outside any loop).
                    QEventLoop loop;
                    watch.loop = &loop;
                    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
                    if (!watch.done)
                        loop.exec();
                    watch.loop = nullptr;
                    sender.join();
                    if (keys == 0
                        && doc->ParAt(pages ? 0 : caretPar)->CharCount
                            != (pages ? firstParChars : charsBefore) + 1)
                        typedShows = false;
                    ++keys;
                    // A key whose paint was not seen has no figures: those of the key before would
                    // stand in for them.
                    if (!watch.done) {
                        ++lost;
                        continue;
                    }
                    const double w
                        = std::chrono::duration<double, std::micro>(watch.paintEnd - arrived).count();
                    const double c = watch.paintEndCpu - arrivedCpu;
                    wall[mode].push_back(w);
                    cpu[mode].push_back(c);
                    // The main thread worked between the key's arrival and its delivery: it was in
                    // the middle of something (a slice, as a rule).
                    if (!pages && mode == 1 && watch.keyStartCpu - arrivedCpu > 30) {
                        busyWall.push_back(w);
                        busyCpu.push_back(c);
                    }
                }
            }
            view.removeEventFilter(&watch);
            QObject::disconnect(idle);
            SetSpellingYieldProbe(gWindowProbe);
            if (!typedShows)
                state.SkipWithError("the key did not type into the document");
            if (doc->ParAt(0)->CharCount + doc->ParAt(caretPar)->CharCount
                != firstParChars + charsBefore + keys)
                state.SkipWithError("not every key typed its character");
            const double off = Median(wall[0]), on = Median(wall[1]);
            const double offCpu = Median(cpu[0]), onCpu = Median(cpu[1]);
            // The two blocks of keys: page 1 and page 1,000, or checking off and on.
            const std::string first = pages ? "first" : "off", second = pages ? "last" : "on";
            state.counters[first + "_key_us"] = off;
            state.counters[second + "_key_us"] = on;
            state.counters["ratio"] = off > 0 ? on / off : 0;
            state.counters[first + "_cpu_us"] = offCpu;
            state.counters[second + "_cpu_us"] = onCpu;
            state.counters["cpu_ratio"] = offCpu > 0 ? onCpu / offCpu : 0;
            state.counters["keys"] = keys;
            // Keys whose paint was not seen within 2 s: none, or the figures are not what a user meets.
            state.counters["lost"] = lost;
            if (lost > 0)
                state.SkipWithError("a typed key was not painted within 2 s");
            if (!pages) {
                state.counters["busy_on_share"]
                    = wall[1].empty() ? 0 : double(busyWall.size()) / double(wall[1].size());
                state.counters["busy_on_key_us"] = Median(busyWall);
                state.counters["busy_on_cpu_us"] = Median(busyCpu);
                state.counters["probes"] = gProbes;
                state.counters["gave_way"] = gYields;
            }
        }
        if (boxes.shown)
            state.SkipWithError("the program showed a message box");
        ApplySpellingOptions(0x1F0);
        GetCommandManager()->SetHost(nullptr);
        ownedDispatcher.reset();
        window.reset();
    }
    MessageBoxes().SetPresenter(nullptr);
    SetFolderSetup(DefaultFolderSetup());
    std::filesystem::remove_all(home);
}
void BM_KeyToCaretAtPage1000(benchmark::State& state)
{
    KeyToCaret(state, false);
}
void BM_KeyToCaretPage1VsPage1000(benchmark::State& state)
{
    KeyToCaret(state, true);
}
BENCHMARK(BM_KeyToCaretPage1VsPage1000)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_KeyToCaretAtPage1000)
    ->ArgName("one_word")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

} // namespace
