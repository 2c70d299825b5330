// The program's trace of its start-up, hand-overs and shut-down: one line per step, in the order
// the steps run. It is kept in memory for the tests and, when the environment variable
// VELMORIA_TRACE names a file, appended to that file line by line as it happens, so that a test
// (or a person) can follow a running program from outside.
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
};

TProgramTrace& ProgramTrace();
inline void Trace(std::string_view line)
{
    ProgramTrace().Add(line);
}

// The file named by VELMORIA_TRACE, empty when the variable is not set.
std::filesystem::path TraceFileFromEnvironment();

} // namespace vel
