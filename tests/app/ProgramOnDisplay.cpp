/*
 * Runs Xvfb, openbox where a test wants it, and the program as child processes that share one
 * private folder, and follows the program through the trace file it writes there. StartDisplay has
 * to come first: the display number it reads goes into Environment, with which the window manager,
 * the program and each xdotool call are started. Start then keeps the process id by which Trace
 * picks one run's lines out of a file that successive runs share.
 */
#include "ProgramOnDisplay.h"

#include "TestPaths.h"
#include "platform/Files.h"
#include "support/WaitUntil.h"

#include <chrono>

namespace vel::test {

namespace fs = std::filesystem;
TProgramOnDisplay::TProgramOnDisplay(fs::path folder)
    : folder_(std::move(folder))
{
    // The folders of both layouts are made here, since UseFreshHome may still be called after
    // construction.
    for (const char* sub : { "config/velmoria", "data", "run", "tmp", "home" })
        fs::create_directories(folder_ / sub);
    // The XDG rules want the runtime folder open to its owner alone; replace drops whatever the
    // umask left to others.
    fs::permissions(folder_ / "run", fs::perms::owner_all, fs::perm_options::replace);
}

TProgramOnDisplay::~TProgramOnDisplay()
{
    // The display goes last, so that its clients are not left to react to a broken connection
    // first.
    for (QProcess* process : { &program_, &windowManager_, &display_ }) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

bool TProgramOnDisplay::StartDisplay(const QString& screen)
{
    // The screen's pixels are kept in a file (-fbdir) as the display shows them: a grab through the
    // X protocol (xwd -root) reads a window that lies wholly inside another window with its own
    // colour map as black, though the screen shows it painted.
    fs::create_directories(folder_ / "screen");
    // With -displayfd Xvfb picks a free number itself and writes it to descriptor 1, its standard
    // output, so displays running side by side do not collide.
    display_.start("Xvfb",
        { "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-fbdir",
            QString::fromStdString((folder_ / "screen").string()) });
    if (!display_.waitForStarted(kHangLimitMs))
        return false;
    // Xvfb writes its display number once it listens.
    QByteArray out;
    // The number may arrive in pieces, so output is gathered up to the newline. A server that died
    // ends the wait too; with nothing written, toInt then fails.
    WaitUntil([&] {
        display_.waitForReadyRead(100);
        out += display_.readAllStandardOutput();
        return out.contains('\n') || display_.state() == QProcess::NotRunning;
    });
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (!ok)
        return false;
    displayName_ = ":" + QString::number(number);
    return true;
}

bool TProgramOnDisplay::StartWindowManager()
{
    // openbox runs its start-up command once it manages the screen.
    const fs::path ready = folder_ / "window-manager-ready";
    windowManager_.setProcessEnvironment(Environment());
    windowManager_.start("openbox", { "--startup", QString::fromStdString("touch " + ready.string()) });
    if (!windowManager_.waitForStarted(kHangLimitMs))
        return false;
    // The wait also ends when openbox dies, so the file is looked for once more to tell the two
    // outcomes apart.
    return WaitUntil([&] { return fs::exists(ready) || windowManager_.state() == QProcess::NotRunning; })
        && fs::exists(ready);
}

void TProgramOnDisplay::KillDisplay()
{
    display_.kill();
    display_.waitForFinished(kHangLimitMs);
}

QProcessEnvironment TProgramOnDisplay::Environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", displayName_);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    if (freshHome_) {
        environment.insert("HOME", QString::fromStdString(Home().string()));
        // Without these variables the defaults below HOME apply, where ConfigFolder and DataHome
        // then look; values inherited from the session would lead elsewhere.
        for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
            environment.remove(name);
    } else {
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((folder_ / "config").string()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString((folder_ / "data").string()));
    }
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((folder_ / "run").string()));
    environment.insert("TMPDIR", QString::fromStdString((folder_ / "tmp").string()));
    environment.insert("VELMORIA_TRACE", QString::fromStdString((folder_ / "trace.txt").string()));
    return environment;
}

