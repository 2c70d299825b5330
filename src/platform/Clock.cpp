#include "platform/Clock.h"

#include <time.h>

namespace vel {

uint64_t GetTickMs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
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
