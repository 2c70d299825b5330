/*
 * Polls a condition against a steady-clock deadline, running between polls one pump shared by the
 * whole program.
 */
#include "support/WaitUntil.h"

#include <thread>

namespace vel::test {

namespace {

std::function<void()>& Pump()
{
    static std::function<void()> pump;
    return pump;
}

} // namespace

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit, TWhileWaiting meanwhile)
{
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // Checked only between polls, so a slow condition or pump can overrun the limit; a zero
        // limit asks twice.
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        if (meanwhile == TWhileWaiting::RunEvents && Pump())
            Pump()();
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

void SetWaitPump(std::function<void()> pump)
{
    Pump() = std::move(pump);
}

} // namespace vel::test
