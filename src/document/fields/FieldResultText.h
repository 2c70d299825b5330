// The small text routines with which field and note marks format their results: number styles,
// case words and the \@ date picture of an instruction.
#pragma once

#include <cstdint>
#include <string>

namespace vel::fieldtext {

// Number styles of field results: 0 arabic, 1 lower-case letters, 2 upper-case letters, 3 lower-case
// Roman, 4 upper-case Roman.
std::u16string NumberInResultStyle(int64_t number, int style);
// Numbering codes of sections and notes: 0 arabic, 1 upper Roman, 2 lower Roman, 3 upper letters,
// 9 the four note symbols, any other lower letters.
std::u16string NumberInNoteStyle(int64_t number, int code);
// The style named by the first of "Arabic", "alphabetic", "ALPHABETIC", "roman", "ROMAN" found in the
// instruction, else the default (255 counts as 0).
int NumberStyleOfInstruction(const std::u16string& instruction, int defaultStyle);
// The argument of the last \@ switch, empty when there is none.
std::u16string DatePictureOfInstruction(const std::u16string& instruction);
// 1 upper case, 2 lower case, 3 lower case with the first character capitalised, 4 lower case with
// the first letter or digit of every run of letters and digits capitalised; other values leave it.
std::u16string ApplyCase(const std::u16string& text, int caseKind);

// A symbol note number repeats its sign ⌈n / 4⌉ times; beyond this many repeats the decimal number
// is written instead, so that a huge number cannot make a label of megabytes.
inline constexpr int64_t kMaxSymbolRepeat = 100;

} // namespace vel::fieldtext
