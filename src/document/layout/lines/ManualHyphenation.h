// Manual hyphenation asks line breaking about one line at a time: while a line is named here, its
// breaking offers the word that reaches past its end (with the candidate points of the word's
// language) instead of hyphenating it, and the word's own optional hyphens break the line only
// right after another opportunity, so that the word is offered whole again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

class TPar;

struct TManualHyphenation {
    // The line being asked about; null when manual hyphenation is not running.
    const TPar* Par = nullptr;
    int32_t Line = -1;
    // What breaking the line found.
    bool Found = false;
    int32_t WordStart = 0; // paragraph offsets, optional hyphens included
    int32_t WordLength = 0;
    int32_t Language = 0;
    int32_t FitChars = 0; // characters of the word (optional hyphens not counted) before the overflow
    std::u16string Word; // without optional hyphens
    std::vector<int32_t> Points;

    void Clear() { *this = TManualHyphenation {}; }
};

// Formatting does not nest, so one record serves the program.
TManualHyphenation& ManualHyphenation();

} // namespace vel
