// Character sets: the numbers by which fonts, RTF font tables and font records name the 8-bit
// encoding of their text. Files store these numbers, so they are kept as they are; the code page
// that decodes each one is chosen where text is converted (through ICU).
#pragma once

#include <cstdint>

namespace vel {

inline constexpr int32_t kAnsiCharSet = 0; // Western, code page 1252
inline constexpr int32_t kDefaultCharSet = 1; // whatever the system takes: the font names none
inline constexpr int32_t kSymbolCharSet = 2; // symbol fonts: the codes are glyph numbers, not letters
inline constexpr int32_t kMacCharSet = 77; // Mac Roman, code page 10000
inline constexpr int32_t kShiftJisCharSet = 128; // Japanese, code page 932
inline constexpr int32_t kHangulCharSet = 129; // Korean, code page 949
inline constexpr int32_t kJohabCharSet = 130; // Korean Johab, code page 1361
inline constexpr int32_t kGb2312CharSet = 134; // Simplified Chinese, code page 936
inline constexpr int32_t kChineseBig5CharSet = 136; // Traditional Chinese, code page 950
inline constexpr int32_t kGreekCharSet = 161; // code page 1253
inline constexpr int32_t kTurkishCharSet = 162; // code page 1254
inline constexpr int32_t kVietnameseCharSet = 163; // code page 1258
inline constexpr int32_t kHebrewCharSet = 177; // code page 1255
inline constexpr int32_t kArabicCharSet = 178; // code page 1256
inline constexpr int32_t kBalticCharSet = 186; // code page 1257
inline constexpr int32_t kRussianCharSet = 204; // Cyrillic, code page 1251
inline constexpr int32_t kThaiCharSet = 222; // code page 874
inline constexpr int32_t kEastEuropeCharSet = 238; // Central European, code page 1250
inline constexpr int32_t kPc437CharSet = 254; // IBM PC, code page 437
inline constexpr int32_t kOemCharSet = 255; // the DOS code page of the system, read as 850

} // namespace vel
