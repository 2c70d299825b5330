#include "shell/dispatcher/LinkTargets.h"

#include "commands/manager/CommandManager.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "shell/ShellManagers.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "shell/dispatcher/DocFormats.h"

namespace vel {

namespace {

// LoadSave Flags bit 8: links to documents of the formats the program reads open in the program.
constexpr int32_t kLsfOpenLinkedDocs = 1 << 8;

} // namespace

bool TProgramLinkTargets::ActivateOpenDocument(const fs::path& path)
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    return dispatcher && !path.empty() && dispatcher->ActivateOpenDocument(path);
}

bool TProgramLinkTargets::OpenAsDocument(const fs::path& path)
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher || !(GetConfigMan().LoadSave().flags & kLsfOpenLinkedDocs) || !IsDocumentFileName(path))
        return false;
    std::error_code ec;
    // A link to a file that is not there goes on to the desktop's answer ("Unable to open ...").
    if (!fs::is_regular_file(path, ec))
        return false;
    // Once the program has taken the document, its loader has spoken for any failure.
    dispatcher->OpenFile(path);
    return true;
}

void TProgramLinkTargets::CopyText(const std::string& text)
{
    if (IClipboardManager* clipboard = ShellManagers().clipboard.get())
        clipboard->CopyText(text);
}

void RegisterLinkCommands(TCommandManager& commands)
{
    const TRegistrarScope scope(commands, TRegistrar::LinkCommands);
    commands.RegisterArgHandler<cmOpenLinkTarget>([](int, const std::u16string& target) {
        IDesktopLauncher* desktop = DesktopLauncher();
        if (target.empty() || !desktop)
            return;
        TProgramLinkTargets targets;
        OpenHyperlink(Utf16ToUtf8(target), GetConfigMan().TopLevelDomains(), *desktop, targets);
    });
}

} // namespace vel
