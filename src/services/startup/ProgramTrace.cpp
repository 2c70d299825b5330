#include "services/startup/ProgramTrace.h"

#include <cstdlib>
#include <ctime>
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
    // mix within a line. The file stays open: opening it for each line cost the start-up a few
    // milliseconds that a run without the trace does not spend.
    if (fd_ < 0)
        fd_ = ::open(mirror_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd_ < 0)
        return;
    std::string text = std::to_string(::getpid()) + " ";
    // VELMORIA_TRACE_CLOCK=1 puts the monotonic tick and the process's processor time before each
    // line, for finding where the start-up spends its time.
    static const bool clock = [] {
        const char* value = std::getenv("VELMORIA_TRACE_CLOCK");
        return value && *value == '1';
    }();
    if (clock) {
        timespec now {};
        timespec cpu {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        text += "[" + std::to_string(now.tv_sec * 1000000LL + now.tv_nsec / 1000) + " us, processor "
            + std::to_string(cpu.tv_sec * 1000000LL + cpu.tv_nsec / 1000) + " us] ";
    }
    text += std::string(line) + "\n";
    const ssize_t written = ::write(fd_, text.data(), text.size());
    (void)written; // a trace that cannot be written is not worth stopping for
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
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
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
