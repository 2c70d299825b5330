// The documents behind envelopes: the small RTF document that holds the fonts of the two envelope
// styles (kept in the setting "AddrFont"), and the road by which the Envelopes dialog adds its
// envelopes to a document.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vel {

class TDoc;

// A windowless document holding the envelope styles: the stored RTF text when it loads and has both
// styles, else the built-in one (the stored text is then emptied, so a damaged setting does not
// come back).
std::unique_ptr<TDoc> OpenEnvelopeFontsDoc(std::string& addrFont);

// The fonts document as the setting keeps it: RTF on one line; empty when it cannot be written.
std::string EnvelopeFontsRtf(TDoc& fonts);

// Adds one envelope per delivery address at the caret with the envelope settings and fonts: one
// dcCreateEnvelope each, every one after the first undone together with the one before. `fresh`
// says the document was just made for the envelopes: its empty first paragraph takes the first one.
void InsertEnvelopes(
    TDoc& doc, const std::vector<std::u16string>& deliveries, const std::u16string& ret, bool fresh);

// A new document that nobody sees holding only the envelopes, laid out to its end, for printing or
// previewing them.
std::unique_ptr<TDoc> NewEnvelopeDocument(
    const std::vector<std::u16string>& deliveries, const std::u16string& ret);

} // namespace vel
