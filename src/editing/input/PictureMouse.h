// Inline pictures under the mouse: a handle of the selected picture dragged with the button held
// resizes it. The frame follows the pointer between 5 % and 1000 % of the picture's own size, a
// corner keeping the proportions when asked; the release gives the picture its new scale as one
// undoable format-shapes step. The picture character itself never moves or goes.
#pragma once

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <string>

namespace vel {

class TDoc;
class TShape;
struct THitRecord;

struct TPictureResize {
    TShape* Shape = nullptr;
    // 1 top-left, 2 top, 3 top-right, 4 left, 5 right, 6 bottom-left, 7 bottom, 8 bottom-right.
    int Handle = 0;
    // The picture's rectangle at the press (document pixels).
    TRect Start {};
    // The smallest and largest frame, in pixels: 5 % and 1000 % of the picture's own size.
    int32_t MinWidth = 1, MinHeight = 1, MaxWidth = 1, MaxHeight = 1;
    // From the pointer at the press to the edges the handle moves.
    TPoint Grab {};
};

// Smallest and largest scale a drag gives a picture, in percent.
inline constexpr int32_t kMinPictureScale = 5;
inline constexpr int32_t kMaxPictureScale = 1000;

// Starts a resize when the hit is on a handle of the selected inline picture; `pointer` in document
// pixels. False when the hit is on none.
bool StartPictureResize(TDoc& doc, const THitRecord& hit, TPoint pointer, TPictureResize& out);
// The frame (document pixels) for the pointer: the handle's sides follow it, the size kept between
// the smallest and the largest; a corner with `keepAspect` keeps the picture's proportions.
TRect TrackPictureResize(const TPictureResize& resize, TPoint pointer, bool keepAspect);
// The frame's width and height as percentages of the picture's own size (counted in twips), each
// within 5..1000.
void PictureResizeScale(TDoc& doc, const TPictureResize& resize, const TRect& frame, int32_t& x, int32_t& y);
// "Picture size: W% on width, H% on height" for the status bar.
std::string PictureResizeStatus(TDoc& doc, const TPictureResize& resize, const TRect& frame);
// Gives the picture the frame's scale; false when nothing changed (or the document is read-only).
bool ApplyPictureResize(TDoc& doc, const TPictureResize& resize, const TRect& frame);

} // namespace vel
