// The suggestions for a misspelt word: at most six candidates, the most likely first. They come from
// the lexicons (case fixes, the replacements stored with known misspellings, AutoCorrect pairs), from
// the engine, and from fixed edits that are looked up rather than generated against the lexicon:
// transpositions, deletions, one-letter insertions and replacements, prefixes and endings, splits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TSpellchecker;

bool CaseRuleHolds(std::u16string_view word, std::u16string_view entry);

void CollectSuggestions(TSpellchecker& checker, std::u16string_view word, int32_t language, bool excluded,
    std::vector<std::u16string>& out);

} // namespace vel
