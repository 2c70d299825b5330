// The program itself, started as a user starts it: the first start runs, a second start hands its
// file over and exits 0, the shut-down runs in its order, and a killed instance's lock is taken
// over. Each run has its own settings, data, runtime and temp folders, and the program's trace file
// shows what it did.
#include "TestPaths.h"
#include "platform/Files.h"
#include "support/EngineFixture.h"
#include "support/WaitUntil.h"

#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

namespace vel {
namespace {

using namespace std::chrono_literals;
using TLines = std::vector<std::string>;

class ProgramRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* folder : { "config", "data", "run", "tmp" })
            fs::create_directories(temp / folder);
        fs::permissions(temp / "run", fs::perms::owner_all, fs::perm_options::replace);
    }

    void TearDown() override
    {
        for (auto& process : processes_) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    // Starts the program; `display` names the X display of the session it starts in (the windows
    // themselves go to no screen).
    QProcess& Start(const QStringList& arguments, const QString& display = QStringLiteral(":0"))
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("DISPLAY", display);
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((temp / "config").string()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString((temp / "data").string()));
        environment.insert("XDG_CACHE_HOME", QString::fromStdString((temp / "cache").string()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((temp / "run").string()));
        environment.insert("TMPDIR", QString::fromStdString((temp / "tmp").string()));
        environment.insert("VELMORIA_TRACE", QString::fromStdString(TraceFile().string()));
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(VELMORIA_PROGRAM, arguments);
        EXPECT_TRUE(process->waitForStarted(test::kHangLimitMs));
        processes_.push_back(std::move(process));
        return *processes_.back();
    }

    fs::path TraceFile() const { return temp / "trace.txt"; }

    // A corpus document copied into the test's folder under a name of the test's choice.
    std::string CorpusCopy(const std::string& corpusName, const std::string& name) const
    {
        const fs::path target = temp / name;
        fs::copy_file(test::SharedDir() / "corpus" / "pandoc" / "rtf" / corpusName, target);
        return target.string();
    }

    // The trace lines of one process, without its process id.
    TLines TraceOf(qint64 pid) const
    {
        std::string text;
        std::error_code ec;
        ReadFileBytes(TraceFile(), text, ec);
        TLines lines;
        const std::string prefix = std::to_string(pid) + " ";
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(start, end - start);
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line.substr(prefix.size()));
            start = end + 1;
        }
        return lines;
    }

    static bool Contains(const TLines& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Waits until the process has traced the line.
    bool WaitForTrace(qint64 pid, const std::string& line) const
    {
        return test::WaitUntil([&] { return Contains(TraceOf(pid), line); });
    }

    // The lines of the process that start with `prefix`, once there is one.
    TLines WaitForTraceStarting(qint64 pid, const std::string& prefix) const
    {
        TLines found;
        test::WaitUntil([&] {
            for (const std::string& line : TraceOf(pid))
                if (line.starts_with(prefix))
                    found.push_back(line);
            return !found.empty();
        });
        return found;
    }

    static constexpr const char* kFirstPaint = "first document paint at tick ";

    static int Terminate(QProcess& process)
    {
        process.terminate(); // SIGTERM: the ordered shut-down
        EXPECT_TRUE(process.waitForFinished(test::kHangLimitMs));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return process.exitCode();
    }

    test::TTempDir temp;

private:
    std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(ProgramRunTest, ASecondStartHandsItsFileToTheFirstAndExitsZero)
{
    const std::string first = CorpusCopy("footnote.rtf", "First letter.rtf");
    const std::string other = CorpusCopy("link.rtf", "it's \"other\".rtf");
    QProcess& running = Start({ QString::fromStdString(first) });
    const qint64 runningPid = running.processId();
    ASSERT_TRUE(WaitForTrace(runningPid, "main loop"));
    EXPECT_TRUE(Contains(TraceOf(runningPid), "opened " + first));

    QProcess& second = Start({ QString::fromStdString(other) });
    const qint64 secondPid = second.processId();
    ASSERT_TRUE(second.waitForFinished(test::kHangLimitMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    const TLines secondTrace = TraceOf(secondPid);
    EXPECT_TRUE(Contains(secondTrace, "instance test: another instance runs"));
    EXPECT_TRUE(Contains(secondTrace, "hand-over: the command line went to the running instance"));
    EXPECT_FALSE(Contains(secondTrace, "create main window: TMainForm2")) << "the second start shows nothing";
    EXPECT_FALSE(Contains(secondTrace, "save settings"));

    // The running instance takes the file in its idle time; the name arrives whole.
    EXPECT_TRUE(WaitForTrace(runningPid, "handed over: " + other));
    EXPECT_TRUE(WaitForTrace(runningPid, "opened " + other));

    EXPECT_EQ(Terminate(running), 0);
    const TLines trace = TraceOf(runningPid);
    // The shut-down in its order, from the end of the loop to the release of the instance.
    // The documents close, the last opened first, once the settings are saved.
    const TLines shutDown = { "main loop ended", "unregister global hot keys",
        "global hot keys unregistered: 0", "save settings", "closed " + other, "closed " + first,
        "free document dispatcher", "free clipboard manager", "free find and replace window",
        "free main window", "free toolbar manager", "free sound manager" };
    const auto from = std::find(trace.begin(), trace.end(), "main loop ended");
    ASSERT_NE(from, trace.end());
    TLines steps;
    for (auto line = from; line != trace.end() && steps.size() < shutDown.size(); ++line)
        if (!line->starts_with("no recently-closed list"))
            steps.push_back(*line);
    EXPECT_EQ(steps, shutDown);
    EXPECT_EQ(trace.back(), "instance released");
    EXPECT_EQ(trace[trace.size() - 2], "finalise process environment");
    EXPECT_TRUE(fs::exists(temp / "config" / "velmoria" / "Velmoria.ini")) << "the settings were saved";
    for (const auto& entry : fs::recursive_directory_iterator(temp / "run" / "velmoria"))
        EXPECT_TRUE(entry.is_directory()) << entry.path() << ": lock and socket are gone";
}

TEST_F(ProgramRunTest, TheDocumentsFirstPaintIsTracedOnceAfterItOpened)
{
    // The start-up benchmark reads this line: it must come, once, after the document was read, with
    // the pages laid out by then (the line is written after the painting event, not inside it).
    const std::string file = CorpusCopy("footnote.rtf", "paint.rtf");
    QProcess& running = Start({ QString::fromStdString(file) });
    const qint64 pid = running.processId();
    WaitForTraceStarting(pid, kFirstPaint);
    ASSERT_TRUE(WaitForTrace(pid, "main loop"));
    // Counted once the program has ended: no line can come after that.
    EXPECT_EQ(Terminate(running), 0);
    EXPECT_EQ(WaitForTraceStarting(pid, kFirstPaint).size(), 1u);
    const TLines trace = TraceOf(pid);
    const auto line = std::find_if(
        trace.begin(), trace.end(), [](const std::string& l) { return l.starts_with(kFirstPaint); });
    ASSERT_NE(line, trace.end()) << "no first-paint line";
    EXPECT_LT(std::find(trace.begin(), trace.end(), "opened " + file), line);
    int pages = 0;
    const size_t at = line->find(" ms after the process start, ");
    ASSERT_NE(at, std::string::npos) << *line;
    EXPECT_EQ(std::sscanf(line->c_str() + at, " ms after the process start, %d pages laid out", &pages), 1)
        << *line;
    EXPECT_GE(pages, 1) << *line;
    EXPECT_NE(line->find(" page faults"), std::string::npos) << *line;
}

// The libraries the process has mapped, as /proc lists them.
std::string MappedFiles(qint64 pid)
{
    std::string maps;
    std::error_code ec;
    ReadFileBytes("/proc/" + std::to_string(pid) + "/maps", maps, ec);
    return maps;
}

TEST_F(ProgramRunTest, ALaterStartDrawsItsToolbarsFromTheImageCacheWithoutTheSvgLibrary)
{
    // The first start draws the toolbar images and writes them into the cache folder soon after its
    // first paint; the second paints its bars from that file, so the SVG library is never loaded on the
    // way to its first paint.
    const std::string file = CorpusCopy("footnote.rtf", "icons.rtf");
    auto firstPaint = [&](qint64 pid) { return !WaitForTraceStarting(pid, kFirstPaint).empty(); };
    // A program that has run before: no first-run greeting in the way of the paint.
    fs::create_directories(temp / "config" / "velmoria");
    std::ofstream(temp / "config" / "velmoria" / "Velmoria.ini") << "[General]\nRunCount=1\n";
    const fs::path cache = temp / "cache" / "velmoria" / "toolbar-icons.bin";
    QProcess& first = Start({ QString::fromStdString(file) });
    ASSERT_TRUE(firstPaint(first.processId()));
    EXPECT_NE(MappedFiles(first.processId()).find("librsvg"), std::string::npos)
        << "the first start draws its images";
    // Written a while after the first paint, while the program runs.
    EXPECT_TRUE(test::WaitUntil([&cache] { return fs::is_regular_file(cache); }));
    EXPECT_EQ(Terminate(first), 0);
    const auto written = fs::last_write_time(cache);
    const std::string bytes = ReadFileBytes(cache);

    QProcess& second = Start({ QString::fromStdString(file) });
    ASSERT_TRUE(firstPaint(second.processId()));
    const std::string maps = MappedFiles(second.processId());
    ASSERT_NE(maps.find("libQt6Widgets"), std::string::npos) << "the maps were read";
    EXPECT_EQ(maps.find("librsvg"), std::string::npos) << "the SVG library was loaded before the first paint";
    EXPECT_EQ(Terminate(second), 0);
    EXPECT_EQ(fs::last_write_time(cache), written) << "nothing new: the file is not written again";
    EXPECT_EQ(ReadFileBytes(cache), bytes);
}

TEST_F(ProgramRunTest, AKilledInstancesLockIsTakenOver)
{
    QProcess& killed = Start({});
    const qint64 killedPid = killed.processId();
    ASSERT_TRUE(WaitForTrace(killedPid, "main loop"));
    killed.kill(); // SIGKILL: no clean-up at all
    ASSERT_TRUE(killed.waitForFinished(test::kHangLimitMs));

    const std::string file = CorpusCopy("accent.rtf", "a.rtf");
    QProcess& next = Start({ QString::fromStdString(file) });
    const qint64 nextPid = next.processId();
    ASSERT_TRUE(WaitForTrace(nextPid, "main loop"));
    const TLines trace = TraceOf(nextPid);
    EXPECT_TRUE(
        Contains(trace, "stale lock of instance " + std::to_string(killedPid) + " taken over and removed"));
    EXPECT_TRUE(Contains(trace, "instance test: no other instance"));
    EXPECT_TRUE(Contains(trace, "opened " + file))
        << "the new start opens its own file instead of handing it to the dead one";
    EXPECT_EQ(Terminate(next), 0);
}

TEST_F(ProgramRunTest, AStartWithItsOwnSettingsRunsBesideTheFirst)
{
    QProcess& first = Start({});
    ASSERT_TRUE(WaitForTrace(first.processId(), "main loop"));
    QProcess& test = Start({ "-dls", "-dss" });
    ASSERT_TRUE(WaitForTrace(test.processId(), "main loop"));
    EXPECT_TRUE(Contains(TraceOf(test.processId()), "instance test: another instance runs"));
    EXPECT_EQ(Terminate(test), 0);
    EXPECT_EQ(Terminate(first), 0);
}

// Two sessions of one user on two displays share the runtime folder: a start hands its file to the
// instance of its own display only, and starts an instance of its own on another display.
TEST_F(ProgramRunTest, AStartHandsItsFileOnlyToTheInstanceOfItsOwnDisplay)
{
    QProcess& first = Start({}, QStringLiteral(":71"));
    ASSERT_TRUE(WaitForTrace(first.processId(), "main loop"));
    struct TCase {
        const char* display;
        bool handsOver;
    };
    const TCase cases[] = { { ":72", false }, { ":71.0", true }, { "localhost:71", false } };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.display);
        const std::string file = CorpusCopy("link.rtf", std::string("From ") + (c.display + 1) + ".rtf");
        QProcess& other = Start({ QString::fromStdString(file) }, QString::fromLatin1(c.display));
        const qint64 pid = other.processId();
        if (c.handsOver) {
            ASSERT_TRUE(other.waitForFinished(test::kHangLimitMs));
            EXPECT_EQ(other.exitCode(), 0);
            EXPECT_TRUE(Contains(TraceOf(pid), "hand-over: the command line went to the running instance"));
            EXPECT_TRUE(WaitForTrace(first.processId(), "opened " + file));
        } else {
            ASSERT_TRUE(WaitForTrace(pid, "opened " + file));
            EXPECT_TRUE(Contains(TraceOf(pid), "instance test: no other instance"));
            EXPECT_EQ(Terminate(other), 0);
            EXPECT_FALSE(Contains(TraceOf(first.processId()), "opened " + file));
        }
    }
    EXPECT_EQ(Terminate(first), 0);
}

} // namespace
} // namespace vel
