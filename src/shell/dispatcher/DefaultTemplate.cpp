/*
 * Changes the templates that new documents start from, either in one step through a callback or
 * over the life of a dialog. Both routes get the template from the dispatcher's LoadTemplateDoc,
 * which lends the open document when the template has a window and otherwise loads a private copy.
 * Only a private copy is written to disk here. TTemplateEdit needs Open first; Changed and
 * SaveIfChanged then compare against the snapshot Open took.
 */
#include "shell/dispatcher/DefaultTemplate.h"

#include "document/doc/Doc.h"
#include "document/interfaces/ImportServices.h"
#include "editing/insert/InsertCommands.h"
#include "formats/export/save/DocSave.h"
#include "formats/filecommands/DocFileState.h"
#include "platform/Memory.h"
#include "services/MessageBox.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "shell/dispatcher/DocFormats.h"

#include <string>

namespace vel {

bool ConfirmDefaultTemplateChange(std::string_view question)
{
    // Cuts the extension off for display; with no dot, rfind gives npos and substr keeps the whole
    // name.
    const std::string name(kNormalTemplate.substr(0, kNormalTemplate.rfind('.')));
    std::string text(question);
    text += "\r\rThis change will affect all new documents created from the \"" + name + "\" template.";
    return AskYesNo(text);
}

bool ApplyToDefaultTemplate(std::string_view question, const std::function<void(TDoc&)>& apply)
{
    // The dispatcher is tested first, so no question appears when the change could not be made
    // anyway.
    if (!GetDocDispatcher() || !ConfirmDefaultTemplateChange(question))
        return false;
    return ChangeDefaultTemplate(apply);
}

bool ChangeDefaultTemplate(const std::function<void(TDoc&)>& apply)
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher || !TDocDispatcher::EnsureTemplatesFolder())
        return false;
    const fs::path path = TDocDispatcher::GetTemplatesFolder() / std::string(kNormalTemplate);
    const bool open = dispatcher->FindOpenDoc(path, true) != nullptr;
    TWorkDoc work = dispatcher->LoadTemplateDoc(path);
    // A missing file does not end here: LoadTemplateDoc falls back to the built-in template, and
    // the save below then creates the file.
    if (!work)
        return false;
    TDoc& doc = *work.Get();
    apply(doc);
    // The callback has edited the document in the window, so saving is left to that document.
    if (open)
        return true;
    TDocSavingOptions options;
    options.FileName = path;
    options.Format = dfRtf;
    options.Flags = sfCopy;
    options.Range = MainTextRange(doc);
    return SaveDocument(doc, options) == srOk;
}

namespace {

// The template as RTF bytes, to tell whether an edit changed it.
std::string ContentOf(TDoc& doc)
{
    TMemory content;
    TDocSavingOptions saving;
    saving.Destination = 1;
    saving.Output = &content;
    saving.Format = dfRtf;
    saving.Flags = sfCopy;
    saving.Range = MainTextRange(doc);
    if (SaveDocument(doc, saving) != srOk)
        return {};
    return std::string(reinterpret_cast<const char*>(content.Data()), content.Size());
}

} // namespace

TDoc* TTemplateEdit::Open(bool plainText, int32_t format)
{
    // Later calls ignore their arguments: one object holds one template.
    if (work_)
        return work_.Get();
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher)
        return nullptr;
    const int32_t kind = plainText ? dfText : (format == dfText ? dfRtf : format);
    fs::path path = TDocDispatcher::GetNewDocTemplate(kind);
    if (path.empty())
        path = plainText ? std::string(kPlainTemplate) : std::string(kNormalTemplate);
    if (path.is_relative())
        path = TDocDispatcher::GetTemplatesFolder() / path;
    work_ = dispatcher->LoadTemplateDoc(path);
    if (!work_)
        return nullptr;
    // A missing template was replaced by the default one: that is the file written back.
    path_ = work_->GetFileName().empty() ? path : fs::path(work_->GetFileName());
    DocFileState(*work_.Get()).EditedAsDefaultTemplate = true;
    // Taken through the same RTF export that Changed uses, since the file's own bytes could differ
    // without any edit.
    before_ = ContentOf(*work_.Get());
    return work_.Get();
}

bool TTemplateEdit::Changed() const
{
    return work_ && ContentOf(*work_.Get()) != before_;
}

bool TTemplateEdit::SaveIfChanged()
{
    // Ownership is tested before Changed, which exports the whole document each time.
    if (!work_ || !work_.IsOwned() || !Changed())
        return true;
    if (!TDocDispatcher::EnsureTemplatesFolder())
        return false;
    TDocSavingOptions options;
    options.FileName = path_;
    const int32_t format = FormatOfFileName(path_);
    // Text, DOC and DOCX keep their format; any other extension is written as RTF.
    options.Format = format == dfText ? dfText : (format == dfDoc || format == dfDocx ? format : dfRtf);
    options.Flags = sfCopy;
    options.Range = MainTextRange(*work_.Get());
    return SaveDocument(*work_.Get(), options) == srOk;
}

} // namespace vel
