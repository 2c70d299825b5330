// Whether the user's input waits: the question a long piece of work done in slices on the main
// thread asks to give way to a key, a click, the wheel or the pointer moving.
#pragma once

namespace vel {

// True when the user pressed or released a key or a button, turned the wheel or moved the pointer
// since the last question, while the program is the active one, and while the window has not yet
// painted what a key, click or wheel turn it received did. Work the program queued for itself
// (repaints, timers, objects deleted later) never counts otherwise. On an X11 display it reads the
// input events the server reports on a connection of its own; elsewhere only input the program
// received counts.
bool UserInputWaiting();

// Whether a key, click or wheel turn the program received has not yet been shown by a paint of the
// window (for at most a short while): work that can wait should not start before that paint.
bool UserInputAwaitsPaint();

// Whether the question can be answered where the program runs (an X11 display with the input
// extension). Opens the probe's connection at the first call.
bool UserInputProbeAvailable();

} // namespace vel
