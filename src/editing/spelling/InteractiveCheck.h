// The interactive spell check (the Spellcheck command): it walks the selection, or the text from the
// caret round to the caret, shows the spelling dialog for each misspelt or doubled word, applies the
// Change All list of the run without asking, offers the remainder, the headers and footers and a
// language for uncoded text, and reports the number of changes. The dialog itself is the program's
// (a Qt form); the engine reaches it through ISpellingUi, which the tests script.
#pragma once

#include "proofing/spelling/Spellchecker.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vel {

class TDoc;

// One finding as the spelling dialog shows it.
struct TSpellDialogFinding {
    TSpellchecker* Checker = nullptr;
    int32_t Language = 0;
    std::u16string Word; // the document word (for a doubled word: the pair)
    std::u16string Replacement; // proposed: the first suggestion, or the single word of a pair
    std::vector<std::u16string> Suggestions;
    bool Doubled = false;
    bool OneWord = false; // a one-word check from the spelling menu: Ignore is off
    // The suggestions of a misspelt word are not looked up yet: they cost far more than the check
    // itself, so the dialog asks for them once it is on screen (LookUpSuggestions), and a finding
    // answered without looking at them costs nothing more.
    bool SuggestionsPending = false;
};

// Fills a pending finding's suggestions and, when none was proposed yet, its replacement.
void LookUpSuggestions(TSpellDialogFinding& finding);

// The dialog's results.
enum TSpellDialogResult : int { sdrIgnore = 0, sdrReplace = 1, sdrCancel = 3 };
// A button's effect that leaves the dialog open.
inline constexpr int kSpellDialogStaysOpen = -1;

// The dialog's buttons (their tags).
enum TSpellDialogButton : int {
    sdbChange = 0,
    sdbChangeAll = 1,
    sdbIgnore = 2,
    sdbIgnoreAll = 3,
    sdbAddWord = 4,
    sdbAddReplacement = 5,
    sdbEdit = 6,
    sdbClose = 7,
};

// Run flags shared by the check and the spelling commands.
enum : uint8_t {
    srfWholeDocumentAsked = 0x01, // Change All in a one-word check asked for the whole document
    srfOneWord = 0x10, // a one-word check from the spelling menu
};
uint8_t& SpellRunFlags();

// What the engine asks of the program's windows during a check.
class ISpellingUi {
public:
    virtual ~ISpellingUi() = default;
    // Shows the spelling dialog; returns a TSpellDialogResult, `replacement` holding the edit's text
    // for sdrReplace.
    virtual int ShowSpellingDialog(const TSpellDialogFinding& finding, std::u16string& replacement) = 0;
    // The language chooser ("Language"); true with a language chosen.
    virtual bool ChooseLanguage(int32_t& language) = 0;
    // The word-list editor over a user dictionary's words; true on OK with the edited list.
    virtual bool EditWordList(
        std::vector<std::u16string>& words, const std::string& title, const std::u16string& initialEntry)
        = 0;
};
// The program installs its windows once; null leaves the check without a dialog (nothing runs).
void SetSpellingUi(ISpellingUi* ui);

// The effect of a click on a dialog button: the result that closes the dialog, or
// kSpellDialogStaysOpen. `lexicon` is the user dictionary chosen in the dialog's list; `replacement`
// is the edit's text. The dialog of the program and the scripted one of the tests both call it.
int SpellDialogButtonClick(
    TDoc* doc, const TSpellDialogFinding& finding, int button, std::u16string& replacement, int lexicon);
// Asks to create a user dictionary when the checker has none; true when one exists afterwards.
bool EnsureUserLexicon(TSpellchecker& checker, int32_t language);
// Tells the user that a user dictionary could not be written, once per dictionary until it is written
// again: a word added keeps counting as spelt right for the run, and repeating the message at every
// further word would only get in the way. `saved` true forgets an earlier failure.
void ReportDictionarySave(const TSpellcheckLexicon& lexicon, bool saved, const std::string& error);
// Opens user dictionary `index` in the word-list editor with `initialEntry` typed; saves on OK.
void EditUserLexicon(TSpellchecker& checker, int index, const std::u16string& initialEntry);

// Change All may also add the pair to the language's AutoCorrect list; the program installs that
// step (it knows the AutoCorrect options and which documents are protected).
void SetChangeAllAutocorrectHook(
    std::function<void(TDoc*, int32_t language, std::u16string_view word, std::u16string_view replacement)>
        hook);

// Runs the interactive check on the document (the Spellcheck command, check mode 0).
void RunInteractiveSpellcheck(TDoc& doc);
// Replaces the selection with a text as one step (check mode 5); a run's later replacements undo
// together with the first.
void ReplaceSelectionForSpelling(TDoc& doc, std::u16string_view text);

} // namespace vel
