/*
 * Points the engine's language pack opener at one static zip opener that outlives the call.
 */
#include "containers/ContainerServices.h"

#include "containers/zip/ZipPackSource.h"
#include "services/EngineServices.h"

namespace vel {

void ProvideContainerServices(TEngineServices& services)
{
    static TZipLanguagePackOpener packs;
    services.LanguagePackOpener = &packs;
}

} // namespace vel