bool TProgramOnDisplay::Start(const QStringList& arguments)
{
    if (program_.state() != QProcess::NotRunning)
        return false;
    program_.setProcessEnvironment(Environment());
    // Standard error goes on to the test's own, while standard output stays readable through
    // Program().
    program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program_.start(VELMORIA_PROGRAM, arguments);
    if (!program_.waitForStarted(kHangLimitMs))
        return false;
    // Kept because QProcess reports 0 once the process has ended, while Trace must still find the
    // last run's lines.
    pid_ = program_.processId();
    return true;
}

int TProgramOnDisplay::Terminate()
{
    program_.terminate();
    // A program that dies of the signal instead of shutting down counts as a crash exit, so it
    // gives -1 too.
    if (!program_.waitForFinished(kHangLimitMs) || program_.exitStatus() != QProcess::NormalExit)
        return -1;
    return program_.exitCode();
}

void TProgramOnDisplay::Kill()
{
    program_.kill();
    program_.waitForFinished(kHangLimitMs);
}

std::optional<std::string> TProgramOnDisplay::Xdo(const QStringList& arguments, int timeoutMs)
{
    QProcess xdo;
    xdo.setProcessEnvironment(Environment());
    xdo.start("xdotool", arguments);
    if (!xdo.waitForFinished(timeoutMs) || xdo.exitStatus() != QProcess::NormalExit || xdo.exitCode() != 0) {
        // This matters for an xdotool still running at the time limit; for one that has ended it
        // does nothing.
        xdo.kill();
        xdo.waitForFinished(2000);
        return std::nullopt;
    }
    return xdo.readAllStandardOutput().toStdString();
}

std::optional<QString> TProgramOnDisplay::WaitForWindow(const QString& name)
{
    // xdotool's search stops with an error when a window it is looking at goes away meanwhile (a
    // message box closing as the next window opens): it is asked again.
    std::optional<std::string> found;
    WaitUntil([&] {
        found = Xdo({ "search", "--sync", "--onlyvisible", "--name", name }, kHangLimitMs);
        return found && !found->empty();
    });
    if (!found || found->empty())
        return std::nullopt;
    // xdotool prints one id per line: "41\n57\n" gives "41".
    return QString::fromStdString(found->substr(0, found->find('\n')));
}

bool TProgramOnDisplay::Focus(const QString& window)
{
    return Xdo({ "windowfocus", "--sync", window }).has_value();
}

std::vector<std::string> TProgramOnDisplay::Trace() const
{
    std::string text;
    std::error_code ec;
    ReadFileBytes(folder_ / "trace.txt", text, ec);
    std::vector<std::string> lines;
    // The space closes the id, so process 123 does not pick up lines of 1234; "123 main loop"
    // becomes "main loop".
    const std::string prefix = std::to_string(pid_) + " ";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without its newline is taken as it stands; start then lands past the end and
        // the loop stops.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line.substr(prefix.size()));
        start = end + 1;
    }
    return lines;
}

bool TProgramOnDisplay::Traced(const std::string& start) const
{
    for (const std::string& line : Trace())
        if (line.rfind(start, 0) == 0)
            return true;
    return false;
}

std::optional<std::string> TProgramOnDisplay::WaitForTrace(const std::string& start)
{
    std::optional<std::string> found;
    WaitUntil([&] {
        // The earliest match of the run counts, even one traced before this call, so a repeated
        // line cannot be awaited a second time.
        for (const std::string& line : Trace())
            if (line.rfind(start, 0) == 0) {
                found = line;
                return true;
            }
        return program_.state() == QProcess::NotRunning;
    });
    return found;
}

std::vector<fs::path> FilesBelow(const fs::path& folder, const std::string& extension)
{
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error code a missing folder gives an empty list, and a failing step ends the walk
    // with the files found so far, where the other overloads would throw.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The size test comes first because a name shorter than the extension would make the
        // subtraction wrap round; "a.rtf" with ".rtf" compares from position 1.
        if (it->is_regular_file(ec) && name.size() >= extension.size()
            && name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            files.push_back(it->path());
    }
    return files;
}

} // namespace vel::test
