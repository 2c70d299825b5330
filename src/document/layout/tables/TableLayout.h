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
struct TBorderSide;

// Lays out the table that starts at the range start inside `box`; the range start moves past what was
// placed. `completed` tells whether the table ended in its table box.
uint8_t LayoutTable(TRelayoutContext& ctx, TBox& box, TTextRange& range, bool& completed);

void ResolveTableBorders(int32_t width, const std::vector<TTableRow*>& rows);
TTableBox* FindTableBoxOnEarlierPage(TDoc& doc, const TTableBox& filling);
std::vector<TCellBox*> CollectLastRowCells(TTableBox& table);
int32_t MaxRowNumber(const std::vector<TCellBox*>& cells);
bool AreCellsComplete(const std::vector<TCellBox*>& cells, bool skipRunningMerges);
void AlignTableBox(TTableBox& table);

} // namespace vel
