/*
 * Types addresses picked in a dialog into the target document as one typing command, and opens the
 * address book manager.
 */
#include "commands/handlers/AddressBookHandlers.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "editing/executor/TypedCommands.h"
#include "editing/typing/TypingCommands.h"
#include "platform/Memory.h"
#include "services/CommandIds.h"

namespace vel {

// Two addresses A and B give A, line end, empty line, B, line end: the extra break goes before
// each address but the first, so none trails. An empty list gives empty text.
std::u16string AddressesText(const std::vector<TEnvAddress>& addresses)
{
    std::u16string text;
    for (size_t i = 0; i < addresses.size(); ++i)
        text += (i > 0 ? u"\r\n" : u"") + addresses[i].Address + u"\r\n";
    return text;
}

void RegisterAddressBookHandlers(TCommandManager& commands, IAddressBookDialogs& dialogs)
{
    const TRegistrarScope scope(commands, TRegistrar::AddressBooks);
    // The handlers run after this function has returned, so they capture copies of these pointers
    // rather than the reference parameters.
    TCommandManager* manager = &commands;
    IAddressBookDialogs* ask = &dialogs;
    commands.RegisterHandler(cmInsertAddresses, [manager, ask](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc || !ask->AddressBooksAvailable())
            return;
        const std::optional<std::vector<TEnvAddress>> chosen = ask->ChooseAddresses();
        // The document may have gone while the dialog was open.
        if (!chosen || chosen->empty() || manager->GetTargetDoc() != doc)
            return;
        const std::u16string text = AddressesText(*chosen);
        TMemory block;
        // Append takes a size in bytes, hence the factor.
        block.Append(text.data(), text.size() * sizeof(char16_t));
        ExecuteCommand<dcTypeText>(*doc, { .Text = &block });
    });
    commands.RegisterHandler(cmAddressBooks, [ask](int) { ask->ManageAddressBooks(); });
}

} // namespace vel
