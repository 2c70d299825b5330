#include "editing/input/ShapeMouse.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/flow/ShapePlacement.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/ViewUnits.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/pages/PageMarks.h"
#include "document/pictures/Shape.h"
#include "document/pictures/ShapePosition.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionRepaint.h"
#include "editing/shapes/ShapeCommands.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vel {

namespace {

// The smallest side a handle drag leaves a shape with, in pixels.
constexpr int32_t kMinShapePixels = 4;

bool InEditedStory(const TDoc& doc, const TShape& shape)
{
    const bool headerShape = shape.PlacedStory == stHeadersFooters;
    return doc.EditedHeaderFooter ? headerShape : !headerShape;
}

// New properties for the shape placed at a rectangle of its page (twips), as the layout would
// record them; false when its anchor is not laid out.
bool PropsForPlace(TShape& shape, const TRect& placed, TShapeProps& out)
{
    TShapePageContext context;
    if (!ShapePlaceContext(shape, context))
        return false;
    TRect r = placed;
    // In a table cell the offsets count from the cell's box.
    if (context.inTableCell)
        r = r.Offset(-context.boxLeft, -(context.boxTop + context.lineTop));
    const TShapeProps kept = shape.Props;
    ComputeOffsets(shape, r, context);
    out = shape.Props;
    shape.Props = kept;
    return !(out == kept);
}

bool ApplyProps(TDoc& doc, TShape& shape, const TShapeProps& props)
{
    TFormatShapesRequest request;
    request.Shapes.push_back(shape.Handle());
    request.Mode = fsmProperties;
    request.Props.push_back(props);
    doc.ExecuteCommand(dcFormatShapes, PtrArg(&request));
    // The shape stays selected for the next drag.
    doc.SelectedShapes.assign(1, shape.Handle());
    RepaintView(doc);
    return true;
}

} // namespace

bool IsShapeSelected(const TDoc& doc, const TShape& shape)
{
    return std::find(doc.SelectedShapes.begin(), doc.SelectedShapes.end(), shape.Handle())
        != doc.SelectedShapes.end();
}

TShapeHit HitShape(TDoc& doc, TPoint point)
{
    TShapeHit hit;
    const int32_t count = PageCount(doc);
    if (count == 0 || doc.PrintPreview)
        return hit;
    const int32_t first = std::clamp(GetFirstVisiblePage(doc), 0, count - 1);
    const int32_t last = std::clamp(GetLastVisiblePage(doc), first, count - 1);
    for (int32_t i = first; i <= last; ++i) {
        TPage* page = PageAt(doc, i);
        if (!page)
            continue;
        const TRect pageRect = GetPageViewRect(doc, i);
        if (!pageRect.Contains(point))
            continue;
        std::vector<TPageShape> shapes = ShapesOfPage(*page);
        // Painting order: the last one painted is on top.
        std::reverse(shapes.begin(), shapes.end());
        // The handles of selected shapes stick out of them: they are tried first.
        for (const TPageShape& s : shapes) {
            if (!s.Shape || !IsShapeSelected(doc, *s.Shape) || !InEditedStory(doc, *s.Shape))
                continue;
            const TRect r = s.PixelRect.Offset(pageRect.left, pageRect.top);
            std::array<TRect, 8> handles {};
            const uint32_t shown = s.Shape->GetHandleRects(r, handles);
            for (int h = 0; h < 8; ++h)
                if ((shown & (1u << h)) && handles[size_t(h)].Contains(point)) {
                    hit = { s.Shape, h + 1, i, r };
                }
            if (hit.Shape)
                return hit;
        }
        for (const TPageShape& s : shapes) {
            if (!s.Shape || s.Shape->IsHorizontalRule() || !InEditedStory(doc, *s.Shape))
                continue;
            const TRect r = s.PixelRect.Offset(pageRect.left, pageRect.top);
            if (r.Contains(point))
                return { s.Shape, 0, i, r };
        }
        return hit;
    }
    return hit;
}

