// LibreOffice run headless as an outside reader: converts a batch of files in as few starts of the
// program as it takes (its start costs far more than any one file), with a private profile and a
// time limit.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace vel::test {

// The result of running an outside program.
struct TProcessResult {
    bool started = false;
    bool timedOut = false;
    int exitStatus = -1; // the exit code, or 128 + signal number
    double seconds = 0;
};

// Runs `argv` (argv[0] a path) as an argument list, never through a shell, in a process group of
// its own; standard output and error go to `log`. Past `timeout` the whole group is killed.
TProcessResult RunProcess(
    const std::vector<std::string>& argv, std::chrono::seconds timeout, const std::filesystem::path& log);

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
    std::string error; // empty when LibreOffice ran and finished in time
    std::string log; // what it printed
    double seconds = 0;
};

// LibreOffice takes no more than about 240 files in one start (it drops the rest without a word), so
// a longer batch is converted in starts of this many files.
inline constexpr size_t kMostFilesPerLibreOfficeRun = 200;

// Converts `files` (absolute paths) into `outDir` with `--convert-to target`, in as few LibreOffice
// runs as the limit above allows, one after the other, each keeping its profile under `profileDir`;
// `timeout` bounds them all together. A new profile starts with the product version recorded, so no
// start reruns LibreOffice's graphics self-test. A file LibreOffice cannot load simply has no output;
// the caller checks for each.
TConversion ConvertWithLibreOffice(const std::vector<std::filesystem::path>& files, const std::string& target,
    const std::filesystem::path& outDir, const std::filesystem::path& profileDir,
    std::chrono::seconds timeout);

} // namespace vel::test
