// The command manager's part of the main window: the menu bar built from the menu resources ("MAIN"),
// the event filter that hands the window's keys to the hot-key manager and the one that sends keys
// typed as a dialog closes on to the window after it. The program shell installs them when it
// creates the main window; the window owns them.
#pragma once

class QMainWindow;

namespace vel {

class THotKeyFilter;
class TQtMenu;

struct TCommandUi {
    TQtMenu* mainMenu = nullptr;
    THotKeyFilter* keyFilter = nullptr;
};

// Builds the main menu into the window's menu bar and installs the key filters (the hot-key filter
// when the engine has its hot-key manager).
TCommandUi InstallCommandUi(QMainWindow& window);

} // namespace vel
