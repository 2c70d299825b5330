// Constant tables of document text shared across the program: field keywords, the foreign forms of
// field switch words, name tables (currency words, URL schemes, picture extensions, preferred fonts,
// date and time patterns), shape property names and defaults, and the RTF plain-character table.
#pragma once

#include <cstdint>
#include <span>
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

// The currency words read by index ("dollars", "dollar", "euros", "euro", "usd", "eur", "$" and the
// euro, pound and yen signs); empty out of range.
std::u16string GetCurrencyWord(int index);
int CurrencyWordCount();

std::span<const std::string_view> UrlSchemes();
std::span<const std::string_view> PictureExtensions();
std::span<const std::string_view> PreferredFonts();

// 2 for French (primary language 12), 1 for US English (1033), 0 for every other language.
int DateTimeFormatGroup(int32_t languageId);
std::span<const std::string_view> DateTimePatterns(int group);

// The value a shape property has when the shape does not set it; 0x80000000 when it has no default.
int32_t DefaultShapePropValue(int32_t id);
// The id of a shape property's RTF name (ASCII case ignored), or -1.
int32_t ShapePropIdByName(std::string_view name);
// The RTF name of a property id; empty for ids without one.
std::string_view ShapePropNameById(int32_t id);
inline constexpr int kShapePropNameCount = 25;

// 1 for the 8-bit codes that may stand for themselves in RTF text (all but 0-31, "\", "{", "}" and 160).
bool IsRtfPlainChar(uint8_t c);
// The lower-case form of an ASCII letter; 0 for every other code.
uint8_t RtfLowerLetter(uint8_t c);

} // namespace vel
