// What lies under a point of the document window: the page, the layout box, the line, the character
// and the caret position nearest to the point, and whether the point is in the selection margin, in
// the selection, on a web address or in the gap above a page. Mouse clicks, drags, the mouse cursor
// and the page keys start from it. It reads the layout (forcing only the pages it needs) and changes
// nothing in the document.
#pragma once

#include "document/layout/boxes/Box.h"
#include "document/model/TextPos.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>

namespace vel {

class TLine;
class TPar;
class TShape;

inline constexpr int32_t kNoHitPar = int32_t(0x80000000u);

// Pixel metrics of the hit test (at 100 % UI scale).
inline constexpr int32_t kSelectionMarginPixels = 8;
inline constexpr int32_t kListLabelMarginPixels = 4;
inline constexpr int32_t kPageGapPixels = 5;
// The cell-select strip inside a cell's left edge (and the column strip along a first-row cell's top).
inline constexpr int32_t kCellStripPixels = 6;
inline constexpr int32_t kCellStripInset = 2;
// A point this far left of a cell is in the row-select strip.
inline constexpr int32_t kRowStripPixels = 5;

struct THitRecord {
    // The innermost line-holding box under the point and its page; null and -1 when none.
    TBox* Box = nullptr;
    TCellBox* CellBox = nullptr;
    TTableBox* TableBox = nullptr;
    int32_t Page = -1;
    TLine* Line = nullptr;
    // The caret position nearest to the point (Par kNoHitPar when there is none).
    TTextPos Position { kNoHitPar, 0, -1, 0 };
    // The character containing the point, and the one before the position.
    TTextPos Character { kNoHitPar, 0, -1, 0 };
    TTextPos PreviousChar { kNoHitPar, 0, -1, 0 };
    // The paragraph of the position (null outside text).
    TPar* Paragraph = nullptr;
    // The point's distance from the left of the line's box, in pixels.
    int32_t LineX = 0;
    bool InMargin = false;
    bool InSelection = false;
    bool InLineHeight = false;
    bool InLineText = false;
    bool InPageGap = false;
    bool InCellStrip = false;
    bool InColumnStrip = false;
    bool InRowStrip = false;
    bool OnWebAddress = false;
    // The web address at the position (paragraph, start, length); Length 0 when none.
    int32_t LinkPar = 0;
    int32_t LinkStart = 0;
    int32_t LinkLength = 0;
    // The point lies on an inline picture: its shape, its character and its rectangle in document
    // pixels.
    bool OnPicture = false;
    TShape* Picture = nullptr;
    TTextPos PictureChar { kNoHitPar, 0, -1, 0 };
    TRect PictureRect {};
    // 1-8 (top-left, top, top-right, left, right, bottom-left, bottom, bottom-right): the handle of
    // the selected inline picture under the point; 0 none. The picture fields then describe it.
    int32_t PictureHandle = 0;

    bool HasPosition() const { return Position.Par != kNoHitPar; }
};

// Fills the record for a point in document pixels (the window point plus the scroll position). The
// story set (0 = any) limits the text search to boxes of those stories. True when a text position
// was found.
bool HitTestDoc(TDoc& doc, TPoint point, THitRecord& hit, TStorySet stories = 0);

// The inline picture at a character of a laid-out line (an offset of its paragraph) and its
// rectangle in document pixels, as the line painter draws it; null when the character is none.
TShape* InlinePictureAt(TDoc& doc, TLine& line, int32_t offset, TRect& rect);
// Half the side of the square around a picture handle's centre in which a press takes the handle.
inline constexpr int32_t kPictureHandleReach = 8;

// The character boundary of a laid-out line nearest to an x in document pixels (ties go right), and
// the x of a boundary: the caret's and the vertical moves' one measure.
int32_t LineOffsetAtDocX(TDoc& doc, TLine& line, int32_t x);
int32_t LineDocX(TDoc& doc, TLine& line, int32_t offset);
// The run of the line's characters that a block selection between two document-pixel columns covers:
// those whose middle lies strictly between them, never the paragraph end. `first` and `end` are
// paragraph offsets; both 0 when the columns are the same.
void LineCharSpan(TDoc& doc, TLine& line, int32_t x1, int32_t x2, int32_t& first, int32_t& end);
// The document-pixel top-left corner of a line's text area (its box's inner corner on its page).
TPoint LineBoxOrigin(TDoc& doc, const TLine& line);

} // namespace vel
