// Floating shapes in the box flow: where a shape anchored in a line stands on its page, what part of a
// box the text keeps clear of, and a finished page's shapes in page coordinates and painting order.
#pragma once

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <vector>

namespace vel {

class TBox;
class TDoc;
class TLine;
class TPage;
class TShape;
struct TShapePageContext;
struct TWrapContext;

// Positions the floating shapes anchored in the line that the page does not hold yet (in page
// coordinates) and adds them to the page; true when any was positioned: the page must then be filled
// again around them.
bool PositionShapesOfLine(TBox& box, TPage& page, const TLine& line);

// The page's shapes that the text of the box flows around, as obstacles in the box's content frame:
// in a table cell the shapes anchored in the cell, elsewhere those not anchored in a table. Tight and
// through wrapping with a wrap polygon give the rectangles of the polygon's region.
void CollectShapeExclusions(TBox& box, TWrapContext& wrap, bool& any);

// In a table cell: the lowest bottom, in the box's content frame, of the shapes anchored in the cell
// (the cell grows to hold them); -1 when there is none.
int32_t CellShapesBottom(TBox& box);

// Shapes still recorded with the box they were placed in get page coordinates.
void ShapesToPageCoords(TPage& page);

// A finished page: body shapes whose anchor line did not stay on the page go (the page that places
// the line positions them), the rest get page coordinates and painting order (the header and footer
// shapes first, then by z-order), and ShapeRects receives their rectangles in that order.
void FinishPageShapes(TPage& page);

// Keeps ShapeRects in step with the shapes' rectangles after the page view moved or dropped shapes.
void RefreshShapeRects(TPage& page);

// The line that holds the shape's anchor character, when it has been placed in a box.
TLine* AnchorLineOf(const TShape& shape);
bool IsAnchorLaidOut(const TShape& shape);
// The anchor line, paginating eight pages further at a time until it is placed (nullptr when the
// document ends first).
TLine* GetAnchorLine(TDoc& doc, const TShape& shape);

// What the layout knew of the place where it put the shape (its anchor line's box and page); false
// while the anchor is not laid out.
bool ShapePlaceContext(const TShape& shape, TShapePageContext& out);
// The shape's rectangle in screen pixels at the current zoom.
TRect GetShapePixelRect(const TDoc& doc, const TShape& shape);

// The outline text wraps around for tight and through wrapping, in pixels of the page: the shape's own
// polygon or the default square, mapped into `pixelRect` and closed (the first vertex again at the
// end). Empty for other wrap kinds and while the anchor is not laid out.
std::vector<TPoint> GetWrapPolygonPixels(const TShape& shape, const TRect& pixelRect);

} // namespace vel
