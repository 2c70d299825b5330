// The language commands of the target document: Default Language (12445) changes the language all
// new text is associated with, as one step; Language (12440) gives the selection a chosen language;
// Clear Language History (12600). The dialogs are asked through ILanguageDialogs, which the program's
// windows install.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace vel {

class TCommandManager;
class TDoc;

// "Default..." of the Default Language dialog for the language it shows (0: none); true when the
// default template was changed.
using TMakeDefaultLanguage = std::function<bool(int32_t language)>;

class ILanguageDialogs {
public:
    virtual ~ILanguageDialogs() = default;
    // The Default Language dialog starting at `language` (0: none, the dialog then offers the
    // user's system language); the chosen language (0: none), or nullopt on Cancel.
    virtual std::optional<int32_t> DefaultLanguage(int32_t language, TMakeDefaultLanguage makeDefault) = 0;
    // The language chooser starting at `language` (none chosen for mixed text); nullopt on Cancel.
    virtual std::optional<int32_t> ChooseLanguage(int32_t language) = 0;
};

// Asks, then gives the user's default template the default language `language` (0: none) and, for
// a language, its text too; true when the template was changed.
bool MakeDefaultTemplateLanguage(int32_t language);

// The Default Language dialog's answer for `doc`: the chosen language goes to the front of the recent
// ones and, when it differs, becomes the document's default language as one step. True when changed.
bool ApplyDefaultLanguage(TDoc& doc, int32_t chosen);

// The dialogs must outlive the manager's handlers.
void RegisterLanguageHandlers(TCommandManager& commands, ILanguageDialogs& dialogs);

} // namespace vel
