// The utilities' share of program start-up and shut-down: the run-time state of the shared helpers
// (copied formats, the scheduled restart, the removable-drive cache, the screen resolution, the event
// listeners, the one-shot message-box state) is dropped at teardown, so one run or test never sees
// another's.
#pragma once

namespace vel {

void ResetUtilitiesState();

} // namespace vel
