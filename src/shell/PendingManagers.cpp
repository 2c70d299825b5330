/*
 * Refuses each text it is given, tracing the class name but not the text.
 */
#include "shell/PendingManagers.h"

#include "services/startup/ProgramTrace.h"

namespace vel {

bool TPendingClipboardManager::CopyText(const std::string&)
{
    Trace("clipboard refused a text: " + std::string(ClassName()));
    return false;
}

} // namespace vel
