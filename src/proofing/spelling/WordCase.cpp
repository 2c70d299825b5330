/*
 * Works out the lower, title and upper case forms of a word, decides whether a choice between them
 * makes sense, and lets an installed callback choose. AskWordCase builds the forms with
 * WordCaseForms, passes them to the callback and writes the chosen form back into the word. The
 * callback is shared by the whole program and has to be installed first, or words pass unchanged.
 */
#include "proofing/spelling/WordCase.h"

#include "proofing/spelling/Spellchecker.h"
#include "services/languages/LanguageIds.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace vel {

namespace {

constexpr int32_t kPrimaryEnglish = 9;

std::function<int(const TWordCaseForms&)>& Asker()
{
    static std::function<int(const TWordCaseForms&)> asker;
    return asker;
}

std::u16string Mapped(std::u16string_view word, bool upper)
{
    // The first argument says the text is not zero-terminated, as a view need not be; the string
    // only borrows the characters until the mapping writes its own copy. The root locale keeps the
    // result independent of the system's language, and the length may change ("ß" becomes "SS").
    icu::UnicodeString text(false, word.data(), int32_t(word.size()));
    if (upper)
        text.toUpper(icu::Locale::getRoot());
    else
        text.toLower(icu::Locale::getRoot());
    return std::u16string(text.getBuffer(), size_t(text.length()));
}

bool IsCut(char16_t c)
{
    return c == u' ' || c == u'\'' || c == u'-';
}

// A part with an inner capital ("McDonald", "iPhone") or more than one capital ("NASA-like" is not:
// each part is looked at alone) is written one way only, and is added as it stands.
bool HasMixedPart(std::u16string_view word)
{
    size_t start = 0;
    while (start < word.size()) {
        size_t end = start;
        while (end < word.size() && !IsCut(word[end]))
            ++end;
        int uppers = 0;
        int lowers = 0;
        for (size_t i = start; i < end; ++i) {
            uppers += u_isupper(word[i]) ? 1 : 0;
            lowers += u_islower(word[i]) ? 1 : 0;
        }
        if (uppers > 0 && lowers > 0 && (u_islower(word[start]) || uppers > 1))
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

TWordCaseForms WordCaseForms(std::u16string_view word, int32_t language)
{
    TWordCaseForms forms;
    forms.lower = Mapped(word, false);
    forms.upper = Mapped(word, true);
    forms.ask = word.size() > 1 && forms.lower != word && !HasMixedPart(word);
    const int32_t primary = language & 0x3FF;
    const bool afterApostrophe = primary == kPrimaryEnglish || IsFrenchOrItalianLanguage(language);
    forms.title = forms.lower;
    for (size_t i = 0; i < forms.title.size(); ++i) {
        const bool first = i == 0;
        const bool afterCut
            = i > 0 && (forms.title[i - 1] == u'-' || (afterApostrophe && forms.title[i - 1] == u'\''));
        // The character is replaced in place, so only a one-to-one mapping fits here.
        // "o'neil-smith" becomes "O'Neil-Smith" for English and "O'neil-Smith" where apostrophes
        // do not count.
        if (first || afterCut)
            forms.title[i] = char16_t(u_toupper(forms.title[i]));
    }
    forms.preselected = word == forms.upper ? 2 : 1;
    return forms;
}

bool AskWordCase(std::u16string& word, int32_t language)
{
    const TWordCaseForms forms = WordCaseForms(word, language);
    if (!forms.ask || !Asker())
        return true;
    switch (Asker()(forms)) {
    case 0:
        word = forms.lower;
        return true;
    case 1:
        word = forms.title;
        return true;
    case 2:
        word = forms.upper;
        return true;
    // Any other answer, -1 included, cancels and leaves the word untouched.
    default:
        return false;
    }
}

void SetWordCaseAsker(std::function<int(const TWordCaseForms& forms)> asker)
{
    Asker() = std::move(asker);
}

} // namespace vel
