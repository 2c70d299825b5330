// TAutocorrectLangOptions: what AutoCorrect keeps per language that smart spacing reads: the two
// spacing sets (SL: characters that want a space before them and none after, opening marks; SR:
// characters that want a space after them and none before, closing marks), the quote style and the
// second flag byte. Records are made on first use from the built-in sets and the settings section
// "Autocorrect\N" (N the primary language), and live until the engine is torn down.
#pragma once

#include "document/model/CharClasses.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vel {

// Flags2 bits.
enum : uint8_t {
    acReplaceQuotes = 1,
    acDoubleSpaceAfterSentence = 2, // two spaces after a sentence-ending ".", "!" or "?" stay
    acNoBreakSpaces = 4,
};

class TAutocorrectLangOptions {
public:
    // Loads the record of a primary language (the low 10 bits of a language identifier).
    explicit TAutocorrectLangOptions(int32_t primaryLanguage);

    // The style's opening double quotes: U+201E always, U+201C unless the style is 2, U+00BB in
    // style 3, U+00AB in the other styles.
    bool IsOpeningQuote(char16_t c) const;

    int32_t Language = 0;
    uint8_t Flags2 = 31;
    uint8_t QuoteStyle = 0; // 0-3
    TCharSet SL;
    TCharSet SR;
};

// The AutoCorrect lists the spellchecker reads for a language, from the settings section
// "Autocorrect\N": the capitalisation and other exceptions (words the checker accepts) and the
// replacement pairs (wrong word, replacement) it offers as suggestions. Items are joined by "||"; a
// pair is a key, a tab and a value.
struct TAutocorrectSpellLists {
    std::vector<std::u16string> Exceptions;
    std::vector<std::pair<std::u16string, std::u16string>> Replacements;
};
TAutocorrectSpellLists ReadAutocorrectSpellLists(int32_t language);

// The record of the language's primary language, made on first use.
const TAutocorrectLangOptions& AutocorrectLangOptions(int32_t language);
// The built-in spacing sets (French differs unless the user's locale is French Canadian).
TCharSet BuiltInSpacingSet(bool right, int32_t primaryLanguage);

} // namespace vel
