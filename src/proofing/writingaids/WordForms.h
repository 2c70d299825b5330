// Word forms: whether two words are forms of one word (run, runs, running), for the overused-words
// analysis, which counts them together, and for word completion, which lists them side by side.
// The per-language word lists (built-in and user groups of inflected forms, homophones, ignored
// pairs, unwanted words) live in TOverusedWordsLangData; rule-based English and French forms fill in
// for words that no group holds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vel {

// A form with the tag its caller gave it (the group it came from).
struct TWordForm {
    std::u16string Text;
    int32_t Tag = 0;
};

// Lists of words, each a group of two or more forms ("close,closing").
using TWordGroups = std::vector<std::vector<std::u16string>>;

// Splits "a, b ,c" into trimmed non-empty parts.
std::vector<std::u16string> SplitWordGroup(std::u16string_view item);
// The item as the list editors keep it: parts trimmed, blanks around commas removed, empty parts
// dropped.
std::u16string NormalizeWordGroup(std::u16string_view item);

class TOverusedWordsLangData {
public:
    explicit TOverusedWordsLangData(int32_t language);

    int32_t Language() const { return language_; }

    // The lists the user edits, one text per item ("a,b" for groups and pairs).
    std::vector<std::u16string> CustomInflected;
    std::vector<std::u16string> CustomHomophones;
    std::vector<std::u16string> IgnoredPairs;
    std::vector<std::u16string> Unwanted;
    // Rebuilds the lookup indexes after one of the lists above changed (and forgets what the
    // same-word cache knew).
    void RebuildIndexes();

    // The forms related to a word: those of the user groups holding it (first; `lastUser` is the
    // index of the last of them, -1 when none), then those of the built-in group holding it, and
    // the rule-based forms when no group holds it.
    void GetRelatedForms(std::u16string_view word, std::vector<TWordForm>& out, int& lastUser) const;
    // The number of the built-in / user group holding the word (case-insensitive); -1 for none.
    int BuiltInGroupOf(std::u16string_view word) const;
    int UserGroupOf(std::u16string_view word) const;
    bool AreHomophones(std::u16string_view a, std::u16string_view b) const;
    // The pair "a,b" or "b,a" is in the words-to-ignore list.
    bool IsIgnoredPair(std::u16string_view a, std::u16string_view b) const;
    bool IsUnwanted(std::u16string_view text) const;

    // The same-word cache of AreInflectedForms, keyed "word1/word2". Bounded: when full it starts
    // over, so a long session does not grow it without end.
    static constexpr size_t kSameWordCacheLimit = 50000;
    std::unordered_map<std::u16string, bool>& SameWordCache() { return sameWord_; }
    // Word completion's forms of a lower-case word (lower case, sorted, none empty; CollectAllForms
    // with the prefix rules off), kept from one keystroke to the next. Bounded as the same-word
    // cache; both start over when the lists change.
    std::unordered_map<std::u16string, std::vector<std::u16string>>& CompletionFormsCache() { return forms_; }

private:
    int32_t language_;
    TWordGroups builtInGroups_;
    TWordGroups builtInHomophones_;
    TWordGroups userGroups_;
    TWordGroups userHomophones_;
    std::unordered_map<std::u16string, int> builtInIndex_;
    std::unordered_map<std::u16string, int> userIndex_;
    std::unordered_map<std::u16string, std::vector<int>> homophoneIndex_;
    std::unordered_map<std::u16string, bool> sameWord_;
    std::unordered_map<std::u16string, std::vector<std::u16string>> forms_;
};

// The data of a language's primary language, made on first use from the settings' custom lists.
TOverusedWordsLangData& GetOverusedWordsLangData(int32_t language);
// Writes every language's custom lists into the settings record.
void StoreOverusedWordsLangData();
// Forgets every language's data (the settings were read anew; tests).
void ResetOverusedWordsLangData();

// Appends the word (lower case) and its rule-based forms with `tag`, leaving out forms shorter than
// 4 characters and forms of built-in groups. English and French have rules; other languages give
// the word alone.
void AddWordForms(std::u16string_view word, int32_t language, int32_t tag, std::vector<TWordForm>& out,
    const TOverusedWordsLangData* data = nullptr);
// Appends every form reachable from the word (user groups chain), then the word itself.
void CollectAllForms(
    std::u16string_view word, const TOverusedWordsLangData& data, std::vector<std::u16string>& out);
// The form a lexicon stores a word in (for the case-class comparison); none: the word as it is.
using TCanonicalCase = std::function<std::u16string(std::u16string_view)>;
// Whether word2 is a form of word1 (cached per ordered pair in the language data).
bool AreInflectedForms(std::u16string_view word1, std::u16string_view word2, TOverusedWordsLangData& data,
    const TCanonicalCase& canonical = {});
// 0 lower case (or no letters), 1 capitalised (each part may be), 2 mixed, 3 upper case.
int WordCaseClass(std::u16string_view word);
// Word completion groups its proposals without the prefix rules (un-, re-, ...).
void SetWordFormPrefixesOff(bool off);

std::u16string LowerText(std::u16string_view text);
std::u16string UpperText(std::u16string_view text);

} // namespace vel
