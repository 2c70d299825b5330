// Table layout: a table gets one table box per page or column it crosses, holding a cell box per
// cell, row by row, each row closed by a row-end box. Rows continue from an earlier page, may refuse
// to split, repeat heading rows, share one bottom, and have their borders resolved edge by edge.
#pragma once

#include "document/layout/boxes/Box.h"
#include "document/model/TextPos.h"

#include <cstdint>
#include <vector>

namespace vel {

class TRelayoutContext;

// Lays out the table that starts at the range start inside `box`; the range start moves past what was
// placed. `completed` tells whether the table ended in its table box.
uint8_t LayoutTable(TRelayoutContext& ctx, TBox& box, TTextRange& range, bool& completed);

// The first paragraph of the table holding `par` that its layout places (that of its first row
// holding cells): a table box on a page continues the table only once this paragraph is placed.
int32_t TableLeadPar(TDoc& doc, int32_t par);

// Links the rows of a table and, when a link, the width or a row's geometry changed, fits them to the
// width and resolves their borders edge by edge (the drawn widths first: they feed the edges).
void ResolveTableBorders(int32_t width, const std::vector<TTableRow*>& rows);
// The cells of the last row of a table box (merged-cell pieces and the row-end box left out).
std::vector<TCellBox*> CollectLastRowCells(TTableBox& table);
// Whether every cell's last placed line ends its last paragraph; the cells looked at are then marked
// complete. `skipRunningMerges` leaves out merged cells whose group goes on below the cells' rows.
bool AreCellsComplete(const std::vector<TCellBox*>& cells, bool skipRunningMerges);

} // namespace vel
