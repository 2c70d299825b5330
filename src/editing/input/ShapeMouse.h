// Floating pictures and shapes under the mouse: which shape (or which handle of a selected one) a
// point is on, selecting a shape by a click, and moving or resizing it by a drag, each drag one undo
// step through the format-shapes command.
#pragma once

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <vector>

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

// Where a move by a distance in document pixels puts the shape (twips on its page): with `snap` its
// left and top edges go to the ruler's grid, counted from the page's edge, or to the page's and the
// text area's edges when one is near.
TRect MovedShapeRect(TDoc& doc, TShape& shape, TPoint deltaPixels, bool snap);
// The shape's rectangle (twips on its page) after a handle drag from `startPixels` to `newPixels`
// (document pixels, as DraggedHandleRect answers): with `snap` the width and the height the handle
// changes go to the grid, at least 72 twips, the opposite sides staying; a corner that keeps the
// proportions snaps the width and scales the height with it.
TRect ResizedShapeRect(TDoc& doc, TShape& shape, const TRect& startPixels, const TRect& newPixels, int handle,
    bool keepAspect, bool snap);
// A twips rectangle of the shape's page as document pixels, beside the shape's painted rectangle.
TRect ShapeRectPixels(TDoc& doc, const TShape& shape, const TRect& shapePixels, const TRect& placed);

// Moves the shape by a distance in document pixels; false when nothing changed.
bool MoveShapeBy(TDoc& doc, TShape& shape, TPoint deltaPixels, bool snap = false);
// Gives the shape a new rectangle (document pixels, as DraggedHandleRect answers) after a drag of
// `handle`; false when nothing changed.
bool ResizeShapeTo(TDoc& doc, TShape& shape, const TRect& startPixels, const TRect& newPixels, int handle = 0,
    bool keepAspect = false, bool snap = false);

// The selected shape whose anchor mark lies under a point (document pixels); null when none.
TShape* HitAnchorMark(TDoc& doc, TPoint point);
// Moves the shape's anchor to the start of paragraph `par` of the same story; the shape keeps its
// offsets and so goes with that paragraph; one undo step; false when nothing changed.
bool MoveShapeAnchorTo(TDoc& doc, TShape& shape, int32_t par);

// Wrap points: the outline text keeps clear of around a picture wrapped tightly or through can be
// edited point by point once the picture is the point-edited one.
inline constexpr int32_t kWrapVertexPixels = 7;
inline constexpr int32_t kWrapEdgeTolerance = 3;
// Shape coordinates run from 0 to this across the shape's width and height.
inline constexpr int32_t kShapeCoordRange = 21600;

struct TWrapPointHit {
    TShape* Shape = nullptr;
    // The vertex under the point (-1 none), or the edge (index + 1 of the vertex it would be
    // inserted as; 0 none).
    int Vertex = -1;
    int Edge = 0;
    // The shape's rectangle in document pixels.
    TRect PixelRect {};
};

// Whether the shape's wrap points may be edited (it wraps tightly or through).
bool WrapsByPoints(const TShape& shape);
// The point-edited shape when it is the only selected one and can be edited; null otherwise.
TShape* PointEditedShape(TDoc& doc);
// Makes the shape the point-edited one (null ends point editing); repaints.
void SetPointEditedShape(TDoc& doc, TShape* shape);
// The wrap points of the point-edited shape (made explicit from the default square).
std::vector<TPoint> WrapPointsOf(const TShape& shape);
// The vertex or edge of the point-edited shape's outline under a point (document pixels): among
// overlapping vertices the later one wins, a vertex wins over the edges next to it.
TWrapPointHit HitWrapPoints(TDoc& doc, TPoint point);
// A document-pixel point in the shape's 0..21600 space.
TPoint ShapePointAt(const TRect& pixelRect, TPoint point);
// Moves vertex `vertex` to a point (shape space), or inserts one before vertex `-vertex` when
// `vertex` is negative; one undo step; false when nothing changed.
bool SetWrapVertex(TDoc& doc, TShape& shape, int vertex, TPoint shapePoint);
// Gives the shape the plain square outline again; one undo step.
bool ResetWrapPoints(TDoc& doc, TShape& shape);
// Removes a vertex when more than three remain; one undo step.
bool DeleteWrapVertex(TDoc& doc, TShape& shape, int vertex);

} // namespace vel
