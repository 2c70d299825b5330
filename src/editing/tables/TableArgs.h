// What the table dialogs work out from the document before anything changes: the separator and the
// shape of a text-to-table conversion, the row limit of a cell split, the sort keys of the Sort
// Table Rows dialog, and the cell-alignment and header-row changes of the TABLE menu.
#pragma once

#include "editing/tables/FormatRowsStep.h"
#include "editing/tables/InsertTableSort.h"

#include <array>
#include <cstdint>

namespace vel {

class TDoc;

// Separator codes of a text-to-table conversion.
inline constexpr char16_t kSepParagraphs = 2;
inline constexpr char16_t kSepTab = 9;
inline constexpr char16_t kSepComma = 44;

// The separator the selected paragraphs agree on: tab, comma or hyphen (each paragraph holding it
// the same number of times, at least once; non-breaking hyphens and dashes count as hyphens), else
// paragraph marks.
char16_t DetectTableSeparator(TDoc& doc);
// The number of paragraphs from the selection's start to its end.
int32_t SelectedParagraphCount(TDoc& doc);
// The column count a separator gives: 1 for paragraph marks, else the fewest separators + 1 over
// the selected paragraphs, never above 63.
int32_t ConvertColumnCount(TDoc& doc, char16_t separator);

// True when splitting the selected cells into `columns` would give some row 64 cells or more.
bool SplitExceedsRowLimit(TDoc& doc, int32_t columns);

// The largest cell count of the rows a sort works on.
int32_t SortColumnCount(TDoc& doc);
// After the key of `level` changed (0-based; column numbers, 0 none): a second key of none clears
// the third, a third key without a second makes the second column 1, and a level repeating another
// level's column moves to the smallest column no other level uses.
void NormalizeSortKeys(std::array<int32_t, 3>& keys, int level, int32_t columns);

// The selected cells (or the caret's) take the colour as their shading, as one table format step;
// false outside a table or on a row end.
bool ApplyCellShading(TDoc& doc, int32_t colour);

// Cell alignment n (0-8): vertical n / 3 for the selected cells, paragraph alignment n % 3.
void ApplyCellAlignment(TDoc& doc, int n);
// Repeat as header row: on when any selected row is not one yet, else off. False when the rows
// may not be header rows (not consecutive, or not after the first row or a header row).
bool ToggleHeaderRows(TDoc& doc);

} // namespace vel
