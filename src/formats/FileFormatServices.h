// The engine services that the readers and writers of whole documents answer: the load method and
// the save method (IDocLoader, IDocSaver).
#pragma once

namespace vel {

struct TEngineServices;

// Sets the members of the set that this layer implements (and those of the layers below it).
void ProvideFileFormatServices(TEngineServices& services);

} // namespace vel
