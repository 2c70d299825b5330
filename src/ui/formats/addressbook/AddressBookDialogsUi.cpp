/*
 * Forwards the address book commands' dialog requests to the address book forms, with the main
 * window as their parent.
 */
#include "ui/formats/addressbook/AddressBookDialogsUi.h"

#include "ui/formats/addressbook/AddressBookForms.h"

#include <QWidget>

#include <memory>

namespace vel {

TQtAddressBookDialogs::TQtAddressBookDialogs(QWidget* parent)
    : parent_(parent)
{
}

bool TQtAddressBookDialogs::AddressBooksAvailable()
{
    return vel::AddressBooksAvailable(parent_.data());
}

std::optional<std::vector<TEnvAddress>> TQtAddressBookDialogs::ChooseAddresses()
{
    // The empty path leaves no book out, and a cancelled dialog becomes nullopt.
    std::vector<TEnvAddress> chosen;
    if (!vel::ChooseAddresses({}, chosen, true, parent_.data()))
        return std::nullopt;
    return chosen;
}

void TQtAddressBookDialogs::ManageAddressBooks()
{
    TManageAddrBookForm form(parent_.data());
    form.exec();
}

void InstallAddressBookCommandUi(TCommandManager& commands, QWidget& parent)
{
    // One set per main window; a new main window's set replaces the handlers of the old one.
    static std::unique_ptr<TQtAddressBookDialogs> dialogs;
    auto made = std::make_unique<TQtAddressBookDialogs>(&parent);
    RegisterAddressBookHandlers(commands, *made);
    // This destroys the previous set, so it comes after the new one has been registered.
    dialogs = std::move(made);
}

} // namespace vel
