// The fonts' test program answers the model's font questions with its own font manager.
#include "document/fonts/FontServices.h"
#include "support/TestServices.h"

namespace {

void Provide(vel::TEngineServices& services)
{
    vel::test::ProvideServiceStandIns(services);
    vel::ProvideFontServices(services);
}

} // namespace

VEL_TEST_SERVICES(&Provide);
