// After the colour mode changes, every window draws itself again in the new colours: the picture
// layout previews are dropped so that they are drawn anew, and each widget gets a colour-mode event
// first, so that controls that keep colours or pictures of their own (hyper boxes, trees, the
// picture dialog's tiles) take the new ones before they repaint.
#pragma once

#include <QEvent>

namespace vel {

// The event a widget receives when the colour mode changed (before it is repainted).
QEvent::Type ColorModeChangeEventType();

// Frees the previews, tells every widget of every window and repaints them.
void RepaintAfterColorModeChange();

// Makes RepaintAfterColorModeChange run after every change of the colour mode, and the automatic
// mode follow the desktop's scheme while the program runs.
void InstallColorModeRepaint();

} // namespace vel
