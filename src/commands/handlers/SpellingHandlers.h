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
// Loads the spelling menu for the word (by its state) and puts its suggestions after item 812 and
// the language's name into item 811. False when the word needs no spelling menu.
bool BuildSpellingMenu(TMenu& menu, const TMisspeltWordAtCaret& word);
// The same into a menu already loaded by its name.
void AddSpellingMenuItems(TMenu& menu, const TMisspeltWordAtCaret& word);
// The click on suggestion `index` of the spelling menu: replaces the word, one undoable step.
void SpellingSuggestionClick(TCommandManager& commands, int32_t index);
// How the window shows the spelling menu at the caret (the jump to the next misspelling opens it).
// The AutoCorrect list's owner hands in how a pair is added: the spelling dialog's Change All then
// adds the pair (when AutoCorrect's option asks for it), never from a password-protected document.
void InstallChangeAllAutocorrect(
    std::function<void(int32_t language, std::u16string_view word, std::u16string_view replacement)> add);
void SetSpellingMenuAtCaret(std::function<void(TDoc&)> show);

} // namespace vel
