#include "commands/handlers/SpellingHandlers.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/services/ProofingServices.h"
#include "editing/spelling/DocSpellcheck.h"
#include "platform/TextConv.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/CommandIds.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"
#include "services/languages/LanguageNames.h"
#include "services/settings/ConfigMan.h"

#include <string>

namespace vel {

namespace {

std::function<void(TDoc&)>& MenuAtCaret()
{
    static std::function<void(TDoc&)> show;
    return show;
}

void ToggleOption(uint32_t bit)
{
    int32_t& flags = GetConfigMan().General().scFlags;
    flags ^= int32_t(bit);
    ApplySpellingOptions(uint32_t(flags));
}

// Results of every document are checked again after a change of lexicon or option.
void Recheck(TDoc& doc)
{
    SpellcheckManager().InvalidateResults();
    EngineService<IProofingService>().RestartSpellcheckIfStarted(doc);
    if (doc.Form)
        doc.Form->Invalidate();
}

template <typename TAction> void On(TCommandManager& commands, int id, TAction action)
{
    TCommandManager* manager = &commands;
    commands.RegisterHandler(id, [manager, action](int) {
        if (TDoc* doc = manager->GetTargetDoc())
            action(*doc);
    });
}

} // namespace

void SetSpellingMenuAtCaret(std::function<void(TDoc&)> show)
{
    MenuAtCaret() = std::move(show);
}

bool BuildSpellingMenu(TMenu& menu, const TMisspeltWordAtCaret& word)
{
    const std::string name = SpellingMenuName(word);
    if (name.empty() || !LoadMenu(menu, name))
        return false;
    AddSpellingMenuItems(menu, word);
    return true;
}

void AddSpellingMenuItems(TMenu& menu, const TMisspeltWordAtCaret& word)
{
    if (TMenuItem* anchor = FindMenuItemById(menu.root, cmMisspeltSeparator812); anchor && !word.Doubled) {
        TMenuItem& parent = *anchor->parent;
        size_t at = size_t(anchor->IndexInParent()) + 1;
        for (size_t i = 0; i < word.Suggestions.size(); ++i) {
            // An ampersand in a suggestion is a letter, not an access key.
            std::string caption;
            for (const char c : Utf16ToUtf8(word.Suggestions[i]))
                caption += c == '&' ? std::string("&&") : std::string(1, c);
            TMenuItem& item = parent.Insert(at++, caption, -int32_t(i) - 1);
            item.click = TMenuClick::Suggestion;
            item.isDefault = i == 0;
        }
    }
    if (TMenuItem* none = FindMenuItemById(menu.root, cmDownloadSpellchecker)) {
        const std::string language = GetLanguageName(word.Word.Language);
        const size_t at = none->caption.find("%s");
        if (at != std::string::npos)
            none->caption.replace(at, 2, language);
    }
}

void SpellingSuggestionClick(TCommandManager& commands, int32_t index)
{
    TDoc* doc = commands.GetTargetDoc();
    const TMisspeltWordAtCaret& word = SpellingMenuWord();
    if (!doc || index < 0 || size_t(index) >= word.Suggestions.size() || word.Word.Length == 0)
        return;
    ReplaceMisspeltWord(*doc, word, word.Suggestions[size_t(index)]);
}

void RegisterSpellingHandlers(TCommandManager& commands)
{
    On(commands, cmSpellingIgnoreAll, [](TDoc& doc) {
        const TMisspeltWordAtCaret& word = SpellingMenuWord();
        if (TSpellchecker* checker = SpellcheckManager().FindSpellchecker(word.Word.Language)) {
            checker->IgnoreAll(word.Text);
            Recheck(doc);
        }
    });
    On(commands, cmSpellIgnoredWords, [](TDoc& doc) {
        for (const auto& checker : SpellcheckManager().Checkers())
            checker->ClearIgnoreAll();
        Recheck(doc);
    });
    On(commands, cmAddToSpellcheckDictionary, [](TDoc& doc) {
        const TMisspeltWordAtCaret& word = SpellingMenuWord();
        TSpellchecker* checker = SpellcheckManager().FindSpellchecker(word.Word.Language);
        if (!checker)
            return;
        std::string error;
        // The word counts as spelt right from now on even when its dictionary could not be written;
        // the user hears once why it will not be kept.
        if (!checker->AddToUserLexicon(word.Text, error))
            ShowMessageBoxFmt("The dictionary could not be saved: %s", error, TMessageKind::Error, mbOK);
        Recheck(doc);
    });
    On(commands, cmSpellingDeleteDoubledWord, [](TDoc& doc) {
        const TMisspeltWordAtCaret& word = SpellingMenuWord();
        if (word.Doubled && !word.Suggestions.empty())
            ReplaceMisspeltWord(doc, word, word.Suggestions.front());
    });
    commands.RegisterHandler(cmSpellingSpellcheckAsYouType, [](int) { ToggleOption(scCheckAsYouType); });
    commands.RegisterHandler(cmSpellingUnderlineMisspellings, [](int) { ToggleOption(scUnderline); });
    On(commands, cmShowNextMisspelling, [](TDoc& doc) {
        if (GoToNextMisspelling(doc) && MenuAtCaret())
            MenuAtCaret()(doc);
    });
}

} // namespace vel
