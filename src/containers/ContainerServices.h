// The engine services that the container libraries answer: language packs are zip files.
#pragma once

namespace vel {

struct TEngineServices;

// Sets the members of the set that this layer implements.
void ProvideContainerServices(TEngineServices& services);

} // namespace vel
