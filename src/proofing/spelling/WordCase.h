// The capitalisation a word is added to a user dictionary with. A word stored in lower case is
// accepted in every capitalisation; one stored capitalised or in capitals only so; so before a word
// holding capitals is added, the user says which of its forms is the right one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vel {

// The three forms a word can be stored in, and which one to offer first.
struct TWordCaseForms {
    bool ask = false; // false: the word goes in as it stands (one letter, lower case, mixed case)
    std::u16string lower;
    std::u16string title; // capitalised, also after hyphens (and after apostrophes in some languages)
    std::u16string upper;
    int preselected = 1; // 0 lower, 1 title, 2 upper
};
TWordCaseForms WordCaseForms(std::u16string_view word, int32_t language);

// Asks for the form through the installed asker (the program's dialog); the word becomes the chosen
// form. True at once when there is nothing to ask or no asker; false only when the user cancelled.
bool AskWordCase(std::u16string& word, int32_t language);
// The asker gets the forms and answers the chosen index (0-2), or -1 when cancelled.
void SetWordCaseAsker(std::function<int(const TWordCaseForms& forms)> asker);

} // namespace vel
