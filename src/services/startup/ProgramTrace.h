// The program's trace of its start-up, hand-overs and shut-down: one line per step, in the order
// the steps run. It is kept in memory for the tests and, when the environment variable
// VELMORIA_TRACE names a file, appended to that file line by line as it happens, so that a test
// (or a person) can follow a running program from outside. With VELMORIA_TRACE_CLOCK=1 each line
// of the file starts with the monotonic clock and the process's processor time, in microseconds.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TProgramTrace {
public:
    void Add(std::string_view line);
    std::vector<std::string> Lines() const;
    void Clear();
    // Appends every later line to the file too (an empty path stops it).
    void MirrorTo(const std::filesystem::path& file);

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::filesystem::path mirror_;
    int fd_ = -1; // the open mirror file (the process's end closes it)
};

TProgramTrace& ProgramTrace();
inline void Trace(std::string_view line)
{
    ProgramTrace().Add(line);
}

// The file named by VELMORIA_TRACE, empty when the variable is not set.
std::filesystem::path TraceFileFromEnvironment();

} // namespace vel
