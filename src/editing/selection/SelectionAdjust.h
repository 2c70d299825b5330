// Bringing ranges to the shapes a selection keeps: ends within the text and in order, ranges adjusted
// to table cells and rows, cut at cells, complemented, and cleared of (or extended over) the text
// that collapsed headings hide.
#pragma once

#include "document/model/CompoundFragment.h"

#include <cstdint>

namespace vel {

class TDoc;

// Clamps the ends into the text and puts them in order; a start after a paragraph mark moves to the
// next paragraph (not out of a cell's last paragraph), an end at offset 0 to the end of the previous
// paragraph (with `tableAware`, not when the end lies in a table).
void ClampRangeEnds(const TDoc& doc, int32_t& startPar, int32_t& startOffset, int32_t& endPar,
    int32_t& endOffset, bool tableAware);
void ClampRange(const TDoc& doc, TTextRange& range, bool tableAware);
// A range from one cell to another of the same table selects the cells of the rows between them whose
// columns overlap the band of the two corner cells; an end in a table with the other outside (or in
// another table) widens to its whole row. Then the ranges are normalised.
void AdjustSelectionToTables(TDoc& doc, TCompoundFragment& ranges);
void AdjustSelectionToTables(TDoc& doc);
// Each range that covers table cells becomes one range per cell, the parts outside cells their own.
void SplitRangesAtCells(TDoc& doc, TCompoundFragment& ranges);
// The ranges become the gaps between them within the outer range, cut at cells.
void ComplementRanges(TDoc& doc, TCompoundFragment& ranges, const TTextRange& outer);
// Takes the text that collapsed headings hide out of the ranges.
void ExcludeCollapsedText(TDoc& doc, TCompoundFragment& ranges);
// A range of whole paragraphs ending right before a collapsed block takes the block in; true when a
// range changed.
bool ExtendRangesOverCollapsed(TDoc& doc, TCompoundFragment& ranges);

} // namespace vel
