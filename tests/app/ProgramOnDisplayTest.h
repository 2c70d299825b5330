// The program itself on a virtual display of its own, driven with xdotool: a private configuration,
// the program's trace read back to learn where its document view lies.
#pragma once

#include "document/doc/Doc.h"
#include "document/interfaces/DocWindow.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/Zoom.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Files.h"
#include "support/EngineFixture.h"
#include "support/WaitUntil.h"

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <vector>

namespace vel::test {

using namespace std::chrono_literals;

class ProgramOnDisplayTest : public EngineTest {
protected:
    // For the waits of the tests' own processes (the program, xdotool, a second start).
    static constexpr int kHangLimitMs = ::vel::test::kHangLimitMs;

    void SetUp() override
    {
        EngineTest::SetUp();
        for (const char* folder : { "config/velmoria", "data", "run", "tmp" })
            fs::create_directories(temp / folder);
        fs::permissions(temp / "run", fs::perms::owner_all, fs::perm_options::replace);
        // A program that has run before: no first-run greeting in the way.
        std::ofstream(temp / "config" / "velmoria" / "Velmoria.ini") << "[General]\nRunCount=1\n";
    }

    void TearDown() override
    {
        // A failed wait says little by itself: the program's own account of its last steps goes with it.
        if (HasFailure())
            std::cerr << "The program's last trace lines:\n" << TraceTail(40);
        for (QProcess* process : { &program_, &display_ }) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        EngineTest::TearDown();
    }

