// The services' test program runs with stand-ins for everything above the services.
#include "support/TestServices.h"

VEL_TEST_SERVICES(&vel::test::ProvideServiceStandIns);