void SelectShape(TDoc& doc, TShape& shape)
{
    if (IsShapeSelected(doc, shape) && doc.SelectedShapes.size() == 1)
        return;
    // The caret goes to the shape's anchor so that the commands find the shape's story.
    if (shape.AnchorPar) {
        doc.PushFlagSet(TModeFlag::NoRepaint);
        Deselect(doc, 0);
        SetCaret(doc, shape.AnchorPar->GetIndex(), shape.AnchorOffset, mcDropSelection, 0);
        doc.PopFlag();
    }
    doc.SelectedShapes.assign(1, shape.Handle());
    RepaintView(doc);
}

TRect DraggedHandleRect(const TRect& start, int handle, TPoint delta, bool keepAspect)
{
    TRect r = start;
    const bool left = handle == 1 || handle == 4 || handle == 6;
    const bool right = handle == 3 || handle == 5 || handle == 8;
    const bool top = handle == 1 || handle == 2 || handle == 3;
    const bool bottom = handle == 6 || handle == 7 || handle == 8;
    if (left)
        r.left = std::min(start.left + delta.x, start.right - kMinShapePixels);
    if (right)
        r.right = std::max(start.right + delta.x, start.left + kMinShapePixels);
    if (top)
        r.top = std::min(start.top + delta.y, start.bottom - kMinShapePixels);
    if (bottom)
        r.bottom = std::max(start.bottom + delta.y, start.top + kMinShapePixels);
    const bool corner = (left || right) && (top || bottom);
    if (keepAspect && corner && start.Width() > 0 && start.Height() > 0) {
        // The side that grew more (relative to its length) leads; the other follows.
        const double fx = double(r.Width()) / start.Width(), fy = double(r.Height()) / start.Height();
        const double f = std::max(fx, fy);
        const int32_t w = std::max(kMinShapePixels, int32_t(std::lround(start.Width() * f)));
        const int32_t h = std::max(kMinShapePixels, int32_t(std::lround(start.Height() * f)));
        if (left)
            r.left = r.right - w;
        else
            r.right = r.left + w;
        if (top)
            r.top = r.bottom - h;
        else
            r.bottom = r.top + h;
    }
    return r;
}

bool MoveShapeBy(TDoc& doc, TShape& shape, TPoint deltaPixels)
{
    if ((deltaPixels.x == 0 && deltaPixels.y == 0) || doc.CheckReadOnly())
        return false;
    const TRect placed
        = shape.Rect.Offset(PixelsToTwips(doc, deltaPixels.x), PixelsToTwips(doc, deltaPixels.y));
    TShapeProps props;
    if (!PropsForPlace(shape, placed, props))
        return false;
    return ApplyProps(doc, shape, props);
}

bool ResizeShapeTo(TDoc& doc, TShape& shape, const TRect& startPixels, const TRect& newPixels)
{
    if (newPixels == startPixels || doc.CheckReadOnly())
        return false;
    // The shape's twips rectangle moves its sides by the sides' pixel distances.
    TRect placed = shape.Rect;
    placed.left += PixelsToTwips(doc, newPixels.left - startPixels.left);
    placed.right += PixelsToTwips(doc, newPixels.right - startPixels.right);
    placed.top += PixelsToTwips(doc, newPixels.top - startPixels.top);
    placed.bottom += PixelsToTwips(doc, newPixels.bottom - startPixels.bottom);
    TShapeProps props;
    if (!PropsForPlace(shape, placed, props))
        return false;
    // A picture keeps showing all of itself: its scale follows the new size.
    if (props.NaturalWidth > 0 && props.NaturalHeight > 0) {
        props.ScaleX = std::max(1, int32_t(int64_t(placed.Width()) * 100 / props.NaturalWidth));
        props.ScaleY = std::max(1, int32_t(int64_t(placed.Height()) * 100 / props.NaturalHeight));
    }
    return ApplyProps(doc, shape, props);
}

} // namespace vel
