/*
 * Applies a caller's change to the default template once the user agrees, then saves the template
 * under its own path. Confirmation, folder, loading, change and saving follow in that order, and a
 * refusal or failure returns false before the change is made or, for saving, after it.
 */
#include "editing/formatting/ui/DefaultTemplate.h"

#include "core/dispatcher/DocDispatcher.h"
#include "document/doc/Doc.h"
#include "document/services/ImportServices.h"
#include "formats/export/save/DocSave.h"
#include "services/MessageBox.h"

#include <string>

namespace vel {

bool ApplyToDefaultTemplate(std::string_view question, const std::function<void(TDoc&)>& apply)
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher)
        return false;
    // The question shows the template's name without its extension.
    const std::string name(kNormalTemplate.substr(0, kNormalTemplate.rfind('.')));
    std::string text(question);
    text += "\r\rThis change will affect all new documents created from the \"" + name + "\" template.";
    if (!AskYesNo(text))
        return false;
    if (!TDocDispatcher::EnsureTemplatesFolder())
        return false;
    const fs::path path = TDocDispatcher::GetTemplatesFolder() / std::string(kNormalTemplate);
    const bool open = dispatcher->FindOpenDoc(path, true) != nullptr;
    TWorkDoc work = dispatcher->LoadTemplateDoc(path);
    if (!work)
        return false;
    TDoc& doc = *work.Get();
    apply(doc);
    // For a template that was already open, success means the change was applied; nothing is
    // written to disk here.
    if (open)
        return true;
    TDocSavingOptions options;
    options.FileName = path;
    options.Format = dfRtf;
    options.Flags = sfCopy;
    options.Range = MainTextRange(doc);
    return SaveDocument(doc, options) == srOk;
}

} // namespace vel
