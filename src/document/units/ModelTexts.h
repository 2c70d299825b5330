// The English interface texts of the style sheet, the field instructions, the measurement units and
// the format descriptions, keyed by their text numbers. They are kept here, in one table, until the
// numbered-text store serves them; every caller reads a text through ModelText so that the switch to
// the store (and to language packs) touches this one file.
#pragma once

#include <string>

namespace vel {

// The text with the given number, or an empty text for a number this table does not hold.
const std::string& ModelText(int id);

// Text numbers used by name in the code.
namespace txt {
inline constexpr int kAny = 196; // "(Any)"
inline constexpr int kNone = 195; // "(None)"
inline constexpr int kStyleReplace = 556; // "Replace style "%s" in destination ..."
inline constexpr int kStyleNumbered = 559; // "Style %d"
inline constexpr int kStyleHotKey = 561; // "Hot key: %s"
inline constexpr int kAuto = 688; // "Auto"
inline constexpr int kUnitCm = 918; // first of the five unit names 918-922
inline constexpr int kPaperFirst = 942; // paper names 942-976, then 977 custom
inline constexpr int kPaperCustom = 977;
inline constexpr int kPaperJisB4 = 2496;
inline constexpr int kStyleNameFirst = 1151; // localised built-in style names 1151-1242
inline constexpr int kUnderlineFirst = 1253; // underline descriptions 1253-1270
} // namespace txt

} // namespace vel
