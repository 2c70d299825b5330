// Snapping of positions dragged on the ruler (indents, tab stops, column edges) to the ruler's grid
// and to nearby edges.
#pragma once

#include <cstdint>
#include <vector>

namespace vel {

// The position rounded to half a ruler division of the current unit; a target (the extra one or one
// of the list; 0x80000000 entries skipped) nearer to the position than max(96 twips, the rounding
// distance) wins instead. With `altAllowed` and the Alt key held the position is left alone.
int32_t SnapToRulerGrid(
    int32_t position, int32_t extraTarget, const std::vector<int32_t>& targets, bool altAllowed);

// The grid step of a unit in twips (exact, as a fraction can be): half a ruler division.
double RulerGridStep(int unit);

} // namespace vel
