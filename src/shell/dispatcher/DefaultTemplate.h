// "&Default..." of the format dialogs: the dialog's values become those of the user's default
// document template, so every new document starts with them. The dispatcher installs
// ChangeDefaultTemplate as the format commands' template writer (commands/handlers/TemplateDefaults.h).
#pragma once

#include "document/doc/Doc.h"
#include "document/pages/PageParams.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vel {

class TDoc;

// Asks the question with a note that new documents follow the default template; true on Yes.
bool ConfirmDefaultTemplateChange(std::string_view question);
// Asks (ConfirmDefaultTemplateChange) and, on Yes, changes the template (ChangeDefaultTemplate).
bool ApplyToDefaultTemplate(std::string_view question, const std::function<void(TDoc&)>& apply);
// Loads the default template, gives it to `apply` and saves it, without a question (the caller asked
// already, or the user chose it in a wizard). The template is written to a temporary file that
// replaces the old one only once complete, so a failed save leaves it as it was. An open document of
// the template takes the change as an edit instead. True when the change was made.
bool ChangeDefaultTemplate(const std::function<void(TDoc&)>& apply);

// A template document that the Options dialog's default-format buttons edit: loaded on first use,
// saved on OK only when its content changed, dropped on Cancel. A template open in a window of its
// own is edited there, as an edit of that document.
class TTemplateEdit {
public:
    // The template of new formatted documents of `format` (that of RTF for plain text) or, with
    // `plainText`, the plain-text template; loaded once. Null when it cannot be had.
    TDoc* Open(bool plainText, int32_t format);
    TDoc* Doc() const { return work_.Get(); }
    bool Changed() const;
    // Writes a changed template over its file (through a temporary file); true when nothing needed
    // writing or the write succeeded.
    bool SaveIfChanged();

private:
    TWorkDoc work_;
    std::filesystem::path path_;
    std::string before_;
};

} // namespace vel
