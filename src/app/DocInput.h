// The one place where Qt's input events reach a document window. Every key, mouse, wheel and input
// method event of the document view comes through TranslateDocInput, which turns it into the key
// codes and mouse records the document's handlers take.
#pragma once

class QEvent;

namespace vel {

class TDocForm;

// True when the event was taken.
bool TranslateDocInput(TDocForm& form, QEvent& event);

} // namespace vel
