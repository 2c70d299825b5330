/*
 * Connects the two engine managers to the main window: the menu and dialog commands when there is
 * a command manager, the key filter when there is a hot-key manager. A missing manager skips its
 * part, and without the hot-key manager keyFilter stays null.
 */
#include "ui/commands/CommandUi.h"

#include "commands/hotkeys/HotKeyManager.h"
#include "commands/manager/CommandManager.h"
#include "ui/commands/hotkeys/HotKeyFilter.h"
#include "ui/commands/hotkeys/HotKeyForms.h"
#include "ui/commands/menus/QtMenus.h"
#include "ui/editing/envelopes/EnvelopeForm.h"
#include "ui/formats/addressbook/AddressBookDialogsUi.h"
#include "ui/formats/export/ExportDialogsUi.h"

#include <QMainWindow>

namespace vel {

TCommandUi InstallCommandUi(QMainWindow& window)
{
    TCommandUi ui;
    if (TCommandManager* commands = GetCommandManager()) {
        ui.mainMenu = InstallMainMenu(window);
        InstallExportCommandUi(*commands, window);
        InstallAddressBookCommandUi(*commands, window);
        RegisterEnvelopeCommands(*commands, &window);
    }
    if (THotKeyManager* hotKeys = GetHotKeyManager()) {
        ui.keyFilter = new THotKeyFilter(window, *hotKeys);
        QMainWindow* main = &window;
        // The filter is a child of the window, so the captured pointer stays usable for the
        // filter's calls.
        ui.keyFilter->isFullScreen = [main] { return main->isFullScreen(); };
    }
    return ui;
}

} // namespace vel
