// Floating pictures and shapes under the mouse: which shape (or which handle of a selected one) a
// point is on, selecting a shape by a click, and moving or resizing it by a drag, each drag one undo
// step through the format-shapes command.
#pragma once

#include "platform/graphics/Geometry.h"

#include <cstdint>

namespace vel {

class TDoc;
class TShape;

struct TShapeHit {
    TShape* Shape = nullptr;
    // 1-8 (top-left, top, top-right, left, right, bottom-left, bottom, bottom-right) on a handle of a
    // selected shape, 0 on the shape's body.
    int Handle = 0;
    int32_t Page = -1;
    // The shape's rectangle in document pixels.
    TRect PixelRect {};
};

// The shape under a point (document pixels): the handles of the selected shapes first, then the
// topmost shape whose rectangle holds the point. Only shapes of the story being edited (the body, or
// the header or footer being edited) answer.
TShapeHit HitShape(TDoc& doc, TPoint point);
bool IsShapeSelected(const TDoc& doc, const TShape& shape);
// Makes the shape the only selected one (the text selection becomes a caret at its anchor).
void SelectShape(TDoc& doc, TShape& shape);

// The rectangle (document pixels) of a handle drag from `start` by `delta`; corner handles keep the
// shape's proportions when `keepAspect`; never smaller than 4 pixels a side.
TRect DraggedHandleRect(const TRect& start, int handle, TPoint delta, bool keepAspect);

// Moves the shape by a distance in document pixels; false when nothing changed.
bool MoveShapeBy(TDoc& doc, TShape& shape, TPoint deltaPixels);
// Gives the shape a new rectangle (document pixels, as DraggedHandleRect answers) after a handle
// drag; false when nothing changed.
bool ResizeShapeTo(TDoc& doc, TShape& shape, const TRect& startPixels, const TRect& newPixels);

} // namespace vel
