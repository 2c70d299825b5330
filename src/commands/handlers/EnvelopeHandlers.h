// The Envelopes command (1200): the dialog makes envelopes for one or more addressees; it prints them
// itself, or answers the envelopes to add to the target document (a new one when none is open), which
// are added here as one step. After a print job whose last pages are envelopes, the program offers
// to print those through the same dialog.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vel {

class TCommandManager;
class TDoc;

// What "Add to Document" adds: one envelope per delivery address, with the return address; the
// address was typed (not chosen from a book) when `typedAddress` is set.
struct TEnvelopeInsertion {
    std::vector<std::u16string> Deliveries;
    std::u16string ReturnAddress;
    bool TypedAddress = false;
};

class IEnvelopeDialog {
public:
    virtual ~IEnvelopeDialog() = default;
    // The Envelopes dialog on the target document (null: no document). The envelopes to add on Add
    // to Document; nullopt when it was closed or printed.
    virtual std::optional<TEnvelopeInsertion> Envelopes(TDoc* doc) = 0;
    // After envelopes for a typed address were added: offers to keep the address in an address book.
    virtual void OfferToAddAddress(const std::u16string& address) = 0;
};

// Adds the envelopes at the end of the main text of `doc` (leaving header and footer editing first).
void AddEnvelopes(TDoc& doc, const TEnvelopeInsertion& envelopes);

// The dialog must outlive the manager's handler.
void RegisterEnvelopeDialogHandler(TCommandManager& commands, IEnvelopeDialog& dialog);

// After a print job of a document whose last pages are envelopes: offers to print them too (through
// the Envelopes dialog, with the envelope pages selected).
void OfferAttachedEnvelopes(TDoc& doc, TCommandManager& manager);

} // namespace vel
