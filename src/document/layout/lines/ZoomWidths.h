// The integer pixel width of every character of a line at the document's zoom, which the painter, the
// caret and hit testing use, and the x of a character boundary derived from them.
#pragma once

#include <cstdint>

namespace vel {

class TLine;

// Ensures the line's per-character pixel widths for the current zoom (line flag 0x8000).
void BuildLines(TLine& line);
// The x of character boundary n in pixels at 100 % zoom.
int32_t LineCharX(TLine& line, int32_t n);
// The character boundary nearest to x (pixels at 100 % zoom).
int32_t LineCharAtX(TLine& line, int32_t x);

} // namespace vel
