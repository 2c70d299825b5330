// Time sources: a millisecond tick from a monotonic clock (it never wraps), and an interface
// through which the core reads the time so tests can drive it.
#pragma once

#include <cstdint>

namespace vel {

// Milliseconds since an arbitrary start, from CLOCK_MONOTONIC; 64 bits, so it does not wrap.
uint64_t GetTickMs();

// Milliseconds since this process was started (from the kernel's record of the start, so the time the
// loader took counts too); -1 when unknown. For the program's trace of how fast it shows up.
int64_t MsSinceProcessStart();

// Where the core asks for the time. The program uses TSystemClock; tests hand in a fake.
class IClock {
public:
    virtual ~IClock() = default;
    virtual uint64_t TickMs() const = 0;
};

class TSystemClock final : public IClock {
public:
    uint64_t TickMs() const override { return GetTickMs(); }
};

// The clock in force (the system clock unless a test installed another).
IClock& Clock();
// Installs a clock (tests); nullptr restores the system clock.
void SetClock(IClock* clock);

} // namespace vel
