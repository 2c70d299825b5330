#include "document/interfaces/DocumentServices.h"

#include "containers/ContainerServices.h"
#include "document/descriptions/FormatServices.h"
#include "document/fonts/FontServices.h"
#include "services/EngineServices.h"

namespace vel {

void ProvideDocumentServices(TEngineServices& services)
{
    ProvideContainerServices(services);
    ProvideFontServices(services);
    // Font and colour names come from their managers; hot-key texts and the keyboard keep the base
    // answers until the command and window layers derive their own.
    static IFormatServices formatNames;
    services.FormatNames = &formatNames;
}

} // namespace vel
