// The keywords that name field types in instructions ("PAGE", "HYPERLINK", "SEQ" ...) and the French,
// German and Spanish forms of the switch words that documents written in those languages carry.
#pragma once

#include <string>
#include <string_view>

namespace vel {

// Field types 0-95 (the Word binary format's numbers).
inline constexpr int kFieldKeywordCount = 96;
// The keyword of a field type; "?" for a type without one or out of range.
std::string_view FieldKeyword(int fieldType);
// The field type of a keyword (exact, upper-case as written in instructions; "EX" and "E" also give
// the index-entry type 4), or -1.
int FieldTypeByKeyword(std::string_view keyword);

// The English switch word (0-5: "alphabetic", "ALPHABETIC", "Arabic", "Caps", "FirstCap",
// "MERGEFORMAT") whose French, German or Spanish form this is, compared with letter case; -1 when none.
int ForeignSwitchWordIndex(std::u16string_view word);
std::string_view EnglishSwitchWord(int index);

} // namespace vel
