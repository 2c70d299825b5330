// Table structure queries that need no document (the document's own queries are TDoc methods).
#pragma once

#include "document/model/TextPos.h"
#include "document/tables/TableRow.h"

#include <cstdint>

namespace vel {

// True when the range starts and ends in one paragraph and ends at offset 1: a cell holding one empty
// paragraph.
bool IsEmptyCellRange(const TTextRange& range);

// True when the spans of cell indexes [firstA, lastA] and [firstB, lastB] have the same number of
// cells and exactly equal edges, from the last cell of each span down to the left edge of its first.
bool SameEdgeSpan(
    const TRowFormat& a, int32_t firstA, int32_t lastA, const TRowFormat& b, int32_t firstB, int32_t lastB);

} // namespace vel
