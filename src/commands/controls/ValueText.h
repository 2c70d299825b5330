// The rules of the validated number edit, without a window: how a stored integer is shown (a fixed
// number of decimals and a unit name, or Roman numerals, letters or symbols), how typed text is read
// back, and how the arrows step a value. The edit widget only routes its text and keys through here.
//
// The stored value is the shown number times 10^sepDigits: with two decimals 150 shows "1.5".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vel {

// How the edit writes its value.
enum TValStyle : uint8_t {
    vsDecimal = 0,
    vsUpperRoman = 1,
    vsLowerRoman = 2,
    vsUpperLetters = 3,
    vsLowerLetters = 4,
    vsSymbols = 9,
    vsTwoDigits = 22, // at least two digits: 07
};

struct TValFormat {
    int32_t sepDigits = 2;
    std::u16string tail; // the unit name shown after the number (" cm")
    uint8_t style = vsDecimal;
    std::u16string decimalSeparator = u".";
};

// The text of a value.
std::u16string FormatValText(int32_t value, const TValFormat& format);

// What reading a text gives: a number, no number at all, or digits too many for 32 bits (which a
// dialog reports as outside its range rather than letting them wrap round to some other number).
enum class TValRead : uint8_t { Number, NotANumber, TooLarge };
struct TValParse {
    TValRead result = TValRead::NotANumber;
    int32_t value = 0;
};
TValParse ParseValText(std::u16string_view text, const TValFormat& format);

// The decimal road of the parser alone, after the unit name is gone: a whole number text for the
// stored value, or empty when the text is no number. Exposed for dialogs that parse their own
// prefix first.
std::u16string NormalizeValNumber(
    std::u16string_view text, int32_t sepDigits, std::u16string_view localeSeparator);

// Reads an optionally signed run of decimal digits; TooLarge beyond the 32-bit range.
TValParse ReadInt32Text(std::u16string_view text);

// One arrow step: the value snaps to a multiple of the step, then moves by it, within the range.
// 7 + 5 gives 10; -7 + 5 gives 0.
int32_t StepValText(int32_t value, int32_t delta, int32_t min, int32_t max);

// True when the text is the interface word "Auto" (any case): fields that take Auto instead of a
// number ask this first.
bool IsAutoText(std::u16string_view text);

} // namespace vel
