#include "core/ShellCommandHost.h"

#include "core/ShellManagers.h"
#include "core/dispatcher/DocDispatcher.h"

namespace vel {

bool TShellCommandHost::OpenDocument(const std::filesystem::path& path)
{
    IDocDispatcher* dispatcher = ShellManagers().dispatcher.get();
    if (!dispatcher)
        return TNoWindowsHost::OpenDocument(path);
    dispatcher->OpenHandedOverFile(path, false);
    return dispatcher->ActivateOpenDocument(path);
}

std::vector<TDoc*> TShellCommandHost::OpenDocs()
{
    std::vector<TDoc*> docs;
    if (TDocDispatcher* dispatcher = GetDocDispatcher())
        for (const auto& doc : dispatcher->OpenDocs())
            docs.push_back(doc.get());
    return docs;
}

TDoc* TShellCommandHost::ActiveDoc()
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    return dispatcher ? dispatcher->GetActiveDoc() : nullptr;
}

bool TShellCommandHost::CopyText(const std::string& text)
{
    IClipboardManager* clipboard = ShellManagers().clipboard.get();
    return clipboard && clipboard->CopyText(text);
}

} // namespace vel
