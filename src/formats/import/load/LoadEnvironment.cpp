#include "formats/import/load/LoadEnvironment.h"

#include "services/Engine.h"

namespace vel {

TLoadEnvironment& LoadEnvironment()
{
    static TLoadEnvironment environment;
    return environment;
}

void ResetLoadEnvironment()
{
    LoadEnvironment() = TLoadEnvironment {};
}

VEL_ENGINE_UNIT(
    TEngineUnitOrder::RtfKeywords, "load environment", ResetLoadEnvironment, ResetLoadEnvironment);

} // namespace vel
