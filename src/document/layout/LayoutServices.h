// The engine services that the layout answers: lines, page layout and zoom for the model and the
// document below it (ILayoutService).
#pragma once

namespace vel {

struct TEngineServices;

// Sets the members of the set that this layer implements (and those of the layers below it).
void ProvideLayoutServices(TEngineServices& services);

} // namespace vel
