// The spelling commands: the items of the spelling menus (Ignore All, Add to Dictionary, Delete
// Doubled Word, the suggestions), the spelling options toggles and the jump to the next
// misspelling; and the spelling menu's model for the word under the caret.
#pragma once

#include "commands/menus/Menu.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace vel {

class TCommandManager;
class TDoc;
struct TMisspeltWordAtCaret;

void RegisterSpellingHandlers(TCommandManager& commands);
// Fills in the spelling menu, already loaded by its name, for the word (by its state): the suggestions
// after item 812 and again, as AutoCorrect pairs, after item 818; the recent languages after item 820;
// the user dictionaries under 816 and 817 when there are several; the language's name into item 811.
void AddSpellingMenuItems(TMenu& menu, const TMisspeltWordAtCaret& word);
// The click on suggestion `index` of the spelling menu: replaces the word, one undoable step.
void SpellingSuggestionClick(TCommandManager& commands, int32_t index);
// The other filled-in items of the spelling menu: a suggestion under "Add to AutoCorrect", a language
// under "Language", a user dictionary under "Add to Dictionary" or "Edit Dictionary".
void SpellingMenuClick(TCommandManager& commands, const TMenuItem& item);
// The language menu (the Language button's arrow, the status bar's language cell): the recent
// languages at the top of "LNGHIST", those a spellchecker serves marked; a click gives the selection
// that language.
void AddRecentLanguageItems(TMenu& menu);
// How the window shows the spelling menu at the caret (the jump to the next misspelling opens it).
// The AutoCorrect list's owner hands in how a pair is added: the spelling dialog's Change All then
// adds the pair (when AutoCorrect's option asks for it), never from a password-protected document.
void InstallChangeAllAutocorrect(
    std::function<void(int32_t language, std::u16string_view word, std::u16string_view replacement)> add);
void SetSpellingMenuAtCaret(std::function<void(TDoc&)> show);

} // namespace vel
