// The address book commands: Insert addresses types the addresses the user chooses at the caret,
// each ended by a line end and separated by one more; Address books opens the books' manager. The
// windows are asked through IAddressBookDialogs, which the program's windows install.
#pragma once

#include "formats/addressbook/AddressBook.h"

#include <optional>
#include <string>
#include <vector>

namespace vel {

class TCommandManager;

class IAddressBookDialogs {
public:
    virtual ~IAddressBookDialogs() = default;
    // Whether an address book exists; when none does, offers to open the Address Books dialog.
    virtual bool AddressBooksAvailable() = 0;
    // The addresses chosen from a book, in the book's order; nullopt on Cancel.
    virtual std::optional<std::vector<TEnvAddress>> ChooseAddresses() = 0;
    // The Address Books dialog.
    virtual void ManageAddressBooks() = 0;
};

// The text Insert addresses types for the chosen addresses.
std::u16string AddressesText(const std::vector<TEnvAddress>& addresses);

// Registers Insert addresses and Address books. The dialogs must outlive the manager's handlers.
void RegisterAddressBookHandlers(TCommandManager& commands, IAddressBookDialogs& dialogs);

} // namespace vel
