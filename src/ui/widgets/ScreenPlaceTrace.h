// The places a widget traces for runs followed from outside are places on the screen: when its
// window moves, they move with it and are traced again.
#pragma once

#include <functional>

class QWidget;

namespace vel {

// Calls `retrace` each time the window holding `widget` moves or shows; once per widget (a later
// call for the same widget only follows the window it lies in now).
void RetraceWhenWindowMoves(QWidget* widget, std::function<void()> retrace);

} // namespace vel
