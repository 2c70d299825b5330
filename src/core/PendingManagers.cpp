/*
 * Writes each sound event and copy request to the program trace and does nothing more; CopyText
 * returns false, so callers see a refusal.
 */
#include "core/PendingManagers.h"

#include "services/startup/ProgramTrace.h"

namespace vel {

void TPendingSoundManager::OnProgramEvent(int eventId, bool repeated)
{
    Trace("event " + std::to_string(eventId) + (repeated ? " (repeated)" : "") + ": no sound, "
        + std::string(ClassName()));
}

bool TPendingClipboardManager::CopyText(const std::string&)
{
    Trace("clipboard refused a text: " + std::string(ClassName()));
    return false;
}

} // namespace vel
