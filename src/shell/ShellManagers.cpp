/*
 * Holds the program-wide manager slots, which start out empty at first use.
 */
#include "shell/ShellManagers.h"

namespace vel {

IToolbarManager*& ToolbarManagerInUse()
{
    static IToolbarManager* manager = nullptr;
    return manager;
}

TShellManagers& ShellManagers()
{
    static TShellManagers managers;
    return managers;
}

} // namespace vel
