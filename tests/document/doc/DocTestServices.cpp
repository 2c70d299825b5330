// The document's test program runs with the document's services and stand-ins for the layers above.
#include "document/interfaces/DocumentServices.h"
#include "support/DocumentStandIns.h"
#include "support/TestServices.h"

namespace {

void Provide(vel::TEngineServices& services)
{
    vel::test::ProvideDocumentStandIns(services);
    vel::ProvideDocumentServices(services);
}

} // namespace

VEL_TEST_SERVICES(&Provide);
