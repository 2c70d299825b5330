// Numbers written as text and read back: thousands groups, hexadecimal, list-number letters and
// Roman numerals, ordinal suffixes per language, hexadecimal byte dumps and the locale's decimal
// separator. Texts are UTF-8.
#pragma once

#include "services/languages/LanguageIds.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vel {

// The "not set" answer of HexToInt (the same marker the format records use).
inline constexpr int32_t kHexInvalid = int32_t(0x80000000u);

// The integer with its thousands separated by blanks: 1234567 -> "1 234 567", -1000 -> "-1 000".
std::string IntToStrGrouped(int64_t n);

// A number with `decimals` decimals (rounded half away from zero), thousands separated by blanks and
// the given decimal separator: the form the file-size texts use.
std::string FormatNumberGrouped(double value, int decimals, std::string_view decimalSeparator = ".");

// Hexadecimal text -> value. Empty texts and texts longer than 8 characters give kHexInvalid.
// Digits are read from the end and reading stops at the first character that is no hex digit, so
// "G1" gives 1; a value that reaches the sign bit gives kHexInvalid.
int32_t HexToInt(std::string_view text);

// List-number letters: 1 "A", 26 "Z", 27 "AA", 53 "AAA"; empty for n <= 0. A number so large that
// its letter run would be absurd (more than kMaxLetterRepeat letters) is written in decimal digits
// instead, so a list start value read from a file cannot make us build a text of megabytes.
inline constexpr int kMaxLetterRepeat = 1000;
std::string NumberToLetters(int64_t n);

// Upper-case Roman numerals in subtractive notation (one "M" per thousand); empty for n <= 0.
// Above kMaxRomanNumber the decimal digits are written, for the same reason as above.
inline constexpr int64_t kMaxRomanNumber = 1000000;
std::string NumberToRoman(int64_t n);

// The value of a text of upper-case Roman letters (I V X L C D M); `defaultValue` for an empty text
// or any other character. A letter before a greater one subtracts ("IC" is 99, "IIII" is 4).
int64_t RomanToInt(std::string_view text, int64_t defaultValue);

// The decimal digits of n followed by the language's ordinal suffix ("112th", "22:a", "12te").
// `language` is a language id; its primary language chooses the suffix (English for unknown ones).
std::string FormatOrdinal(int64_t n, int language);
inline std::string NumberToOrdinal(int64_t n, int language)
{
    return FormatOrdinal(n, language);
}

// 2 x count lower-case hexadecimal digits, high nibble first.
std::string BytesToHexText(std::span<const uint8_t> data);

// The decimal separator of the user's locale (ICU's default locale), UTF-8.
std::string LocaleDecimalSeparator();
// A copy of the number text with every "," and "." replaced by the separator.
std::string UseLocaleDecimalSeparator(std::string_view text);
std::string UseLocaleDecimalSeparator(std::string_view text, std::string_view separator);

} // namespace vel
