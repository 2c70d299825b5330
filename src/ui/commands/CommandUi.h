// The command manager's part of the main window: the menu bar built from the menu resources ("MAIN")
// and the event filter that hands the window's keys to the hot-key manager. The program shell
// installs both when it creates the main window; the window owns them.
#pragma once

class QMainWindow;

namespace vel {

class THotKeyFilter;
class TQtMenu;

struct TCommandUi {
    TQtMenu* mainMenu = nullptr;
    THotKeyFilter* keyFilter = nullptr;
};

// Builds the main menu into the window's menu bar and installs the key filter (when the engine has
// its hot-key manager).
TCommandUi InstallCommandUi(QMainWindow& window);

} // namespace vel
