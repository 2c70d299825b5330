// Keys typed ahead of a dialog. A dialog that a key or a menu opens takes a moment to come up and
// take the keyboard; a user who knows it is coming types on: Ctrl+S and the file name at once, Enter
// for a proposal. Until the dialog has the focus, the window system sends those keys to the window
// under it, which the dialog blocks, and the toolkit drops them; the keys already read when the
// dialog opens are dropped the same way. Likewise the keys typed right after a dialog is answered
// reach the closed dialog until the window under it has the focus back. Instead they are kept, in
// order, and handed to the window that has the focus once it takes keys (the dialog, or the window
// under a closed one), before any key typed later. A dialog that closes gives the keyboard back to
// the window it came from, as a window manager would.
#pragma once

#include <memory>

class QEvent;
class QObject;

namespace vel {

class TTypeAhead {
public:
    // The keeper of the running application's keys on an X11 display; null elsewhere (a display
    // without a window manager of its own to ask). Made once the application object exists.
    static std::unique_ptr<TTypeAhead> Start();
    virtual ~TTypeAhead() = default;

    // Sees every event the application is about to deliver; true when the event is taken (a key
    // for a window that no longer takes keys, to be handed on later) and must not be delivered.
    virtual bool Take(QObject* receiver, QEvent* event) = 0;
};

} // namespace vel
