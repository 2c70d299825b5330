// The model's test program has no font registry: the model's font questions get neutral answers.
#include "support/NoFontRegistry.h"
#include "support/TestServices.h"

namespace {

void Provide(vel::TEngineServices& services)
{
    vel::test::ProvideServiceStandIns(services);
    static vel::test::TNoFontRegistry fonts;
    services.ModelFonts = &fonts;
}

} // namespace

VEL_TEST_SERVICES(&Provide);
