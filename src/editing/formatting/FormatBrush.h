// The Format Brush: the formatting picked up from one selection and laid onto another. The record is
// program-wide, so the brush carries formats from one document to the next.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"
#include "document/tables/TableRow.h"
#include "editing/executor/TypedCommands.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

class TDoc;

struct TFormatBrushRecord {
    TCharFormat CharFormat {};
    TParFormat ParFormat {};
    // A style picked up by name (from the Format Palette); applied instead of the two formats.
    std::u16string StyleName;
    // For a picked-up block of table cells: 1 cells, 2 rows, 3 the table; 0 no cells.
    uint8_t TableSelectionType = 0;
    // One row format per picked-up row, its cell slots holding the picked-up cells of the row in order.
    std::vector<TRowFormat> Rows;
};

TFormatBrushRecord& FormatBrush();
// Empties the record: nothing set, no style, no cells.
void ClearFormatBrush();

// Fills the record from the selection (or the caret): the character format at its start, the
// paragraph format of its first paragraph and, for a selection of table cells, the cells' formats.
void PickUpFormatBrush(TDoc& doc);

// The worker of dcApplyFormatBrush: the record laid onto the selection, or the caret's paragraph.
void ApplyFormatBrush(TDoc& doc);

template <> struct TCommandArgsOf<dcApplyFormatBrush> : TTakesNoArgs {
};

void RegisterFormatBrushCommands();

} // namespace vel
