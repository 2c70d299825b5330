// Composition input of an input method: while the user composes, the composition string stands in
// the text as typed text; each new string takes back the previous one and is typed anew, a commit
// keeps it, a cancel takes it back. The text changes run through the executor as text input.
#pragma once

#include <string>

namespace vel {

class TDoc;

// Shows a composition string (`text`), commits it (`commit` with the same text) or, with null, cancels
// the composition.
void UpdateImeComposition(TDoc& doc, const std::u16string* text, bool commit);
// Cancels a running composition.
void CancelImeComposition(TDoc& doc);
// Whether a composition string is shown.
bool CompositionRunning(TDoc& doc);

} // namespace vel
