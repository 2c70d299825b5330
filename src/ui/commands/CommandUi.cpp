#include "ui/commands/CommandUi.h"

#include "commands/hotkeys/HotKeyManager.h"
#include "commands/manager/CommandManager.h"
#include "ui/commands/hotkeys/HotKeyFilter.h"
#include "ui/commands/hotkeys/HotKeyForms.h"
#include "ui/commands/menus/QtMenus.h"
#include "ui/editing/envelopes/EnvelopeForm.h"
#include "ui/formats/addressbook/AddressBookForms.h"
#include "ui/formats/export/batch/BatchConvForm.h"
#include "ui/formats/export/epub/EbookForm.h"
#include "ui/formats/export/pdf/PdfForm.h"
#include "ui/formats/export/print/PrintForm.h"

#include <QMainWindow>

namespace vel {

TCommandUi InstallCommandUi(QMainWindow& window)
{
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
        ui.keyFilter->isFullScreen = [main] { return main->isFullScreen(); };
    }
    return ui;
}

} // namespace vel
