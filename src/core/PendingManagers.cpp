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

std::vector<fs::path> TPendingDocDispatcher::FindSafeCopies()
{
    Trace("Safe Copies not looked for: " + std::string(ClassName()));
    return {};
}

bool TPendingDocDispatcher::HasDocumentsToReopen()
{
    return false;
}

void TPendingDocDispatcher::Request(const fs::path& path, std::string_view how)
{
    requests_.push_back({ std::string(how), path });
    Trace("cannot " + std::string(how) + " " + path.string() + ": " + std::string(ClassName()));
    if (changed_)
        changed_();
}

void TPendingDocDispatcher::OpenStartupDocuments(const TCommandLine& line)
{
    for (const fs::path& file : line.files)
        Request(file, line.mode == cmPrintAndQuit ? "print" : "open");
}

void TPendingDocDispatcher::OpenHandedOverFile(const fs::path& path, bool print)
{
    Request(path, print ? "print" : "open");
}

bool TPendingDocDispatcher::ActivateOpenDocument(const fs::path&)
{
    return false;
}

bool TPendingDocDispatcher::CloseAllDocuments()
{
    return true; // nothing is open
}

} // namespace vel
