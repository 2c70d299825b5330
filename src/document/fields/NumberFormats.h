// Numbers and letter case of field results: page numbers, note numbers and section numbers written
// in the style a field switch or a numbering code asks for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vel {

// Number styles of field results (the \* switch words).
enum TNumberStyle : int {
    nsArabic = 0,
    nsLowerLetter = 1,
    nsUpperLetter = 2,
    nsLowerRoman = 3,
    nsUpperRoman = 4
};

// Numbering codes of sections and notes.
enum TNumberingCode : int {
    ncArabic = 0,
    ncUpperRoman = 1,
    ncLowerRoman = 2,
    ncUpperLetter = 3,
    ncSymbols = 9
};

// 1 upper case; 2 lower case; 3 lower case with the first character capitalised; 4 lower case with
// the first letter or digit of every run of letters and digits capitalised. Other cases change nothing.
std::u16string ApplyCaseFormat(std::u16string_view text, int caseFormat);

std::u16string FormatNumberAs(int64_t number, int style);
// Any code other than 0-3 and 9 writes lower-case letters. Code 9 writes the symbols * † ‡ §, the
// n-th number being the ((n - 1) mod 4)-th symbol repeated ceil(n / 4) times.
std::u16string FormatNumberInStyle(int64_t number, int code);

} // namespace vel
