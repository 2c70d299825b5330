// Where a floating shape stands on its page: its alignment and reference settings resolved against
// the page, the column and the paragraph it is anchored in.
#pragma once

#include "document/pictures/Shape.h"

namespace vel {

// What the layout knows of the place: all lengths in twips.
struct TShapePageContext {
    int32_t pageWidth = 12240, pageHeight = 15840;
    int32_t marginLeft = 1440, marginRight = 1440, marginTop = 1440, marginBottom = 1440;
    int32_t bodyTop = 1440; // the page body's top (below the header)
    int32_t bottomReserve = 1440; // the space kept free at the bottom of the page body
    bool evenPage = false; // the page's index is even
    bool inHeaderFooter = false;
    bool inTableCell = false;
    bool draftView = false;
    int32_t columnTextWidth = 9360;
    int32_t parLeftIndent = 0, parRightIndent = 0;
    // The position of the anchor's box on the page (the boxes between it and the page, with the box's
    // inner insets), and the top of the anchor line within that box.
    int32_t boxLeft = 1440, boxTop = 1440;
    int32_t lineTop = 0;
};

// The shape's rectangle on the page (twips) for its stored offsets (Props.PositionRect) and size
// (Rect's size). In draft views the horizontal alignment used is recorded in UsedAlignment.
TRect ResolveShapePosition(TShape& shape, const TShapePageContext& page);

// The inverse of ResolveShapePosition: stores offsets (Props.PositionRect) that give back the rectangle
// placed on the page (twips), on the horizontal axis, the vertical one or both. The placement becomes
// absolute on those axes; character and line references become column and paragraph (so does every
// reference in a table cell), and the offsets are taken from the reference's edge.
void ComputeOffsets(TShape& shape, const TRect& placed, const TShapePageContext& page, bool horizontal = true,
    bool vertical = true);

// Moves a shape placed relative to its paragraph or line by `delta` twips down (a footer that moves
// up takes such shapes with it).
void ShiftLineRelative(TShape& shape, int32_t delta);

// Turns a floating shape into an inline one: the placement properties go (the aspect-ratio lock
// stays), the natural size comes from the picture (pixels at 96 per inch, as twips) and the scale
// keeps the shape's size. Nothing when the shape already is inline. The caller sets WrapKind.
void ConvertToInline(TShape& shape);

} // namespace vel
