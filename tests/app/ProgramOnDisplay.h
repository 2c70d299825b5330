// The real program run as a user runs it, on a virtual display of its own: each test gets private
// settings, data, runtime and temp folders, drives the windows with xdotool and reads the program's
// trace file to know what it did (which window, which message box, which file).
#pragma once

#include "support/WaitUntil.h"

#include <QProcess>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vel::test {

class TProgramOnDisplay {
public:
    explicit TProgramOnDisplay(std::filesystem::path folder);
    ~TProgramOnDisplay();

    // Starts Xvfb with a screen of that size; false when it could not be started.
    bool StartDisplay(const QString& screen = "1280x1024x24");
    // Starts a window manager (openbox) on the display, as a user's desktop has one, and waits until
    // it manages the screen; false when it could not be started.
    bool StartWindowManager();
    // The program runs as on a machine where nobody has run it: a home folder of its own and no XDG
    // folder variables, so that it finds its folders as it does there (call before Start).
    void UseFreshHome() { freshHome_ = true; }
    // Kills the X server under the running program, as a crashed or ended session does.
    void KillDisplay();
    // Starts the program with these arguments (the previous run must have ended).
    bool Start(const QStringList& arguments);
    QProcess& Program() { return program_; }
    // SIGTERM: the ordered shut-down, as the session's end asks for it. The exit code, or -1 when
    // the program did not end normally (or hangs).
    int Terminate();
    // SIGKILL: nothing is cleaned up.
    void Kill();

    // Runs xdotool on the display; its standard output, or nothing when it failed.
    std::optional<std::string> Xdo(const QStringList& arguments, int timeoutMs = kHangLimitMs);
    // The first visible window whose name contains `name`, once there is one.
    std::optional<QString> WaitForWindow(const QString& name);
    // Gives the window the input focus (a bare display has no window manager to do it).
    bool Focus(const QString& window);

    // The trace lines of the running (or last) program, without their process id.
    std::vector<std::string> Trace() const;
    // Waits until the program has traced a line that starts with `start`; the line, or nothing when
    // the program ended (or hangs) without tracing it.
    std::optional<std::string> WaitForTrace(const std::string& start);
    bool Traced(const std::string& start) const;

    QProcessEnvironment Environment() const;
    std::filesystem::path Folder() const { return folder_; }
    std::filesystem::path Home() const { return folder_ / "home"; }
    std::filesystem::path ConfigFolder() const
    {
        return freshHome_ ? Home() / ".config" / "velmoria" : folder_ / "config" / "velmoria";
    }
    std::filesystem::path DataHome() const
    {
        return freshHome_ ? Home() / ".local" / "share" : folder_ / "data";
    }
    std::filesystem::path TempHome() const { return folder_ / "tmp"; }
    // The display's screen as it shows it, in the X window dump format (kept by Xvfb as it draws).
    std::filesystem::path ScreenFile() const { return folder_ / "screen" / "Xvfb_screen0"; }

private:
    std::filesystem::path folder_;
    QProcess display_;
    QProcess windowManager_;
    QProcess program_;
    QString displayName_;
    qint64 pid_ = 0;
    bool freshHome_ = false;
};

// The files below a folder whose names end with `extension` (all files for an empty one).
std::vector<std::filesystem::path> FilesBelow(
    const std::filesystem::path& folder, const std::string& extension);

} // namespace vel::test
