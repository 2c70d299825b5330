// Numbers in words, cardinal and ordinal, for English, German, Spanish and French: the forms that
// list numbers and field results can take. The first letter of a result is upper-case.
#pragma once

#include <cstdint>
#include <string>

namespace vel {

// Largest number written in words in German, Spanish and French; larger numbers come out as decimal
// digits (document list and page numbers stay far below it). English has no such limit.
inline constexpr int64_t kMaxWordsNumber = 999999;

// `language` is a language id; its primary language (7 German, 10 Spanish, 12 French) chooses the
// words, English for any other. Negative numbers are written as their absolute value.
std::string NumberToWords(int64_t n, int language);
std::string NumberToOrdinalWords(int64_t n, int language);

inline std::string NumberToCardinalText(int64_t n, int language)
{
    return NumberToWords(n, language);
}
inline std::string NumberToOrdinalText(int64_t n, int language)
{
    return NumberToOrdinalWords(n, language);
}

} // namespace vel
