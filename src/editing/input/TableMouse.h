// Tables under the mouse: which border of a cell, or which handle of the table (the move handle
// above its top-left corner, the size handle below its bottom-right one) a point is on, and the drags
// that start there. A drag of a column border moves that column edge (Shift: every following edge
// along with it; Ctrl: the cells on both sides in proportion, the row keeping its width), a drag of a
// bottom border changes the row's height, the move handle shifts the table sideways and the size
// handle scales it; each is one undo step through the row-format command.
#pragma once

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <vector>

namespace vel {

class TDoc;
class TCellBox;
class TTableBox;
class TTableRow;

enum TTablePart : int {
    tpNone = 0,
    tpMoveHandle = 1,
    tpSizeHandle = 2,
    tpLeftBorder = 4,
    tpRightBorder = 5,
    tpBottomBorder = 7,
};

// Half the width of the band around a cell border that takes the mouse, in pixels.
inline constexpr int32_t kBorderBandPixels = 2;
// How far around a table (pixels) the pointer still counts as over it, for its handles.
inline constexpr int32_t kTableNearX = 30;
inline constexpr int32_t kTableNearY = 15;
// The narrowest cell and the lowest row a drag leaves, in twips.
inline constexpr int32_t kMinCellTwips = 180;
inline constexpr int32_t kMinRowTwips = 180;

struct TTableHit {
    // The table the point is over or near (its first paragraph; -1 none) and the box of it on the page.
    int32_t TablePar = -1;
    TTableBox* Table = nullptr;
    int32_t Page = -1;
    TTablePart Part = tpNone;
    // The cell whose border is under the point.
    TCellBox* Cell = nullptr;
    // The border's place (document pixels): x of a column border, y of a bottom border; for the
    // handles the table's rectangle.
    int32_t BorderPixel = 0;
    TRect TableRect {};
};

// What of a table lies under a point (document pixels). The handles answer only for the table
// whose handles are shown (`handlesOfPar`, by its first paragraph, -1 none) in Print Layout. Only
// tables of the story being edited (the body, or the header or footer being edited) answer.
TTableHit HitTableParts(TDoc& doc, TPoint point, int32_t handlesOfPar);

// A drag that started on a table part, with what it may change and how far.
struct TTableDrag {
    TTableHit Hit;
    // The rows the drag changes.
    std::vector<TTableRow*> Rows;
    // The value dragged, in twips: the column edge (row coordinates) of a column border, the row's
    // height for a bottom border, the table's left edge for the move handle, its width for the size
    // handle; and the range it may take.
    int32_t Start = 0;
    int32_t Min = 0;
    int32_t Max = 0;
    // The table's height (twips) for the size handle.
    int32_t StartHeight = 0;
    // A drag of the table's outer left edge moves the rows' left edge.
    bool OuterLeft = false;
    uint8_t Shift = 0;
    // The value goes to the ruler's grid (and a column border to the table's other column edges)
    // unless the user holds Alt.
    bool Snap = true;
    std::vector<int32_t> ColumnEdges;
};

// Sets a drag up from a hit with the keys held at the press (ksShift, ksCtrl); false when the hit
// starts none.
bool StartTableDrag(TDoc& doc, const TTableHit& hit, uint8_t shift, TTableDrag& drag);
// The value (twips, within the drag's range) the pointer moved by `deltaPixels` stands for, on the
// grid when the drag snaps.
int32_t TableDragValue(TDoc& doc, const TTableDrag& drag, TPoint deltaPixels);
// The size of the table (twips) the size handle dragged by `deltaPixels` stands for.
TPoint TableDragSize(TDoc& doc, const TTableDrag& drag, TPoint deltaPixels);
// Applies the drag as one step; false when nothing changed or the document is read-only.
bool ApplyTableDrag(TDoc& doc, const TTableDrag& drag, TPoint deltaPixels);

} // namespace vel
