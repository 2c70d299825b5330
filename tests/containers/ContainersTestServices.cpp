// The containers' test program runs with their own services and stand-ins for the services below.
#include "containers/ContainerServices.h"
#include "support/TestServices.h"

namespace {

void Provide(vel::TEngineServices& services)
{
    vel::test::ProvideServiceStandIns(services);
    vel::ProvideContainerServices(services);
}

} // namespace

VEL_TEST_SERVICES(&Provide);
