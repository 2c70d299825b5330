#include "core/ShellCommandHost.h"

#include "core/ShellManagers.h"

namespace vel {

bool TShellCommandHost::OpenDocument(const std::filesystem::path& path)
{
    IDocDispatcher* dispatcher = ShellManagers().dispatcher.get();
    if (!dispatcher)
        return TNoWindowsHost::OpenDocument(path);
    dispatcher->OpenHandedOverFile(path, false);
    return dispatcher->ActivateOpenDocument(path);
}

bool TShellCommandHost::CopyText(const std::string& text)
{
    IClipboardManager* clipboard = ShellManagers().clipboard.get();
    return clipboard && clipboard->CopyText(text);
}

} // namespace vel
