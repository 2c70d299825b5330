// velcore gathers the engine's layers into one library for the program and the tools.
#include "services/Engine.h"

namespace vel {

// The version the program reports.
const char* VelcoreVersion()
{
    return "0.1.0";
}

} // namespace vel
