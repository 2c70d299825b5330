// The marks the page painter draws over a finished page on the screen: the frames and handles of
// selected floating shapes, the anchor icon of the selected shape's paragraph, and the move and size
// handles of the table under the mouse (with the drag marks while one of its borders is dragged).
#pragma once

#include "platform/graphics/Canvas.h"

#include <cstdint>
#include <vector>

namespace vel {

class TPage;
class TShape;
class TTableBox;

// The rectangle of the page's shape i (of its Shapes list) in page pixels: from the page's shape
// rectangles when it keeps them, else from the shape.
TRect ShapePagePixelRect(const TPage& page, size_t i);

// A shape as a page paints it, with its rectangle in page pixels.
struct TPageShape {
    TShape* Shape = nullptr;
    TRect PixelRect;
};
// The page's own shapes, and on a page that repeats the heading rows of a continued table the shapes
// anchored in those rows, borrowed from the table's first page (moved by the distance between the
// two table boxes when they are placed relative to their paragraph or line).
std::vector<TPageShape> ShapesOfPage(TPage& page);
// The table box that starts the table a table box belongs to, on its page or an earlier one.
TTableBox* FirstTableBoxOf(const TTableBox& table);

// Frames every selected shape of the page in the selection colour and draws the handles the shape
// offers as frames filled with the page colour. x and y are the page's device position.
void PaintSelectedShapeFrames(
    TPage& page, const std::vector<TPageShape>& shapes, TCanvas& canvas, int32_t x, int32_t y);

// Where the anchor icon of the selected floating shape goes on the page (page pixels, placed by
// layout), or false when the page shows none.
bool AnchorIconOfPage(TPage& page, TRect& icon);
// The anchor symbol of inverted rectangles, its strokes in sevenths of the icon's width.
std::vector<TRect> AnchorMarkRects(const TRect& icon);
void PaintAnchorMark(TPage& page, TCanvas& canvas, int32_t x, int32_t y);

// The handles of the table under the mouse (the document's hovered table) on this page, in Print
// Layout: the move handle on the table box that starts the table, the size handle on the one that
// completes it; while a border of the table is dragged, the drag square and its ticks.
void PaintTableHandles(TPage& page, TCanvas& canvas, int32_t x, int32_t y);
// The table boxes of a page that show a table (by its first paragraph), in tree order.
std::vector<TTableBox*> TableBoxesOf(TPage& page, int32_t firstPar);

} // namespace vel
