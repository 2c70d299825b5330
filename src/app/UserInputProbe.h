// Whether the user's input waits: the question a long piece of work done in slices on the main
// thread asks to give way to a key, a click, the wheel or the pointer moving.
#pragma once

namespace vel {

// True when the user pressed or released a key or a button, turned the wheel or moved the pointer
// since the last question, while the program is the active one. Work the program queued for itself
// (repaints, timers, objects deleted later) never counts. On an X11 display it reads the input
// events the server reports on a connection of its own; elsewhere it always answers false.
bool UserInputWaiting();

// Whether the question can be answered where the program runs (an X11 display with the input
// extension). Opens the probe's connection at the first call.
bool UserInputProbeAvailable();

} // namespace vel
