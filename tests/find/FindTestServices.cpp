// The find tests run with the program's own engine services: documents are read through the load
// method and edited through the editing engine as in the program.
#include "shell/EngineStart.h"
#include "support/TestServices.h"

namespace {

void Provide(vel::TEngineServices& services)
{
    services = vel::ProgramEngineServices();
}

} // namespace

VEL_TEST_SERVICES(&Provide);
