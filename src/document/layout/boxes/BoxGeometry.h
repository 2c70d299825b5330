// Box geometry: converting a box's twips to pixels, finding the boxes around a box (its cell, table,
// column, page area), the box under a pixel point, table handles and cell border widths, and the
// width a paragraph in a box is formatted to.
#pragma once

#include "document/layout/boxes/Box.h"

#include <cstdint>

namespace vel {

class TCompoundFragment;

// Interface lengths in pixels.
inline constexpr int32_t kTableHandleSize = 15;
inline constexpr int32_t kAnchorIconWidth = 14;
inline constexpr int32_t kAnchorIconHeight = 15;
inline constexpr int32_t kSmallMarkSize = 9;
// The distance reported for "no candidate yet" and for the row-end box's extent.
inline constexpr int32_t kFarAway = 0x3FFFFFFF;

TPoint OffsetToAncestorTwips(const TBox& box, TPoint point, const TBox* ancestor);
TPoint OffsetToAncestor(const TBox& box, TPoint point, const TBox* ancestor);
TPoint PointToPagePixels(const TBox& box, TPoint point);

TBox* GetColumnBox(TBox* box);
// The column's area of the story, created and appended when missing.
TBox* GetPageArea(TBox* box, int story);
TBox* GetPageOrArea(TBox* box);
TCellBox* GetCellBox(TBox* box);
TTableBox* GetTableBox(TBox* box);
bool IsCellSelected(const TBox& box, const TCompoundFragment* selection);
int32_t TextWidthForPar(TBox& box, const TPar& par);
// Left and right edge of the cell from its row record; both kFarAway for a row-end box.
TPoint GetHorzExtent(const TCellBox& cell);
void UpdatePixelGeometry(TBox& box);
int32_t CellShadingColor(const TBox& box, bool dimmed);
// Moves a colour 7/10 of the way to white.
int32_t PaleColor(int32_t colour);

// The box under a pixel point of the page (relative to its top-left corner): a line-holding box, or
// any box when `anyBox`. `stories` 0 filters nothing.
TBox* HitTestPage(TPage& page, int32_t x, int32_t y, TStorySet stories, bool anyBox);

} // namespace vel
