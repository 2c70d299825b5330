// The painters' test program runs with the painters' services and stand-ins for the layers above.
#include "document/paint/PaintServices.h"
#include "support/DocumentStandIns.h"
#include "support/TestServices.h"

namespace {

void Provide(vel::TEngineServices& services)
{
    vel::test::ProvideDocumentStandIns(services);
    vel::ProvidePaintServices(services);
}

} // namespace

VEL_TEST_SERVICES(&Provide);
