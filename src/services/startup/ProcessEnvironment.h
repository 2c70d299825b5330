// The process's start-up state: where the program runs from, whether it is a portable copy, the
// command line, and the flags the start-up, the main loop and the shut-down share. The first unit
// of the program's set-up fills it from the arguments main() received; a run without arguments
// (the tools, the tests) leaves the folders and the command line as they are.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

inline constexpr std::string_view kProgramTitle = "Velmoria Word Processor";

struct TProcessState {
    fs::path exePath; // the running executable
    fs::path programFolder; // its folder
    fs::path programDrive; // the mount point of its file system
    bool runsFromRemovableDrive = false;
    bool portableMode = false;
    bool anotherInstanceRuns = false;
    // Raised by the utilities' set-up and lowered when the start-up documents are open: timers and
    // idle work wait for it.
    bool startingUp = false;
    bool terminate = false; // the main loop stops on it
    bool driveQueryRemove = false; // the program's own removable drive is about to go
    bool driveRemoved = false; // it is gone: nothing is written at exit
    bool settingsSaved = false; // the settings were saved already (log-off, print-and-quit)
};

TProcessState& ProcessState();

// main() hands its arguments over before the set-up runs (nothing: a run without them).
void SetProcessArguments(std::optional<std::vector<std::string>> args);

// A portable copy keeps its data beside itself: it runs from a removable drive, or it lies outside
// the system's program folders and has its settings file beside it.
bool IsPortableInstallation(const fs::path& programFolder, bool removableDrive);

} // namespace vel
