/*
 * Assembles the main window's command interface in one call: the menu and the dialog commands when
 * a command manager exists, the hot-key filter when a hot-key manager exists, and the
 * keys-after-close filter in either case.
 */
#include "commands/ui/CommandUi.h"

#include "commands/hotkeys/HotKeyManager.h"
#include "commands/manager/CommandManager.h"
#include "commands/ui/HotKeyFilter.h"
#include "commands/ui/HotKeyForms.h"
#include "commands/ui/KeysAfterClose.h"
#include "commands/ui/QtMenus.h"
#include "dialogs/addressbook/AddressBookForms.h"
#include "dialogs/envelopes/EnvelopeForm.h"
#include "dialogs/print/PrintForm.h"
#include "formats/export/batch/ui/BatchConvForm.h"
#include "formats/export/epub/ui/EbookForm.h"
#include "formats/export/pdf/ui/PdfForm.h"

#include <QMainWindow>

namespace vel {

TCommandUi InstallCommandUi(QMainWindow& window)
{
    // Both pointers start null and stay so when their manager is absent, so callers must check
    // them.
    TCommandUi ui;
    if (TCommandManager* commands = GetCommandManager()) {
        ui.mainMenu = InstallMainMenu(window);
        RegisterSaveAsPdfCommand(*commands, &window);
        RegisterSaveAsEbookCommand(*commands, &window);
        RegisterBatchConversionCommand(*commands, &window);
        RegisterPrintCommands(*commands, &window);
        RegisterAddressBookCommands(*commands, &window);
        RegisterEnvelopeCommands(*commands, &window);
        RegisterHotKeyCommands(*commands, &window);
    }
    if (THotKeyManager* hotKeys = GetHotKeyManager()) {
        ui.keyFilter = new THotKeyFilter(window, *hotKeys);
        QMainWindow* main = &window;
        // Captures the window's address, so the filter may ask this only while the window lives.
        ui.keyFilter->isFullScreen = [main] { return main->isFullScreen(); };
    }
    InstallKeysAfterClose(window);
    return ui;
}

} // namespace vel
