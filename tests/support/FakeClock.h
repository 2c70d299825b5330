// A clock the test drives, in force for as long as it lives: the program's timing rules (a slider
// resting, an interval passing) are checked against time the test moves on, never against the
// machine's clock, so a slow or busy machine cannot change what they see.
#pragma once

#include "platform/Clock.h"

#include <cstdint>

namespace vel::test {

class TFakeClock final : public IClock {
public:
    explicit TFakeClock(uint64_t start = 100000)
        : now_(start)
    {
        SetClock(this);
    }
    ~TFakeClock() override { SetClock(nullptr); }
    TFakeClock(const TFakeClock&) = delete;
    TFakeClock& operator=(const TFakeClock&) = delete;

    uint64_t TickMs() const override { return now_; }
    void Advance(uint64_t ms) { now_ += ms; }

private:
    uint64_t now_;
};

} // namespace vel::test
