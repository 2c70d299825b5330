// The engine services that the font and colour managers answer: the model's questions about fonts go
// to the program's font manager.
#pragma once

namespace vel {

struct TEngineServices;

// Sets the members of the set that this layer implements.
void ProvideFontServices(TEngineServices& services);

} // namespace vel
