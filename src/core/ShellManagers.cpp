/*
 * Hands out one TShellManagers, built on the first call.
 */
#include "core/ShellManagers.h"

namespace vel {

TShellManagers& ShellManagers()
{
    static TShellManagers managers;
    return managers;
}

} // namespace vel
