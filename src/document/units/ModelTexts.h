// The interface texts of the style sheet, the field instructions, the measurement units and the
// format descriptions, by their text numbers. They are read from the numbered-text store (so language
// packs apply); the English texts kept here answer for the numbers the store has no text for.
#pragma once

#include <string>

namespace vel {

// The current text of a number: the store's text, else the English one kept here, else empty.
std::string ModelText(int id);
// The English text kept here for a number (empty when none).
const std::string& ModelFallbackText(int id);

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
// The JIS B4 paper name has its own number, which the text store uses for another text; the name
// is therefore always the English one kept here.
inline constexpr int kPaperJisB4 = 2496;
inline constexpr int kStyleNameFirst = 1151; // localised built-in style names 1151-1242
inline constexpr int kUnderlineFirst = 1253; // underline descriptions 1253-1270
} // namespace txt

} // namespace vel
