// Restarting the program after configuration changes. The program to run after exit is recorded
// with its argument list and started at shut-down as a new process (never through a shell, so no
// argument can change what runs). Only the program itself is ever started this way: nothing
// downloaded or named from outside runs at exit. There is no elevated re-launch on this platform: a
// process has the rights of its user, and IsProcessElevated answers true so that no caller waits
// for one.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

// The path of the running executable (/proc/self/exe).
fs::path CurrentExecutablePath();

// Always true: there is no separate elevation to ask for.
bool IsProcessElevated();

// Records the program to run after exit: the executable and its arguments (the switches rebuilt by
// the command-line code, without the program name).
void ScheduleRestart(const fs::path& executable, std::vector<std::string> arguments);
// The running executable with the given arguments.
void ScheduleRestart(std::vector<std::string> arguments);
bool IsRestartScheduled();
void CancelScheduledRestart();

// At shut-down: starts the scheduled program, if any, in its own folder and forgets it. Returns the
// new process id, or -1 when nothing was scheduled, the start failed, or what was scheduled is not
// this program's own executable (refused).
pid_t RunScheduledProgram();
// The same, with the program that counts as this one given (tests).
pid_t RunScheduledProgramAs(const fs::path& ownExecutable);

// Asks "Velmoria needs to be restarted in order for the configuration changes to take effect." (OK,
// Cancel) unless the main window is not up yet; then, while other instances run, "Please close
// other running instances of Velmoria." (OK checks again, Cancel gives up). When this is the only
// instance the restart is scheduled with `arguments` and the answer is true.
bool ConfirmRestart(bool mainWindowUp, const std::function<bool()>& otherInstancesRunning,
    std::vector<std::string> arguments);

} // namespace vel
