// AutoCorrect's data per language (TAutocorrectLangOptions) and the manager that keeps one record per
// primary language (TAutocorrectManager): the replacement pairs, the capitalisation and other
// exceptions, the ordinal suffixes, the language flags, the quote style and the two spacing sets (SL:
// characters that take no space after them, opening marks; SR: characters that take no space before
// them, closing marks). A record is made on first use from the built-in lists and the settings
// section "Autocorrect\N" (N the primary language), and written back as differences from the
// built-in lists when all settings are saved.
#pragma once

#include "document/model/CharClasses.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel {

class TSettingsStorage;

// Flags2 bits.
enum : uint8_t {
    acReplaceQuotes = 1,
    acDoubleSpaceAfterSentence = 2, // two spaces after a sentence-ending ".", "!" or "?" stay
    acNoBreakSpaces = 4,
    acThinSpacePunctuation = 0x20, // thin no-break space with ";", "!" and "?"
    acThinSpaceGuillemets = 0x40, // with "«" and "»"
    acThinSpaceColon = 0x80, // with ":"
};

// The global AutoCorrect flags (settings "Autocorrect", "Flags").
enum : uint32_t {
    afAsYouType = 0x0001,
    afTwoInitialCaps = 0x0002,
    afCapSentences = 0x0004,
    afCapsLock = 0x0008,
    afSmartSpaces = 0x0010,
    afReplaceText = 0x0020,
    afOrdinals = 0x0040,
    afFractions = 0x0080,
    afWebAddresses = 0x0100,
    afLists = 0x0200,
    afChangeAllAdds = 0x0400,
    afTables = 0x0800,
    afHorizontalLine = 0x1000,
};
// The live global flags and automatic-bullet flags (kept by the settings manager).
uint32_t& AutocorrectFlags();
uint32_t& AutoBulletFlags();

struct TReplaceText_Pair {
    std::u16string Key;
    std::u16string Value;
};

// Case-insensitive ordering of texts (Unicode case folding), the one order the exception lists and
// the replacement keys are sorted and searched by.
int CompareTextNoCase(std::u16string_view a, std::u16string_view b);
// Whether a list entry found case-insensitively matches the text's case: it equals the text, it is
// all lower case, or the text is all upper case.
bool EntryMatchesCase(std::u16string_view entry, std::u16string_view text);
bool IsAllLower(std::u16string_view text);
bool IsAllUpper(std::u16string_view text);
std::u16string ToUpperText(std::u16string_view text);
std::u16string ToLowerText(std::u16string_view text);

class TAutocorrectLangOptions {
public:
    // Loads the record of a primary language (the low 10 bits of a language identifier) from the
    // current settings store and the built-in lists.
    explicit TAutocorrectLangOptions(int32_t primaryLanguage);
    // An empty record of a language, for copies.
    TAutocorrectLangOptions(int32_t primaryLanguage, bool empty);

    // Copies every list, flag, set and language field of another record.
    void Assign(const TAutocorrectLangOptions& source);
    std::unique_ptr<TAutocorrectLangOptions> CreateCopy() const;

    // The style's opening double quotes: U+201E always, U+201C unless the style is 2, U+00BB in
    // style 3, U+00AB in the other styles.
    bool IsOpeningQuote(char16_t c) const;
    bool IsClosingQuote(char16_t c) const;

    // Replacement pairs. FindPair answers the first pair whose key equals the key case-insensitively
    // (pairs whose keys differ only in case follow it), or -1.
    int32_t FindPair(std::u16string_view key) const;
    // The pair whose key equals the key exactly, or -1.
    int32_t FindPairExact(std::u16string_view key) const;
    TReplaceText_Pair GetPair(int32_t index) const;
    // Replaces the pair with that exact key or adds it at its sorted place.
    void SetPair(std::u16string_view key, std::u16string_view value);
    void DeletePair(int32_t index);
    // Sorts the replacement list (after it was replaced as a whole) and recomputes the longest key.
    void SortPairs();
    void RecalcLongestKey();

    // Exceptions: the text is in the list of other exceptions with a matching case.
    bool IsOtherException(std::u16string_view text) const;
    // The word (with its full stop) is in the capitalisation exceptions.
    bool IsCapSentException(std::u16string_view word) const;
    static void SortTextList(std::vector<std::u16string>& list);

    // The ordinals sorted by the length of their number part, longest first.
    const std::vector<std::u16string>& SortedOrdinals();

    // Whether the language has rules of its own, and their texts.
    std::vector<std::string> LanguageRuleTexts() const;

