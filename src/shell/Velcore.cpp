#include "shell/Velcore.h"

namespace vel {

const char* VelcoreVersion()
{
    return "0.1.0";
}

} // namespace vel
