// "&Default..." of the format dialogs: the dialog's values become those of the user's default
// document template, so every new document starts with them.
#pragma once

#include "document/doc/Doc.h"
#include "document/pages/PageParams.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vel {

class TDoc;

// Asks the question (with a note that new documents follow the template) and, on Yes, loads the
// default template, gives it to `apply` and saves it. The template is written to a temporary file
// that replaces the old one only once complete, so a failed save leaves it as it was. An open
// document of the template takes the change as an edit instead. True when the change was made.
bool ApplyToDefaultTemplate(std::string_view question, const std::function<void(TDoc&)>& apply);
// "&Default..." of Page Settings: asks, then gives the whole default template that page setup.
bool MakeDefaultPageSetup(const TPageParams& setup);
// The same without the question (the caller asked already, or the user chose it in a wizard).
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
