// Envelopes in a document: an envelope is a section of its own whose page is the envelope (no
// margins, empty headers and footers) holding the return address in the style "envelope return" and
// the delivery address in the style "envelope address", placed at fractions of the envelope's width
// and height as the envelope settings say. The fonts of the two styles live in a small RTF document
// of their own (the setting "AddrFont"); a document's envelopes are the pages at its end that hold
// those styles.
#pragma once

#include "editing/executor/TypedCommands.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

class TDoc;
struct TEnvelopeOptions;

inline constexpr int32_t kEnvelopeAddressStyle = 36;
inline constexpr int32_t kEnvelopeReturnStyle = 37;

class TStyleList;

// What dcCreateEnvelope makes (Data: a pointer to this): the addresses (lines separated by CR LF or
// LF), whether the document was just made for the envelopes (its empty first paragraph then takes
// the envelope), and the style sheet that holds the envelope fonts.
struct TEnvelopeRequest {
    std::u16string Delivery;
    std::u16string Return;
    bool Fresh = false;
    const TStyleList* Fonts = nullptr;
};

// The number of laid-out pages at the document's end, never its first page, each holding a
// paragraph of an envelope style.
int32_t CountEnvelopePages(TDoc& doc);

// Whether the paragraphs of the selection's single range, or else those of the caret's page, hold an
// envelope; never when the caret is outside the main text.
bool EnvelopeSelected(TDoc& doc);

// Where an envelope lands on the printer's paper when the paper is larger than the envelope, by
// feed method (0-2 long edge first at the left, middle, right of the slot; 3-5 short edge first) and
// face; `freeWidth` and `freeHeight` are what the paper has beyond the envelope.
struct TFeedOffset {
    int32_t X = 0;
    int32_t Y = 0;
};
TFeedOffset EnvelopeFeedOffset(int method, bool faceUp, int32_t freeWidth, int32_t freeHeight);

// The envelope as the dialog's miniature, the previews and the printer see it.
struct TEnvelopeGeometry {
    int32_t Width = 0, Height = 0; // twips
    int32_t ReturnLeft = 0, ReturnTop = 0; // the return block's indent and space before
    int32_t DeliveryLeft = 0, DeliveryTop = 0; // from the page's top edge
};
TEnvelopeGeometry EnvelopeGeometryOf(const TEnvelopeOptions& options);

// dcCreateEnvelope.
// The record of dcCreateEnvelope.
struct TCreateEnvelopeArgs {
    const TEnvelopeRequest* Request = nullptr;
};
template <> struct TCommandArgsOf<dcCreateEnvelope> {
    using Type = TCreateEnvelopeArgs;
};

void RegisterEnvelopeCommands();

} // namespace vel
