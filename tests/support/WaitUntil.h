// Waiting for something the program under test does: a window shown, a file written, a line traced.
// Every wait in the tests is for a condition, polled until it holds; the one limit below only keeps a
// hung program from holding up the run, and a machine however slow or busy never comes near it.
#pragma once

#include <chrono>
#include <functional>

namespace vel::test {

// Long enough for the slowest start of the program on two busy cores many times over: a wait that
// runs out means the program hangs (or never does the thing), not that the machine is slow.
inline constexpr std::chrono::seconds kHangLimit { 120 };
// The same in milliseconds, for the waits of Qt's processes and sockets.
inline constexpr int kHangLimitMs = int(std::chrono::milliseconds(kHangLimit).count());

// Whether the test's own event loop runs while it waits: it does, unless the test watches input
// that must stay queued meanwhile.
enum class TWhileWaiting { RunEvents, HoldEvents };

// Polls `done` until it holds (true) or `limit` has passed (false; `done` is asked once more at the
// end). Between polls the pump installed below runs (unless events are held), so that a test with a
// Qt event loop keeps its own windows and timers going while it waits.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kHangLimit,
    TWhileWaiting meanwhile = TWhileWaiting::RunEvents);

// What runs between two polls (nothing but a short rest unless a test environment installs one, as
// the window tests install Qt's event processing). Null restores the rest.
void SetWaitPump(std::function<void()> pump);

} // namespace vel::test
