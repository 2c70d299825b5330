/*
 * Carries out the language commands on the manager's target document: each handler fetches that
 * document, asks a dialog and applies the answer. Zero stands for no language and is a valid
 * answer, distinct from the empty optional of a cancelled dialog. Changes to the default language
 * run through dcChangeDefaultLanguage, both for a document and for the default template.
 */
#include "shell/dispatcher/LanguageCommands.h"

#include "commands/handlers/FormatHandlers.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/language/DefaultLanguage.h"
#include "editing/language/LanguageHistory.h"
#include "formats/export/save/DocSave.h"
#include "services/CommandIds.h"
#include "shell/dispatcher/DefaultTemplate.h"

namespace vel {

bool MakeDefaultTemplateLanguage(int32_t language)
{
    return ApplyToDefaultTemplate(
        "Do you want the current default language to become that of your default document template?",
        [language](TDoc& doc) {
            // New documents take the language from the template's text as well as from its setting.
            if (language != 0) {
                // The record is cleared before its one property is set; otherwise FormatCharacters
                // would be handed whatever else it held.
                TCharFormat record;
                ClearCharFormat(record);
                record[csLanguage] = language;
                const TTextRange range = MainTextRange(doc);
                FormatCharacters(doc, nullptr, &range, record);
            }
            ExecuteCommand<dcChangeDefaultLanguage>(doc, { .Language = language });
        });
}

bool ApplyDefaultLanguage(TDoc& doc, int32_t chosen)
{
    // Comes before the comparison, so choosing the language the document already has still
    // refreshes the recent list, though the function then returns false and runs no command.
    if (chosen != 0)
        AddRecentLanguage(chosen);
    if (chosen == doc.DefaultLanguage)
        return false;
    ExecuteCommand<dcChangeDefaultLanguage>(doc, { .Language = chosen });
    return true;
}

void RegisterLanguageHandlers(TCommandManager& commands, ILanguageDialogs& dialogs)
{
    const TRegistrarScope scope(commands, TRegistrar::Language);
    TCommandManager* manager = &commands;
    commands.RegisterHandler(cmDefaultLanguage, [manager, &dialogs](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        // The dialog receives MakeDefaultTemplateLanguage as a callback, so the template can be
        // changed while the dialog is open, whatever it finally returns for the document.
        const std::optional<int32_t> chosen
            = dialogs.DefaultLanguage(doc->DefaultLanguage, MakeDefaultTemplateLanguage);
        if (chosen)
            ApplyDefaultLanguage(*doc, *chosen);
    });
    commands.RegisterHandler(cmLanguage, [manager, &dialogs](int id) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc || doc->IsReadOnly())
            return;
        // Starts on the language the selection has throughout; none is selected for mixed text.
        const int32_t language = CurrentCharFormat(*manager, *doc, id)[csLanguage];
        // Tests whether there is an answer, not its value: a chosen 0 still reaches
        // SetSelectionLanguage.
        if (const std::optional<int32_t> chosen = dialogs.ChooseLanguage(language))
            SetSelectionLanguage(*doc, *chosen);
    });
    commands.RegisterHandler(cmLanguageHistoryClearLanguageHistory, [](int) { ClearLanguageHistory(); });
}

} // namespace vel
