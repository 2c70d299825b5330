// The utilities' share of program start-up and shut-down: the run-time state of the shared helpers
// (copied formats, the scheduled restart, the removable-drive cache, the screen resolution, the event
// listeners, the one-shot message-box state) is dropped at teardown, so one run or test never sees
// another's.
#pragma once

namespace vel {

// The utilities' set-up: raises the start-up flag.
void SetUpUtilities();
void ResetUtilitiesState();

} // namespace vel
