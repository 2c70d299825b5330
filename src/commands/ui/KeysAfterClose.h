// Keys typed while a window closes go on to the window that takes the keyboard after it.
//
// The window system decides which window a key belongs to when it reads the key, and it reads the
// keys in batches: keys typed right after a dialog's button was pressed still name the dialog that
// has just been hidden, and Qt hands them to its focus widget, where nobody sees them. A user who
// answers a box with the keyboard and goes on typing at once would lose the first letters. The
// filter installed here catches every key the window system sends to a window that is no longer
// shown and sends it on, in the order typed, to the window that has the keyboard now: an open modal
// dialog, else the widget with the focus, else the closed window's owner, else the main window.
#pragma once

class QKeyEvent;
class QWidget;

namespace vel {

// Installs the filter on the application (once; the main window owns it).
void InstallKeysAfterClose(QWidget& mainWindow);

// The window is about to close: when it has the keyboard, the keyboard goes now to the window that
// takes it after, so that a key typed while it disappears reaches the program and not the screen
// (with a window manager the screen holds the keyboard until the manager picks the next window).
// Windows that do not call it pass the keyboard on once they are hidden.
void PassKeyboardOnClose(const QWidget& closing);

// Sends a copy of the key to the window that takes the keyboard once `closing` is hidden: for a
// window that closes on a key and lets that key go on. Its key release follows it there too.
// False when no shown window can take it.
bool HandKeyOn(const QKeyEvent& event, const QWidget* closing);

} // namespace vel
