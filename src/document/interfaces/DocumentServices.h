// The engine services that the document layer answers (the names in format descriptions come from
// the font and colour managers), with those of the layers below it.
#pragma once

namespace vel {

struct TEngineServices;

// Sets the members of the set that this layer implements (and those of the layers below it).
void ProvideDocumentServices(TEngineServices& services);

} // namespace vel
