// LibreOffice run headless as an outside reader: converts a batch of files in as few starts of the
// program as it takes (its start costs far more than any one file), with a private profile. A run is
// stopped only when it has hung, never for being slow: a busy machine may take many times longer.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vel::test {

// How long an outside program may go without any progress (no processor time spent by any of its
// processes, nothing new written to its log or output folder) before it counts as hung and is
// stopped. A slow run keeps making progress however long it takes.
inline constexpr std::chrono::seconds kOutsideProgramStallLimit { 300 };

// The result of running an outside program.
struct TProcessResult {
    bool started = false;
    bool stalled = false; // stopped after making no progress for the stall limit
    int exitStatus = -1; // the exit code, or 128 + signal number
    double seconds = 0;
};

// Judges a running program's progress from what it has done so far: the processor time of its
// processes and a stamp of what it has written (any change counts). Looked at now and then; stalled
// once neither has moved for the limit.
class TStallWatch {
public:
    explicit TStallWatch(std::chrono::steady_clock::duration limit)
        : limit_(limit)
    {
    }
    bool Stalled(std::chrono::steady_clock::time_point now, uint64_t cpuTicks, uint64_t outputStamp);

private:
    std::chrono::steady_clock::duration limit_;
    std::optional<std::chrono::steady_clock::time_point> lastProgress_;
    uint64_t cpuTicks_ = 0;
    uint64_t outputStamp_ = 0;
};

// The processor time (user and system, of the processes and the children they waited for) of every
// live process in the process group, in clock ticks.
uint64_t ProcessGroupCpuTicks(int group);

// A stamp of what lies in a folder and below (names, sizes, modification times): it changes when a
// file is added, grows or is rewritten. 0 for a missing folder.
uint64_t FolderStamp(const std::filesystem::path& folder);

// Runs `argv` (argv[0] a path) as an argument list, never through a shell, in a process group of
// its own; standard output and error go to `log`. When the group makes no progress (processor time,
// the log or `outputFolder` growing) for `stallLimit`, the whole group is killed.
TProcessResult RunProcess(const std::vector<std::string>& argv, std::chrono::seconds stallLimit,
    const std::filesystem::path& log, const std::filesystem::path& outputFolder = {});

// The first executable `name` on PATH, or an empty path.
std::filesystem::path FindOnPath(const std::string& name);

// The LibreOffice program to run: $VEL_SOFFICE when set, otherwise soffice on PATH (empty when none).
std::filesystem::path FindSoffice();

// A file: URL for a local absolute path, with everything but unreserved characters and '/' escaped.
std::string FileUrl(const std::filesystem::path& path);

// Makes (or reuses) a LibreOffice profile in `profileDir` that starts as a user's installed copy
// starts: a profile made by a headless conversion never records the product version
// (ooSetupLastVersion), so every start would rerun LibreOffice's graphics self-test and cost seconds
// and tens of MiB that a user's copy does not pay. The version is recorded, then a one-line
// conversion is timed in the profile; its seconds are answered, or a negative value with `error`
// set when the profile could not be made or the self-test still ran.
double PrepareLibreOfficeProfile(
    const std::filesystem::path& soffice, const std::filesystem::path& profileDir, std::string& error);

// One batch conversion.
struct TConversion {
    std::string error; // empty when LibreOffice ran to its end
    std::string log; // what it printed
    double seconds = 0;
};

// LibreOffice takes no more than about 240 files in one start (it drops the rest without a word), so
// a longer batch is converted in starts of this many files.
inline constexpr size_t kMostFilesPerLibreOfficeRun = 200;

// Converts `files` (absolute paths) into `outDir` with `--convert-to target`, in as few LibreOffice
// runs as the limit above allows, one after the other, each keeping its profile under `profileDir`.
// A run is stopped only when it makes no progress for `stallLimit` (it has hung); however long a
// slow machine takes, a run that keeps converting ends on its own. A new profile starts with the
// product version recorded, so no start reruns LibreOffice's graphics self-test. A file LibreOffice
// cannot load simply has no output; the caller checks for each.
TConversion ConvertWithLibreOffice(const std::vector<std::filesystem::path>& files, const std::string& target,
    const std::filesystem::path& outDir, const std::filesystem::path& profileDir,
    std::chrono::seconds stallLimit = kOutsideProgramStallLimit);

} // namespace vel::test
