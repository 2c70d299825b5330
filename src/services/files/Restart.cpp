/*
 * Keeps at most one program to start when this one exits, in a slot guarded by a mutex.
 * ConfirmRestart asks the user and fills the slot through ScheduleRestart; RunScheduledProgram
 * empties it at shut-down and starts the program only if it is this executable.
 */
#include "services/files/Restart.h"

#include "services/MessageBox.h"

#include <mutex>
#include <optional>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace vel {

namespace {

// Interface texts.
constexpr std::string_view kRestartNeededText
    = "Velmoria needs to be restarted in order for the configuration changes to take effect.";
constexpr std::string_view kCloseOtherInstancesText = "Please close other running instances of Velmoria.";

struct TScheduledProgram {
    fs::path executable;
    std::vector<std::string> arguments;
};

std::mutex gMutex;
std::optional<TScheduledProgram> gScheduled;

} // namespace

fs::path CurrentExecutablePath()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

bool IsProcessElevated()
{
    return true;
}

void ScheduleRestart(const fs::path& executable, std::vector<std::string> arguments)
{
    std::lock_guard lock(gMutex);
    // Replaces an earlier schedule, so the last call decides what runs.
    gScheduled = TScheduledProgram { executable, std::move(arguments) };
}

void ScheduleRestart(std::vector<std::string> arguments)
{
    // If the link cannot be read, an empty path is recorded, for which RunScheduledProgramAs
    // answers -1.
    ScheduleRestart(CurrentExecutablePath(), std::move(arguments));
}

bool IsRestartScheduled()
{
    std::lock_guard lock(gMutex);
    return gScheduled.has_value();
}

void CancelScheduledRestart()
{
    std::lock_guard lock(gMutex);
    gScheduled.reset();
}

pid_t RunScheduledProgram()
{
    return RunScheduledProgramAs(CurrentExecutablePath());
}

pid_t RunScheduledProgramAs(const fs::path& ownExecutable)
{
    std::optional<TScheduledProgram> program;
    {
        std::lock_guard lock(gMutex);
        // Taking the entry out under the lock means that a second call finds nothing and cannot
        // start another instance. It is gone even when the checks below refuse it.
        program.swap(gScheduled);
    }
    if (!program || program->executable.empty())
        return -1;
    // Only the program itself restarts: a program someone else put in place (a download, a name
    // from a settings file) is never run on the way out.
    std::error_code ec;
    // Compares the files themselves and not the spelling of the paths, so a link to the executable
    // passes. An error, such as a missing file, counts as different.
    if (!fs::equivalent(program->executable, ownExecutable, ec))
        return -1;
    std::vector<std::string> argv;
    argv.push_back(program->executable.string());
    argv.insert(argv.end(), program->arguments.begin(), program->arguments.end());
    std::vector<char*> args;
    // args points into the strings of argv, so argv must be complete before this loop and stay
    // unchanged until the spawn.
    for (auto& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The new instance works in the program's own folder, as the old one was started.
    const std::string folder = program->executable.parent_path().string();
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    // posix_spawn takes the path as given, without a PATH search, and returns the error number
    // instead of setting errno.
    const int error = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

bool ConfirmRestart(
    bool mainWindowUp, const std::function<bool()>& otherInstancesRunning, std::vector<std::string> arguments)
{
    // Without a main window the question is skipped, but the wait for other instances below still
    // applies.
    if (mainWindowUp && ShowMessageBox(kRestartNeededText, TMessageKind::Confirm, mbOK | mbCancel) != mrOk)
        return false;
    // Asks again after each OK, so the restart is scheduled only once no other instance is
    // reported. Cancel leaves an earlier schedule as it was.
    while (otherInstancesRunning && otherInstancesRunning()) {
        if (ShowMessageBox(kCloseOtherInstancesText, TMessageKind::Confirm, mbOK | mbCancel) != mrOk)
            return false;
    }
    ScheduleRestart(std::move(arguments));
    return true;
}

} // namespace vel
