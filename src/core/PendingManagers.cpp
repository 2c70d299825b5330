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

void TPendingHelpManager::ShowTopic(uint32_t topic)
{
    Trace("help topic " + std::to_string(topic) + " not shown: " + std::string(ClassName()));
}

void TPendingToolbarManager::ApplyLayout()
{
    Trace("no toolbar layout applied: " + std::string(ClassName()));
}

void TPendingRecentFiles::AddRecentDocument(const fs::path& path)
{
    Trace("no recent-documents list to add " + path.string() + " to");
}

void TPendingRecentFiles::AddRecentlyClosed(const fs::path& path)
{
    Trace("no recently-closed list to add " + path.string() + " to");
}

void TPendingRecentFiles::AddRecentFolder(const fs::path& folder)
{
    Trace("no recent-folders list to add " + folder.string() + " to");
}

} // namespace vel
