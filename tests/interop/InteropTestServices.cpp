// This test program runs with the program's own engine services.
#include "shell/EngineStart.h"
#include "support/TestServices.h"

namespace {

void Provide(vel::TEngineServices& services)
{
    services = vel::ProgramEngineServices();
}

} // namespace

VEL_TEST_SERVICES(&Provide);
