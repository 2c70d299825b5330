// Where a line starts: the paragraph's indent for the line, the list label's width and the left edge
// of a piece beside floating objects.
#pragma once

#include <cstdint>

namespace vel {

class TLine;
class TPar;
struct TWrapContext;

// The left indent in layout units of the line that starts at `offset`: the left indent plus, at the
// paragraph's start or after only page and column breaks, the first-line indent. In the draft views
// an ordinary paragraph is shifted right so that no text starts left of the text column.
int32_t LineIndentAt(const TPar& par, int32_t offset);

// The x of the line's first character (layout units).
int32_t LineStartX(const TLine& line, const TWrapContext* wrap);

} // namespace vel
