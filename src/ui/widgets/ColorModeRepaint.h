// After the colour mode changes, every window draws itself again in the new colours: the picture
// layout previews are dropped so that they are drawn anew, and each widget gets a colour-mode event
// first, so that controls that keep colours or pictures of their own (hyper boxes, trees, the
// picture dialog's tiles) take the new ones before they repaint.
#pragma once

#include <QEvent>
#include <QPalette>
#include <cstdint>

namespace vel {

// The event a widget receives when the colour mode changed (before it is repainted).
QEvent::Type ColorModeChangeEventType();

// The palette of the whole interface in a mode of the program's own colours: the interface colour
// (0x00BBGGRR) as the windows' colour, light text on a dark one and black on a light one.
QPalette InterfacePalette(int32_t interfaceColor);
// Gives the application the palette of the mode in force: the desktop's for the light mode and
// while the mode follows the desktop, the interface colour's for a dark or custom mode the user
// chose (menus, bars, panels and dialogs alike).
void ApplyInterfaceColors();
// The desktop's palette, also while a mode of the program's own colours is in force.
QPalette DesktopPalette();

// Applies the interface colours, frees the previews, tells every widget of every window and
// repaints them.
void RepaintAfterColorModeChange();

// Makes RepaintAfterColorModeChange run after every change of the colour mode, and the automatic
// mode follow the desktop's scheme while the program runs.
void InstallColorModeRepaint();

} // namespace vel
