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

#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace vel::test {

using namespace std::chrono_literals;

class ProgramOnDisplayTest : public EngineTest {
protected:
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
        if (!display_.waitForStarted(10000))
            return false;
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        QByteArray out;
        while (std::chrono::steady_clock::now() < deadline && !out.contains('\n')) {
            display_.waitForReadyRead(200);
            out += display_.readAllStandardOutput();
        }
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
    std::optional<std::string> Xdo(const QStringList& arguments, int timeoutMs = 10000)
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

    // The id of the first visible window whose name contains `name`.
    std::optional<QString> Window(const QString& name)
    {
        const std::optional<std::string> found
            = Xdo({ "search", "--sync", "--onlyvisible", "--name", name }, 30000);
        if (!found)
            return std::nullopt;
        return QString::fromStdString(found->substr(0, found->find('\n')));
    }

    // Keys to the window that has the focus now, one after another.
    bool Keys(const QStringList& keys)
    {
        return Xdo(QStringList { "key", "--delay", "150" } + keys).has_value();
    }

    // Types a file name into the file dialog of that title and accepts it: the name field has the
    // focus with its proposal selected, so the typed path replaces it.
    bool AnswerFileDialog(const QString& title, const fs::path& file)
    {
        const std::optional<QString> dialog = Window(title);
        if (!dialog || !Xdo({ "windowfocus", "--sync", *dialog }))
            return false;
        return Keys({ "ctrl+a" }) && Xdo({ "type", "--delay", "20", QString::fromStdString(file.string()) })
            && Keys({ "Return" });
    }

    static bool WaitFor(const std::function<bool()>& done, std::chrono::seconds timeout = 30s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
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

    // The last place the program traced for the document's view, once it has stayed the same for
    // half a second.
    std::optional<QRegularExpressionMatch> SettledViewPlace()
    {
        static const QRegularExpression pattern(
            R"(document view of .* at (-?\d+),(-?\d+) size (\d+)x(\d+) zoom (\d+) mode (\d+)$)");
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        std::string last;
        auto lastChange = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < deadline) {
            std::string line;
            for (const std::string& l : TraceLines())
                if (l.find("document view of ") != std::string::npos)
                    line = l;
            if (line != last) {
                last = line;
                lastChange = std::chrono::steady_clock::now();
            } else if (!line.empty() && std::chrono::steady_clock::now() - lastChange > 500ms) {
                const QRegularExpressionMatch match = pattern.match(QString::fromStdString(line));
                if (match.hasMatch())
                    return match;
                return std::nullopt;
            }
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }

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
    options.Format = 7;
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
