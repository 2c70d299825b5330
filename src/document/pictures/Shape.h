// TShape: a picture, drawing shape or horizontal rule of a document, anchored at one character of a
// paragraph, with its properties and its picture.
#pragma once

#include "document/model/HandleRegistry.h"
#include "document/pictures/DocGraphic.h"
#include "document/pictures/ShapeProps.h"

#include <array>
#include <memory>
#include <vector>

namespace vel {

class TDoc;
class TPar;

// Shape type of picture frames and of the rectangle used for horizontal rules.
inline constexpr int32_t kShapeTypePictureFrame = 75;
inline constexpr int32_t kShapeTypeRectangle = 1;
// Bit of WorkFlags: the shape's character or anchor was deleted (undo may bring it back).
inline constexpr uint8_t kShapeDeletedFlag = 4;
// Side of a selection handle in pixels.
inline constexpr int32_t kHandleSize = 8;

class TShape {
public:
    explicit TShape(TDoc* doc);
    ~TShape();
    TShape(const TShape&) = delete;
    TShape& operator=(const TShape&) = delete;

    // The handle paragraph code 27 and shape-anchor marks hold for this shape.
    TShapeHandle Handle() const { return handle_; }

    // In draft views every wrap kind but top-and-bottom counts as square.
    int32_t GetWrapKind(bool draftView = false) const;
    void GetScale(int32_t& x, int32_t& y) const;
    // The natural size in screen pixels (96 per inch), each side at most 4000.
    void GetNaturalPixelSize(int32_t& width, int32_t& height) const;
    // Scales the shape down to fit the available size (never up), when forced or when the user's
    // option to fit large pictures (`fitOption`) is on.
    void ShrinkToFit(int32_t availableWidth, int32_t availableHeight, bool force, bool fitOption);
    bool IsHorizontalRule() const;
    // Makes the picture a 1 x 1 PNG in the fill colour. The user's own file is never overwritten:
    // the pixel goes to a data file of the program's.
    bool SetSolidColorPicture();

    // Rect widened to take in every vertex of the shape's own wrap polygon.
    TRect GetBounds() const;
    // The handles of a shape whose pixel rectangle is given: bit i-1 of the answer says handle i
    // (1 top-left ... 8 bottom-right) is shown; `rects` receives their squares.
    uint32_t GetHandleRects(const TRect& pixelRect, std::array<TRect, 8>& rects) const;
    // The rectangle after dragging a handle to the given size (twips).
    TRect ResizeByHandle(int handle, int32_t draggedWidth, int32_t draggedHeight) const;
    // The rectangle text keeps clear of (twips), inside a box whose left and right edges are given.
    TRect GetWrapRect(const TRect& rect, int32_t boxLeft, int32_t boxRight) const;
    // The shape's outline as rectangles in units of 8 twips from Rect's top-left corner; cached until
    // InvalidateWrapRegion.
    const std::vector<TRect>& GetWrapRegion();
    void InvalidateWrapRegion() { wrapRegionValid_ = false; }
    bool IsRegionWrapped() const;

    // Paints the shape: a horizontal rule as its bar, any other shape through its picture; a selected
    // shape gets its handles.
    void Paint(const TPicturePaint& request);

    TDoc* Doc = nullptr;
    uint8_t PlacedStory = 0;
    uint8_t WorkFlags = 0;
    std::unique_ptr<TDocGraphic> Graphic;
    TPar* AnchorPar = nullptr;
    int32_t AnchorOffset = 0;
    TShapeProps Props;
    TRect Rect;
    TRect PageRect;
    uint8_t UsedAlignment = 0;

private:
    TShapeHandle handle_ = kNilHandle;
    std::vector<TRect> wrapRegion_;
    bool wrapRegionValid_ = false;
};

// The shape of a handle; nullptr for nil, stale or unknown handles.
TShape* ShapeOfHandle(TShapeHandle handle);

} // namespace vel
