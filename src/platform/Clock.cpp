#include "platform/Clock.h"

#include <fstream>
#include <sstream>
#include <string>
#include <time.h>
#include <unistd.h>

namespace vel {

uint64_t GetTickMs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

int64_t MsSinceProcessStart()
{
    // Field 22 of /proc/self/stat is the start time in clock ticks since boot; the command name
    // (field 2) may hold spaces, so the fields are counted from after its closing parenthesis.
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line))
        return -1;
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    for (int i = 3; i < 22 && fields >> field; ++i) { }
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks))
        return -1;
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    timespec boot {};
    if (ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0)
        return -1;
    const int64_t nowMs = int64_t(boot.tv_sec) * 1000 + boot.tv_nsec / 1000000;
    return nowMs - int64_t(startTicks * 1000 / (unsigned long long)ticksPerSecond);
}

namespace {
TSystemClock gSystemClock;
IClock* gClock = &gSystemClock;
} // namespace

IClock& Clock()
{
    return *gClock;
}

void SetClock(IClock* clock)
{
    gClock = clock ? clock : &gSystemClock;
}

} // namespace vel