    int32_t Language = 0;
    std::vector<std::u16string> CapSentEx;
    std::vector<std::u16string> OtherEx;
    // Items "key<TAB>value", sorted by key case-insensitively, then exactly.
    std::vector<std::u16string> RplcTxt;
    int32_t LongestKey = 0;
    // Keys decided for the running document pass: 1 accepted, 2 rejected.
    std::map<std::u16string, int> PassDecisions;
    bool OrdinalsStored = false;
    bool OrdinalsSorted = false;
    std::vector<std::u16string> Ordinals;
    int32_t LangRuleIndex = -1;
    uint32_t Flags = 0x7FFFFFFF;
    uint8_t Flags2 = 31;
    uint8_t QuoteStyle = 0; // 0-3
    TCharSet SL;
    TCharSet SR;
};

// Defaults of the per-language keys.
uint32_t DefaultLangFlags(int32_t primaryLanguage);
uint8_t DefaultQuoteStyle(int32_t primaryLanguage);

// The manager: one record per primary language, made on first use, living until the engine stops.
class TAutocorrectManager {
public:
    TAutocorrectLangOptions& LangOptions(int32_t language);
    // Clears the pass decisions of every language (the end of a document pass).
    void ClearPassDecisions();
    // Writes every loaded record into a writing ini store; sections of languages not loaded in this run
    // are copied from the settings read at start-up. Nothing when the store is not an ini file.
    void SaveAll(TSettingsStorage& store);
    // Writes one record's differences from the built-in data.
    static void SaveRecord(TSettingsStorage& store, const TAutocorrectLangOptions& options);
    void Clear() { records_.clear(); }

private:
    std::map<int32_t, std::unique_ptr<TAutocorrectLangOptions>> records_;
};
TAutocorrectManager& AutocorrectManager();

// The record of the language's primary language, made on first use.
TAutocorrectLangOptions& AutocorrectLangOptions(int32_t language);

// The built-in spacing sets (French differs unless the user's locale is French Canadian).
TCharSet BuiltInSpacingSet(bool right, int32_t primaryLanguage);
// Whether the user may change the spacing of a character (the rules dialog edits these).
bool IsEditableSpacingChar(char16_t c);
std::u16string EditableSpacingChars();

// A built-in list ("RplcTxt_9", "CapSentEx_12"...) decoded into its items; nothing when the program
// has no such list.
std::optional<std::vector<std::u16string>> LoadBuiltInList(std::string_view name);
// Decodes the front coding of a list's bytes (already decompressed) into its items.
std::vector<std::u16string> DecodeFrontCodedList(std::string_view bytes);
// The built-in replacement list of a language (its own, else the default one), sorted.
std::vector<std::u16string> BuiltInReplacements(int32_t primaryLanguage);

// Stored list values: items joined by "||". A "^" and a "|" inside an item are written as "^~" and
// "^!", so that no item can break the list apart; "^^" is read as the superscript tag "[sup]".
std::vector<std::u16string> SplitStoredList(std::u16string_view value);
std::u16string JoinStoredList(const std::vector<std::u16string>& items);

// The AutoCorrect lists the spellchecker reads for a language: the capitalisation and other exceptions
// (words the checker accepts) and the replacement pairs (wrong word, replacement) it offers.
struct TAutocorrectSpellLists {
    std::vector<std::u16string> Exceptions;
    std::vector<std::pair<std::u16string, std::u16string>> Replacements;
};
TAutocorrectSpellLists ReadAutocorrectSpellLists(int32_t language);

// Ordinals: the leading decimal digits (or, when allowed, a leading upper-case Roman numeral, given
// back as its value) and the rest; true when both parts are not empty.
bool SplitNumberSuffix(std::u16string_view word, bool allowRoman, std::u16string& number,
    std::u16string& suffix, bool* roman = nullptr);
// The ordinal test: the offset and length of the word's suffix when it is an ordinal; length 0 when not.
std::pair<int32_t, int32_t> IsOrdinalWord(TAutocorrectLangOptions& options, std::u16string_view word);

// French ligatures ("oe" to "œ"...) of a word; the word unchanged when it keeps its letters.
std::u16string ConvertFrenchLigatures(const TAutocorrectLangOptions& options, std::u16string_view word);
// The reverse, for the spellchecker: true when the word changed.
bool ExpandLigatures(std::u16string& word);

// The smart space that goes next to a punctuation character (U+0020, U+00A0 or U+202F).
char16_t SmartSpaceFor(const TAutocorrectLangOptions& options, char16_t c);

} // namespace vel
