/*
 * Each accessor returns a reference to one program-wide static, initially clear.
 */
#include "shell/mainwin/ShellFlags.h"

namespace vel {

uint32_t& EditRunFlags()
{
    static uint32_t flags = 0;
    return flags;
}

TShellRequests& ShellRequests()
{
    static TShellRequests requests;
    return requests;
}

} // namespace vel
