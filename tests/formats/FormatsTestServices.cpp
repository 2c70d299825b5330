// The readers' and writers' test program runs with their services and those below them, and with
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
