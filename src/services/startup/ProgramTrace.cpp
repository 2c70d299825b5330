#include "services/startup/ProgramTrace.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace vel {

void TProgramTrace::Add(std::string_view line)
{
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
    if (mirror_.empty())
        return;
    // One write per line with O_APPEND, so lines of several processes tracing into one file never
    // mix within a line.
    const int fd = ::open(mirror_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    std::string text = std::to_string(::getpid()) + " " + std::string(line) + "\n";
    const ssize_t written = ::write(fd, text.data(), text.size());
    (void)written; // a trace that cannot be written is not worth stopping for
    ::close(fd);
}

std::vector<std::string> TProgramTrace::Lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

void TProgramTrace::Clear()
{
    std::lock_guard lock(mutex_);
    lines_.clear();
}

void TProgramTrace::MirrorTo(const std::filesystem::path& file)
{
    std::lock_guard lock(mutex_);
    mirror_ = file;
}

TProgramTrace& ProgramTrace()
{
    static TProgramTrace trace;
    return trace;
}

std::filesystem::path TraceFileFromEnvironment()
{
    const char* file = std::getenv("VELMORIA_TRACE");
    return file && *file ? std::filesystem::path(file) : std::filesystem::path();
}

} // namespace vel