    // Starts a virtual display of its own; false when none could be started.
    bool StartDisplay()
    {
        display_.start("Xvfb", { "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp" });
        if (!display_.waitForStarted(kHangLimitMs))
            return false;
        // Xvfb writes its display number once it listens.
        QByteArray out;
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

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", displayName_);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((temp / "config").string()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString((temp / "data").string()));
        environment.insert("XDG_CACHE_HOME", QString::fromStdString((temp / "cache").string()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((temp / "run").string()));
        environment.insert("TMPDIR", QString::fromStdString((temp / "tmp").string()));
        environment.insert("VELMORIA_TRACE", QString::fromStdString((temp / "trace.txt").string()));
        return environment;
    }

    // Runs xdotool on the display; its standard output, or nothing when it failed.
    std::optional<std::string> Xdo(const QStringList& arguments, int timeoutMs = kHangLimitMs) const
    {
        QProcess xdo;
        xdo.setProcessEnvironment(Environment());
        xdo.start("xdotool", arguments);
        if (!xdo.waitForFinished(timeoutMs) || xdo.exitStatus() != QProcess::NormalExit
            || xdo.exitCode() != 0) {
            xdo.kill();
            xdo.waitForFinished(2000);
            return std::nullopt;
        }
        return xdo.readAllStandardOutput().toStdString();
    }

    std::vector<std::string> TraceLines() const
    {
        std::string text;
        std::error_code ec;
        ReadFileBytes(temp / "trace.txt", text, ec);
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

    // The id of the first visible window whose name contains `name`, once there is one. xdotool's
    // search stops with an error when a window it looks at goes away meanwhile (a message box
    // closing as the next window opens): it is asked again.
    std::optional<QString> Window(const QString& name)
    {
        std::optional<std::string> found;
        WaitUntil([&] {
            found = Xdo({ "search", "--sync", "--onlyvisible", "--name", name }, kHangLimitMs);
            return found && !found->empty();
        });
        if (!found || found->empty())
            return std::nullopt;
        return QString::fromStdString(found->substr(0, found->find('\n')));
    }

    // True once no visible window's name contains `name` (a dialog closed).
    bool WindowGone(const QString& name)
    {
        return WaitUntil([&] {
            const std::optional<std::string> found = Xdo({ "search", "--onlyvisible", "--name", name });
            return !found || found->empty();
        });
    }

    // Gives the window the keyboard (a bare display has no window manager to do it); returns once
    // the display has moved the focus there, so that the keys sent next go to it.
    bool Focus(const QString& window) { return Xdo({ "windowfocus", "--sync", window }).has_value(); }

    // Keys to the window that has the focus now, one after another.
    bool Keys(const QStringList& keys)
    {
        return Xdo(QStringList { "key", "--delay", "150" } + keys).has_value();
    }

    // Text typed into the window that has the focus now.
    bool Type(const std::string& text)
    {
        return Xdo({ "type", "--delay", "30", QString::fromStdString(text) }).has_value();
    }

    // Types a file name into the file dialog of that title and accepts it: the name field has the
    // focus with its proposal selected, so the typed path replaces it.
    bool AnswerFileDialog(const QString& title, const fs::path& file)
    {
        const std::optional<QString> dialog = Window(title);
        if (!dialog || !Focus(*dialog))
            return false;
        return Keys({ "ctrl+a" }) && Type(file.string()) && Keys({ "Return" });
    }

    // Waits for a condition (a file written, a window shown, a line traced) until it holds; false
    // when the program never brought it about.
    static bool WaitFor(const std::function<bool()>& done) { return WaitUntil(done); }

    // The first trace line from `after` on that contains `part`, once the program has traced it.
    std::optional<std::string> WaitForTrace(const std::string& part, size_t after = 0) const
    {
        std::optional<std::string> line;
        WaitUntil([&] {
            const std::vector<std::string> lines = TraceLines();
            for (size_t i = after; i < lines.size(); ++i)
                if (lines[i].find(part) != std::string::npos) {
                    line = lines[i];
                    return true;
                }
            return false;
        });
        return line;
    }

    // The last trace line from `after` on that matches `pattern`, once there is one.
    std::optional<QRegularExpressionMatch> WaitForTraced(
        const QRegularExpression& pattern, size_t after = 0) const
    {
        std::optional<QRegularExpressionMatch> found;
        WaitUntil([&] {
            const std::vector<std::string> lines = TraceLines();
            for (size_t i = lines.size(); i-- > after;) {
                QRegularExpressionMatch m = pattern.match(QString::fromStdString(lines[i]));
                if (m.hasMatch()) {
                    found = std::move(m);
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    // The rectangle a trace line gives as "at X,Y size WxH" (the pattern's first four numbers), once
    // the program has traced it: where a panel's row or a toolbar's button lies in its window.
    std::optional<QRect> WaitForTracedRect(const QRegularExpression& pattern, size_t after = 0) const
    {
        const std::optional<QRegularExpressionMatch> m = WaitForTraced(pattern, after);
        if (!m)
            return std::nullopt;
        return QRect(
            m->captured(1).toInt(), m->captured(2).toInt(), m->captured(3).toInt(), m->captured(4).toInt());
    }

    // The file's bytes once they differ from `before` (the program saved it; a save writes a
    // temporary file and renames it, so the name only ever holds a whole file); `before` when the
    // program never saved.
    static std::string WaitForChange(const fs::path& file, const std::string& before)
    {
        std::string bytes = before;
        WaitUntil([&] {
            std::error_code ec;
            std::string now;
            if (!ReadFileBytes(file, now, ec) || now == before)
                return false;
            bytes = std::move(now);
            return true;
        });
        return bytes;
    }

    // The program's last trace lines, for a failure's message.
    std::string TraceTail(size_t count = 15) const
    {
        const std::vector<std::string> lines = TraceLines();
        std::string tail;
        for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
            tail += lines[i] + "\n";
        return tail;
    }

    // How many times the program traced `what` ("opened", "closed") for the file.
    size_t TraceCount(const std::string& what, const fs::path& file) const
    {
        size_t count = 0;
        for (const std::string& line : TraceLines())
            if (line.find(what + " " + file.string()) != std::string::npos)
                ++count;
        return count;
    }

    // Where the program's document view lies, at which zoom and view mode, as the program painted
    // it: the last place it traced for the view once it has painted the document for the first
    // time (it traces each new place as it lays the window out, and the first paint once the
    // window it painted is on the screen).
    std::optional<QRegularExpressionMatch> SettledViewPlace()
    {
        static const QRegularExpression pattern(
            R"(document view of .* at (-?\d+),(-?\d+) size (\d+)x(\d+) zoom (\d+) mode (\d+)$)");
        if (!WaitForTrace("first document paint"))
            return std::nullopt;
        std::string line;
        for (const std::string& l : TraceLines())
            if (l.find("document view of ") != std::string::npos)
                line = l;
        const QRegularExpressionMatch match = pattern.match(QString::fromStdString(line));
        if (!match.hasMatch())
            return std::nullopt;
        return match;
    }

    // Starts the program on the display as every road test does: the test's folders, settings and
    // trace (Environment), its error output passed on, the files given to open. False when it did
    // not start.
    bool StartProgram(const std::vector<std::filesystem::path>& files = {});

    QProcess display_;
    QProcess program_;
    QString displayName_;
};

// The document laid out here exactly as the program lays it out in a view of that size, zoom and
// view mode (the numbers the program traces for its document view); nothing when it cannot be read.
inline std::unique_ptr<TDoc> LaidOutAsInView(
    const std::filesystem::path& file, int width, int height, int zoom, int mode)
{
    auto doc = NewDocWithForm();
    auto* window = dynamic_cast<THeadlessDocWindow*>(doc->Form.get());
    if (!window)
        return nullptr;
    window->width = width;
    window->height = height;
    TDocOpeningOptions options;
    options.Format = dfDetect;
    options.FileName = file;
    if (!LoadDocument(*doc, options, DefaultLoadFlags(*doc)))
        return nullptr;
    doc->ViewMode = ViewModeFromStored(mode);
    doc->ZoomMode = zmPercent;
    const TViewWindow view { width, height, 16 };
    SetZoom(*doc, zoom, &view);
    PaginateToEnd(*doc);
    ArrangePages(*doc);
    return doc;
}

} // namespace vel::test
