// The commands' test program runs with the services of the readers, writers and editing engine and
// the headless forms of the parts of the program above them, as the program does.
#include "formats/FileFormatServices.h"
#include "support/DocumentStandIns.h"
#include "support/TestServices.h"

namespace {

void Provide(vel::TEngineServices& services)
{
    vel::test::ProvideDocumentStandIns(services);
    vel::ProvideFileFormatServices(services);
}

} // namespace

VEL_TEST_SERVICES(&Provide);
