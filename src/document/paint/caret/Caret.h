// The caret: turning a text position into a laid-out line and page, the caret's pixel place and
// shape, keeping the window's caret in step, scrolling the view so the caret (or a rectangle) shows
// under the user's preferred caret position, and moving the caret by keys and by words.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/TextPos.h"
#include "document/paint/caret/CaretShape.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>

namespace vel {

class TDoc;

// The caret state kept beside a document (one of its extensions).
struct TCaretState {
    int32_t X = 0; // document pixels, the caret image's left
    int32_t Y = 0; // document pixels, the caret image's top
    TCaretGeometry Shape;
    TCharFormat Format {};
    int32_t FontAscent = 0;
    int32_t FontDescent = 0;
    TTextPos Anchor {};
    uint64_t LastPlaced = 0;
    bool KeyboardScroll = false;
    bool MousePlacing = false;
    bool MouseSelecting = false;
    bool Overtype = false;
};
TCaretState& DocCaretState(const TDoc& doc);

// The line hint that puts a caret at a soft wrap at the start of the lower line.
inline constexpr int32_t kLineStartHint = 0x7FFFFFFF;

// MoveCaret flags.
enum TMoveCaretFlag : uint32_t {
    mcOnlyWhenChanged = 0x01,
    mcKeepOnBreak = 0x02,
    mcDropSelection = 0x04,
    mcNoDisplay = 0x08,
    mcNoteTime = 0x10,
};

// Lays the position's paragraph out and places it on a page (opening collapsed headings that hide
// it), then fills the position's line and page index.
void LocatePos(TDoc& doc, TTextPos& pos, bool softWrapAfterBreak = false);
TTextPos GetParEndPos(const TDoc& doc, int32_t par);
// One character back; at offset 0 the previous paragraph's last character; false at the start.
bool StepBack(const TDoc& doc, TTextPos& pos);

void MoveCaret(TDoc& doc, TTextPos pos, uint32_t flags);
void SetCaret(TDoc& doc, int32_t par, int32_t offset, uint32_t flags, int32_t lineHint);
inline void SetCaretPos(TDoc& doc, const TTextPos& pos, uint32_t flags)
{
    SetCaret(doc, pos.Par, pos.Offset, flags, 0);
}
inline void SetCaretPosLineStart(TDoc& doc, const TTextPos& pos, uint32_t flags)
{
    SetCaret(doc, pos.Par, pos.Offset, flags, kLineStartHint);
}

void UpdateCaretShape(TDoc& doc);
// Moves the window's system caret to the caret's place in the document area (the caret's document
// pixels less the scroll position).
void PlaceSystemCaret(TDoc& doc);
void ComputeCaretPixelPos(TDoc& doc);
TRect GetCaretRect(TDoc& doc);
bool IsCaretVisible(TDoc& doc);

// 3 (none) on device painting, in print preview and for working documents; otherwise the setting.
int PreferredCaretPosition(const TDoc& doc);
void ScrollToCaret(TDoc& doc, int mode);
void ScrollRectIntoView(TDoc& doc, TRect rect, int mode);
// Scrolls to a position, clamped to the document's extent.
void ScrollTo(TDoc& doc, int32_t x, int32_t y);
// Scrolls vertically, keeping the horizontal position.
void ScrollToY(TDoc& doc, int32_t y);

// Whether part of the range shows in the window (lines of the visible pages, each shrunk a little so
// that a sliver at the edge does not count).
bool IsRangeVisible(TDoc& doc, const TTextRange& range);
// Scrolls so that a single selected range shows as well as the window allows (its end, then its
// start, then the middle of the two), or to the caret when several ranges are selected.
void ScrollSelectionIntoView(TDoc& doc);

// Keyboard moves: mode 0 extends the selection, 1 moves and drops it, 2 moves only.
void NavigateCaret(TDoc& doc, TTextPos pos, int mode, int key);

TTextPos PrevWordStart(TDoc& doc, TTextPos pos);
TTextPos NextWordStart(TDoc& doc, TTextPos pos);

} // namespace vel
