// The interface texts of the style sheet, the field instructions, the measurement units and the
// format descriptions, by their text numbers. They are read from the numbered-text store, so
// language packs apply.
#pragma once

#include <string>

namespace vel {

// The current text of a number (empty when the store has none).
std::string ModelText(int id);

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
inline constexpr int kPaperJisB4 = 2496; // the JIS B4 paper name stands apart from 942-976
inline constexpr int kStyleNameFirst = 1151; // localised built-in style names 1151-1242
inline constexpr int kUnderlineFirst = 1253; // underline descriptions 1253-1270
} // namespace txt

} // namespace vel
