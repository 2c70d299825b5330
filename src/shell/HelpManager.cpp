/*
 * Builds the opener of the help pages and fetches it from the shell's slot, null when another type
 * sits there.
 */
#include "shell/HelpManager.h"

namespace vel {

THelpManager::THelpManager()
    : pages_(DefaultHelpRoot(), 0)
{
}

THelpManager::THelpManager(fs::path root, int language, IDesktopLauncher* launcher)
    : pages_(std::move(root), language, launcher)
{
}

THelpManager* HelpManager()
{
    return dynamic_cast<THelpManager*>(ShellManagers().help.get());
}

} // namespace vel
