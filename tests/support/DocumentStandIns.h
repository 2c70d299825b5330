// Stand-ins for the engine services above the document, for the test programs of the document and
// the layers that do not have them all: each answers as the program answered before that layer was
// reached (no layout keeps pages, nothing is painted, lists are not renumbered, nothing is loaded or
// saved), and the parts of the program that have no engine yet answer with their headless forms.
#pragma once

#include "services/EngineServices.h"

namespace vel::test {

// Fills every member; the test program's own layers then replace what they implement.
void ProvideDocumentStandIns(TEngineServices& services);

} // namespace vel::test
