// The layout's test program runs with the layout's services and stand-ins for the layers above.
#include "document/layout/LayoutServices.h"
#include "support/DocumentStandIns.h"
#include "support/TestServices.h"

namespace {

void Provide(vel::TEngineServices& services)
{
    vel::test::ProvideDocumentStandIns(services);
    vel::ProvideLayoutServices(services);
}

} // namespace

VEL_TEST_SERVICES(&Provide);
