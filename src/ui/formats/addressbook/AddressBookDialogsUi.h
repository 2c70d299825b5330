// The address book windows as the address book commands see them (IAddressBookDialogs).
#pragma once

#include "commands/handlers/AddressBookHandlers.h"

#include <QPointer>

class QWidget;

namespace vel {

class TQtAddressBookDialogs final : public IAddressBookDialogs {
public:
    explicit TQtAddressBookDialogs(QWidget* parent);
    bool AddressBooksAvailable() override;
    std::optional<std::vector<TEnvAddress>> ChooseAddresses() override;
    void ManageAddressBooks() override;

private:
    // The main window may go before the command manager does; the dialogs then have no parent.
    QPointer<QWidget> parent_;
};

// Registers the address book commands (RegisterAddressBookHandlers) with the dialogs over `parent`.
void InstallAddressBookCommandUi(TCommandManager& commands, QWidget& parent);

} // namespace vel
