// The hyphenation data of one language: Liang patterns read from a ".hyph" file, the user's exception
// words, and the hyphenation points of a word by them. A file may hold two levels of patterns, as
// German's does: the first finds where a compound word joins its words ("Drucker|an|schluss"), the
// second ("NEXTLEVEL" on) hyphenates each of those words as a word of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vel {

class TLangHyphData {
public:
    explicit TLangHyphData(int32_t language = 0)
        : Language(language)
    {
    }

    int32_t Language = 0;
    int32_t LeftMin = 2; // fewest characters before a hyphen
    int32_t RightMin = 2; // fewest characters after a hyphen
    // Within a compound: the fewest characters of a word before a hyphen after the word's start
    // where it joins the word before, and before its end where the next word joins it.
    int32_t CompoundLeftMin = 2;
    int32_t CompoundRightMin = 2;
    // The first level of a two-level file (the compound joins); null for a file of one level.
    std::shared_ptr<TLangHyphData> CompoundLevel;
    // The pattern lines as read, with their digits (comment and header lines emptied), and the same
    // lines without the digits, item for item.
    std::vector<std::u16string> Patterns;
    std::vector<std::u16string> PatternLetters;
    // The user's exceptions: the plain words sorted case-insensitively, and their hyphenated forms
    // ("com-bi-na-tion") in the same order.
    std::vector<std::u16string> ExceptionWords;
    std::vector<std::u16string> ExceptionForms;

    // Reads the lines of a pattern file (UTF-8): the minimums from header lines among the first two,
    // the compound minimums from "COMPOUNDLEFTHYPHENMIN" and "COMPOUNDRIGHTHYPHENMIN" lines, the
    // patterns from the others; the patterns before a "NEXTLEVEL" line become the compound level.
    void LoadPatterns(std::string_view fileBytes);
    bool HasPatterns() const { return patternCount_ > 0; }
    bool HasData() const { return HasPatterns() || !ExceptionWords.empty(); }

    // The break points of a word (characters before each hyphen, ascending): the exception's form
    // when the word is an exception (case-insensitively), else the patterns'.
    std::vector<int32_t> GetHyphenationPoints(std::u16string_view word) const;
    // The points by the patterns alone; `walkAll` tries every pattern at every place instead of
    // looking the word's pieces up in the index (the same result, much slower). With a compound
    // level: the joins it finds, and within each joined word the points of this level, kept the
    // compound minimums away from a join and the word minimums away from the word's ends.
    std::vector<int32_t> PatternPoints(std::u16string_view word, bool walkAll = false) const;

    // Replaces the exceptions by hyphenated forms (blanks, empty forms and duplicates dropped; the
    // last form of a word wins).
    void SetExceptionForms(const std::vector<std::u16string>& forms);
    // The index of an exception word, or -1.
    int ExceptionIndex(std::u16string_view word) const;

private:
    void BuildIndex();
    // The points of this level's patterns alone, with the given minimums at the word's two ends.
    std::vector<int32_t> LevelPoints(
        std::u16string_view word, bool walkAll, int32_t leftMin, int32_t rightMin) const;
    void ScoreMatch(size_t pattern, size_t at, std::vector<uint8_t>& scores) const;

    int32_t patternCount_ = 0;
    // Letters of each pattern (dots included) to its index, for patterns without "?".
    std::unordered_map<std::u16string, uint32_t> index_;
    // Patterns with "?", walked at every place.
    std::vector<uint32_t> wildcard_;
    size_t longest_ = 0;
    // The digits of each pattern: the score of the gap before each letter, and after the last.
    std::vector<std::vector<uint8_t>> digits_;
};

// Lower-cases a word character by character (the positions of its characters stay).
std::u16string HyphLowerCase(std::u16string_view word);
// The form of an exception without its hyphens.
std::u16string ExceptionPlainWord(std::u16string_view form);
// The stored value of a list of exception forms, joined by "||"; a "|" or "\" inside a form is
// written with a "\" before it so that no form can split into two when read back.
std::u16string JoinExceptionForms(const std::vector<std::u16string>& forms);
std::vector<std::u16string> SplitExceptionForms(std::u16string_view stored);

} // namespace vel
