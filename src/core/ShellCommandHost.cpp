/*
 * Answers commands that need the running program, taking documents from the dispatcher and the
 * clipboard from the shell managers or the UI presenters. Opening a document without a dispatcher,
 * and any fact but ClipboardPasteable, falls back to TNoWindowsHost. Otherwise a missing manager
 * gives an empty list, null, false or 0.
 */
#include "core/ShellCommandHost.h"

#include "core/ShellManagers.h"
#include "core/dispatcher/DocDispatcher.h"
#include "document/services/ImportServices.h"
#include "document/services/ShellServices.h"
#include "document/services/UiPresenters.h"
#include "services/EngineServices.h"
#include "services/clipboard/ClipFormats.h"

namespace vel {

bool TShellCommandHost::OpenDocument(const std::filesystem::path& path)
{
    IDocDispatcher* dispatcher = ShellManagers().dispatcher.get();
    if (!dispatcher)
        return TNoWindowsHost::OpenDocument(path);
    dispatcher->OpenHandedOverFile(path, false);
    // OpenHandedOverFile returns nothing, so activating the same path afterwards supplies the
    // result.
    return dispatcher->ActivateOpenDocument(path);
}

std::vector<TDoc*> TShellCommandHost::OpenDocs()
{
    // The pointers are borrowed; the dispatcher's own list keeps the documents.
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

int TShellCommandHost::Fact(THostFact fact, int arg)
{
    if (fact != THostFact::ClipboardPasteable)
        return TNoWindowsHost::Fact(fact, arg);
    IClipboard* clipboard = UiPresenters().Clipboard;
    if (!clipboard)
        return 0;
    std::unique_ptr<IClipOffer> offer = clipboard->Open(std::chrono::milliseconds(0));
    // A null offer counts as nothing to paste.
    return offer && ClassifyClip(*offer, std::chrono::milliseconds(200)) != ckNone ? 1 : 0;
}

} // namespace vel
