// The editing engine's test program runs with its services and stand-ins for the layers above.
#include "document/paint/PaintServices.h"
#include "editing/EditingEngineServices.h"
#include "support/DocumentStandIns.h"
#include "support/TestServices.h"

namespace {

void Provide(vel::TEngineServices& services)
{
    vel::test::ProvideDocumentStandIns(services);
    vel::ProvideEditingServices(services);
    vel::ProvidePaintServices(services);
}

} // namespace

VEL_TEST_SERVICES(&Provide);
