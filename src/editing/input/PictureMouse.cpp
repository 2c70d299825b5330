/*
 * Turns a drag on a picture's handle into a new scale in percent. The press fills a TPictureResize
 * with the starting rectangle, the size limits and the pointer's offset from the edges. Each move
 * computes its frame from that record alone, so no rounding builds up between moves. At the
 * release the frame becomes percentages and goes out through the format-shapes command. The record
 * holds a plain pointer to the shape, which has to stay alive until the drag ends.
 */
#include "editing/input/PictureMouse.h"

#include "document/doc/Doc.h"
#include "document/layout/view/ViewUnits.h"
#include "document/paint/hit/HitTest.h"
#include "document/pictures/Shape.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/shapes/ShapeCommands.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cstdio>

namespace vel {

namespace {

// A handle moves at most one side per axis: 2 and 7 move neither left nor right, 4 and 5 neither
// top nor bottom.
bool MovesLeft(int handle)
{
    return handle == 1 || handle == 4 || handle == 6;
}
bool MovesRight(int handle)
{
    return handle == 3 || handle == 5 || handle == 8;
}
bool MovesTop(int handle)
{
    return handle == 1 || handle == 2 || handle == 3;
}
bool MovesBottom(int handle)
{
    return handle == 6 || handle == 7 || handle == 8;
}
bool IsCorner(int handle)
{
    return handle == 1 || handle == 3 || handle == 6 || handle == 8;
}

// A side's new place from the pointer, the size kept within its limits against the fixed side.
int32_t Follow(int32_t pointer, int32_t fixed, bool before, int32_t least, int32_t most)
{
    // The size is measured away from the fixed side, so a pointer that crosses it gives a negative
    // size and the frame stops at `least` instead of flipping. With the fixed side at 300, a
    // pointer at 320 on the left handle gives -20, and a least of 10 puts the side at 290.
    const int32_t size = std::clamp(before ? fixed - pointer : pointer - fixed, least, most);
    return before ? fixed - size : fixed + size;
}

int32_t ScaleOf(TDoc& doc, int32_t pixels, int32_t natural)
{
    // Without a natural size there is nothing to divide by.
    if (natural <= 0)
        return 100;
    const int32_t twips = PixelsToTwips(doc, pixels);
    return std::clamp(MulDiv(twips, 100, natural), kMinPictureScale, kMaxPictureScale);
}

} // namespace

bool StartPictureResize(TDoc& doc, const THitRecord& hit, TPoint pointer, TPictureResize& out)
{
    out = TPictureResize {};
    if (!hit.PictureHandle || !hit.Picture)
        return false;
    TShape& shape = *hit.Picture;
    // The limits are fixed in pixels at the press: a picture 200 pixels wide at its own size may
    // go from 10 to 2000. The lower bound of 1 keeps a tiny picture from getting an empty frame.
    const int32_t width = std::max(1, TwipsToPixels(doc, shape.Props.NaturalWidth));
    const int32_t height = std::max(1, TwipsToPixels(doc, shape.Props.NaturalHeight));
    out.Shape = &shape;
    out.Handle = hit.PictureHandle;
    out.Start = hit.PictureRect;
    out.MinWidth = std::max(1, MulDiv(width, kMinPictureScale, 100));
    out.MinHeight = std::max(1, MulDiv(height, kMinPictureScale, 100));
    out.MaxWidth = std::max(out.MinWidth, MulDiv(width, kMaxPictureScale, 100));
    out.MaxHeight = std::max(out.MinHeight, MulDiv(height, kMaxPictureScale, 100));
    const TRect& r = out.Start;
    // Added to later pointer positions, this keeps the edge from jumping when the press was a
    // little off it: with the right edge at 400 and the press at 397 it is 3. An axis the handle
    // does not move gets 0.
    out.Grab = { (MovesLeft(out.Handle)           ? r.left
                         : MovesRight(out.Handle) ? r.right
                                                  : pointer.x)
            - pointer.x,
        (MovesTop(out.Handle)             ? r.top
                : MovesBottom(out.Handle) ? r.bottom
                                          : pointer.y)
            - pointer.y };
    return true;
}

TRect TrackPictureResize(const TPictureResize& resize, TPoint pointer, bool keepAspect)
{
    TRect r = resize.Start;
    if (!resize.Shape)
        return r;
    const int handle = resize.Handle;
    const TPoint at { pointer.x + resize.Grab.x, pointer.y + resize.Grab.y };
    if (MovesLeft(handle))
        r.left = Follow(at.x, r.right, true, resize.MinWidth, resize.MaxWidth);
    else if (MovesRight(handle))
        r.right = Follow(at.x, r.left, false, resize.MinWidth, resize.MaxWidth);
    if (MovesTop(handle))
        r.top = Follow(at.y, r.bottom, true, resize.MinHeight, resize.MaxHeight);
    else if (MovesBottom(handle))
        r.bottom = Follow(at.y, r.top, false, resize.MinHeight, resize.MaxHeight);
    if (!keepAspect || !IsCorner(handle))
        return r;
    // The proportions the picture shows now: its own size at its current scales.
    const TShapeProps& p = resize.Shape->Props;
    // For a 300 by 200 picture at 100 % the ratio is 30000 to 20000. A dragged frame of 330 by 260
    // compares 6600000 with 7800000, so it is too narrow and its width becomes 390. The limits are
    // applied after the ratio.
    const int64_t ratioW = int64_t(std::max(1, p.NaturalWidth)) * std::max(1, p.ScaleX);
    const int64_t ratioH = int64_t(std::max(1, p.NaturalHeight)) * std::max(1, p.ScaleY);
    const int64_t w = std::max(1, r.Width()), h = std::max(1, r.Height());
    if (w * ratioH < h * ratioW) {
        // Narrower than the picture: the width follows the height.
        const int32_t width
            = std::clamp(int32_t((h * ratioW + ratioH / 2) / ratioH), resize.MinWidth, resize.MaxWidth);
        if (handle == 1 || handle == 6)
            r.left = r.right - width;
        else
            r.right = r.left + width;
    } else if (w * ratioH > h * ratioW) {
        const int32_t height
            = std::clamp(int32_t((w * ratioH + ratioW / 2) / ratioW), resize.MinHeight, resize.MaxHeight);
        if (handle == 1 || handle == 3)
            r.top = r.bottom - height;
        else
            r.bottom = r.top + height;
    }
    return r;
}

void PictureResizeScale(TDoc& doc, const TPictureResize& resize, const TRect& frame, int32_t& x, int32_t& y)
{
    x = y = 100;
    if (!resize.Shape)
        return;
    // At a limit the frame stands for the limit itself, whatever the pixels round to.
    const auto scale = [&doc](int32_t pixels, int32_t least, int32_t most, int32_t natural) {
        return pixels >= most ? kMaxPictureScale
            : pixels <= least ? kMinPictureScale
                              : ScaleOf(doc, pixels, natural);
    };
    x = scale(frame.Width(), resize.MinWidth, resize.MaxWidth, resize.Shape->Props.NaturalWidth);
    y = scale(frame.Height(), resize.MinHeight, resize.MaxHeight, resize.Shape->Props.NaturalHeight);
}

std::string PictureResizeStatus(TDoc& doc, const TPictureResize& resize, const TRect& frame)
{
    int32_t x = 100, y = 100;
    PictureResizeScale(doc, resize, frame, x, y);
    char text[96];
    std::snprintf(text, sizeof text, "Picture size: %d%% on width, %d%% on height", int(x), int(y));
    return text;
}

bool ApplyPictureResize(TDoc& doc, const TPictureResize& resize, const TRect& frame)
{
    if (!resize.Shape || doc.CheckReadOnly())
        return false;
    TShape& shape = *resize.Shape;
    int32_t x = 100, y = 100;
    PictureResizeScale(doc, resize, frame, x, y);
    int32_t shownX = 100, shownY = 100;
    shape.GetScale(shownX, shownY);
    // A release at the scale GetScale already reports issues no command and leaves FitToPage as it
    // was.
    if (x == shownX && y == shownY)
        return false;
    TShapeProps props = shape.Props;
    // The size the user gave replaces a fit to the page.
    props.FitToPage = 0;
    props.ScaleX = x;
    props.ScaleY = y;
    TFormatShapesRequest request;
    request.Shapes.push_back(shape.Handle());
    request.Mode = fsmProperties;
    request.Props.push_back(std::move(props));
    ExecuteCommand<dcFormatShapes>(doc, { .Request = &request });
    return true;
}

} // namespace vel
