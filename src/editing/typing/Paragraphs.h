// Joining, splitting and sorting paragraphs (commands dcJoinParagraphs, dcSplitParagraphs and
// dcSortParagraphs).
#pragma once

#include <cstdint>

namespace vel {

class TDoc;

// True when every character of the paragraph before its end mark is a space (an empty paragraph is
// blank).
bool IsBlankPar(const TDoc& doc, int32_t par);
// Joins each run of adjacent non-blank paragraphs among first..last into one paragraph; blank
// paragraphs stay as separators.
void JoinParagraphs(TDoc& doc, int32_t first, int32_t last);
// Splits each paragraph of first..last at the starts of its laid-out lines.
void SplitParagraphs(TDoc& doc, int32_t first, int32_t last);
// Sorts the runs of paragraphs among first..last by the locale's collation (option bit 1:
// descending): outside tables the runs between tables, inside tables each cell's paragraphs within
// the cell. True when some run was sorted.
bool SortParagraphs(TDoc& doc, int32_t first, int32_t last, uint8_t options);

} // namespace vel
