/*
 * Finds the shape, handle, anchor mark or wrap point under the pointer and turns drags on them
 * into new shape properties. A drag's pixels become a rectangle in twips, ComputeOffsets turns
 * that into properties, and a format-shapes command applies them, after which the shape is
 * selected again. Hit tests and edits share doc.SelectedShapes and the PointEditedShape handle in
 * the edit state, which counts only while its shape is the sole one selected. The functions that
 * compute rectangles change nothing, so a drag can call them repeatedly before the move or resize
 * is applied.
 */
#include "editing/input/ShapeMouse.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/flow/ShapePlacement.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/ViewUnits.h"
#include "document/measurement/RulerGrid.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/pages/PageMarks.h"
#include "document/pictures/Shape.h"
#include "document/pictures/ShapePosition.h"
#include "editing/EditState.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionRepaint.h"
#include "editing/shapes/ShapeCommands.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vel {

namespace {

// General FlagsDOff bit 3: selecting a picture wrapped tightly or through shows its wrap points.
constexpr int32_t kShowWrapPointsOption = 1 << 3;
// The smallest side a handle drag leaves a shape with, in pixels.
constexpr int32_t kMinShapePixels = 4;

// Keeps header and footer shapes out of reach while the body is edited, and body shapes out of
// reach while a header or footer is.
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
    // ComputeOffsets leaves its result in shape.Props, so the current properties are saved, the
    // result is copied out and the old ones are put back. The shape has to come out unchanged,
    // because the change itself belongs to the command.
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
    ExecuteCommand<dcFormatShapes>(doc, { .Request = &request });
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

// Looks at visible pages only and stops at the first one containing the point, with a hit or
// without. Handles of selected shapes come before any body, so they win even under another shape.
// A body hit has handle 0; horizontal rules are skipped in that pass only.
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
                    // The loop goes on after a match, so where handles overlap on a small shape
                    // the highest number wins: a point in both 1 and 8 resizes from the bottom
                    // right.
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
    // Returning here leaves PointEditedShape alone, so selecting the same shape again does not
    // change its point editing.
    if (IsShapeSelected(doc, shape) && doc.SelectedShapes.size() == 1)
        return;
    // The caret goes to the shape's anchor so that the commands find the shape's story.
    if (shape.AnchorPar) {
        // Repainting is held off while the old selection goes and the caret moves. The flag has to
        // be popped before RepaintView below, which shows the finished state.
        doc.PushFlagSet(TModeFlag::NoRepaint);
        Deselect(doc, 0);
        SetCaret(doc, shape.AnchorPar->GetIndex(), shape.AnchorOffset, mcDropSelection, 0);
        doc.PopFlag();
    }
    doc.SelectedShapes.assign(1, shape.Handle());
    // With the user's option on, a picture wrapped by its outline shows its wrap points for editing.
    EditState(doc).PointEditedShape
        = (GetConfigMan().General().flagsDOff & kShowWrapPointsOption) && WrapsByPoints(shape)
        ? shape.Handle()
        : kNilHandle;
    RepaintView(doc);
}

// Each moved side is worked out from the starting rectangle and held kMinShapePixels short of the
// opposite one, so the rectangle cannot turn over. With sides at 100 and 200, dragging the left
// one by 150 gives 196, not 250.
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
        // A 100 by 50 rectangle dragged by 20 and 20 at handle 8 has factors 1.2 and 1.4; 1.4
        // leads and the result is 140 by 70.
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

TRect MovedShapeRect(TDoc& doc, TShape& shape, TPoint deltaPixels, bool snap)
{
    const TRect placed
        = shape.Rect.Offset(PixelsToTwips(doc, deltaPixels.x), PixelsToTwips(doc, deltaPixels.y));
    if (!snap)
        return placed;
    std::vector<int32_t> xs, ys;
    if (TShapePageContext page; ShapePlaceContext(shape, page)) {
        xs = { 0, page.marginLeft, page.pageWidth - page.marginRight, page.pageWidth };
        ys = { 0, page.marginTop, page.bodyTop, page.pageHeight - page.marginBottom, page.pageHeight };
    }
    const int32_t left = SnapToRulerGrid(placed.left, shape.Rect.left, xs, false);
    const int32_t top = SnapToRulerGrid(placed.top, shape.Rect.top, ys, false);
    // Left and top are snapped separately, then the whole rectangle shifts by the difference, so
    // its size is kept: a left of 1450 snapped to 1440 moves the right side by -10 too.
    return placed.Offset(left - placed.left, top - placed.top);
}

TRect ResizedShapeRect(TDoc& doc, TShape& shape, const TRect& startPixels, const TRect& newPixels, int handle,
    bool keepAspect, bool snap)
{
    // The shape's twips rectangle moves its sides by the sides' pixel distances.
    TRect placed = shape.Rect;
    // Only distances are converted, so a side that did not move keeps its exact twips instead of
    // picking up pixel rounding.
    placed.left += PixelsToTwips(doc, newPixels.left - startPixels.left);
    placed.right += PixelsToTwips(doc, newPixels.right - startPixels.right);
    placed.top += PixelsToTwips(doc, newPixels.top - startPixels.top);
    placed.bottom += PixelsToTwips(doc, newPixels.bottom - startPixels.bottom);
    if (!snap || handle < 1 || handle > 8)
        return placed;
    const bool left = handle == 1 || handle == 4 || handle == 6;
    const bool top = handle == 1 || handle == 2 || handle == 3;
    const bool widthMoves = handle != 2 && handle != 7;
    const bool heightMoves = handle != 4 && handle != 5;
    // In twips, a twentieth of an inch. It holds for snapped sizes only, since the unsnapped case
    // has returned above.
    constexpr int32_t kLeast = 72;
    int32_t width = placed.Width(), height = placed.Height();
    const int32_t startWidth = shape.Rect.Width(), startHeight = shape.Rect.Height();
    if (widthMoves)
        width = std::max(kLeast, SnapToRulerGrid(width, startWidth, {}, false));
    // With the aspect kept, only the width is snapped and the height is derived from it: 2000 by
    // 1000 with a width snapped to 2160 gets a height of 1080. Snapping both could break the
    // proportions.
    if (keepAspect && widthMoves && heightMoves && startWidth > 0)
        height = std::max(kLeast, int32_t(std::lround(double(width) * startHeight / startWidth)));
    else if (heightMoves)
        height = std::max(kLeast, SnapToRulerGrid(height, startHeight, {}, false));
    // The side opposite the handle holds still. Handles 2 and 7 take the else branch with the
    // width unchanged, so nothing moves sideways.
    if (left)
        placed.left = placed.right - width;
    else
        placed.right = placed.left + width;
    if (top)
        placed.top = placed.bottom - height;
    else
        placed.bottom = placed.top + height;
    return placed;
}

TRect ShapeRectPixels(TDoc& doc, const TShape& shape, const TRect& shapePixels, const TRect& placed)
{
    const TRect& r = shape.Rect;
    // Each side of the painted rectangle moves by its own distance, so an unchanged place gives
    // back shapePixels exactly.
    return { shapePixels.left + TwipsToPixels(doc, placed.left - r.left),
        shapePixels.top + TwipsToPixels(doc, placed.top - r.top),
        shapePixels.right + TwipsToPixels(doc, placed.right - r.right),
        shapePixels.bottom + TwipsToPixels(doc, placed.bottom - r.bottom) };
}

bool MoveShapeBy(TDoc& doc, TShape& shape, TPoint deltaPixels, bool snap)
{
    if ((deltaPixels.x == 0 && deltaPixels.y == 0) || doc.CheckReadOnly())
        return false;
    const TRect placed = MovedShapeRect(doc, shape, deltaPixels, snap);
    // Snapping can bring the shape back to where it was, which counts as no move.
    if (placed == shape.Rect)
        return false;
    TShapeProps props;
    if (!PropsForPlace(shape, placed, props))
        return false;
    return ApplyProps(doc, shape, props);
}

bool ResizeShapeTo(TDoc& doc, TShape& shape, const TRect& startPixels, const TRect& newPixels, int handle,
    bool keepAspect, bool snap)
{
    if (newPixels == startPixels || doc.CheckReadOnly())
        return false;
    const TRect placed = ResizedShapeRect(doc, shape, startPixels, newPixels, handle, keepAspect, snap);
    if (placed == shape.Rect)
        return false;
    TShapeProps props;
    if (!PropsForPlace(shape, placed, props))
        return false;
    // A picture keeps showing all of itself: its scale follows the new size.
    if (props.NaturalWidth > 0 && props.NaturalHeight > 0) {
        // The percentage is cut down, not rounded: 4000 twips over a natural 3000 gives 133. The
        // 64-bit product keeps a large width times 100 from overflowing.
        props.ScaleX = std::max(1, int32_t(int64_t(placed.Width()) * 100 / props.NaturalWidth));
        props.ScaleY = std::max(1, int32_t(int64_t(placed.Height()) * 100 / props.NaturalHeight));
    }
    return ApplyProps(doc, shape, props);
}

TShape* HitAnchorMark(TDoc& doc, TPoint point)
{
    const TDocLayoutState& layout = DocLayout(doc);
    if (doc.SelectedShapes.size() != 1 || !layout.AnchorIconShown || !layout.AnchorIconRect.Contains(point))
        return nullptr;
    TShape* shape = ShapeOfHandle(doc.SelectedShapes.front());
    return shape && shape->AnchorPar && InEditedStory(doc, *shape) ? shape : nullptr;
}

bool MoveShapeAnchorTo(TDoc& doc, TShape& shape, int32_t par)
{
    TPar* target = doc.ParAt(par);
    if (!target || !shape.AnchorPar || shape.AnchorPar == target || doc.CheckReadOnly())
        return false;
    // The shape keeps its offsets: it goes with its new paragraph from now on.
    TFormatShapesRequest request;
    request.Shapes.push_back(shape.Handle());
    request.Mode = fsmAnchor;
    request.Target = { par, 0, 0, 0 };
    ExecuteCommand<dcFormatShapes>(doc, { .Request = &request });
    doc.SelectedShapes.assign(1, shape.Handle());
    RepaintView(doc);
    // The outcome is read back from the shape, so a move the command did not carry out is reported
    // as false.
    return shape.AnchorPar == target;
}

bool WrapsByPoints(const TShape& shape)
{
    return (shape.Props.WrapKind == wkTight || shape.Props.WrapKind == wkThrough)
        && !shape.IsHorizontalRule();
}

TShape* PointEditedShape(TDoc& doc)
{
    // The stored handle can go stale, so each call checks it again: the shape must be the only one
    // selected, must still be found and must still wrap by points. A stale handle is ignored here,
    // not cleared.
    const THandle handle = EditState(doc).PointEditedShape;
    if (handle == kNilHandle || doc.SelectedShapes.size() != 1 || doc.SelectedShapes.front() != handle)
        return nullptr;
    TShape* shape = ShapeOfHandle(handle);
    return shape && WrapsByPoints(*shape) ? shape : nullptr;
}

void SetPointEditedShape(TDoc& doc, TShape* shape)
{
    EditState(doc).PointEditedShape = shape && WrapsByPoints(*shape) ? shape->Handle() : kNilHandle;
    RepaintView(doc);
}

std::vector<TPoint> WrapPointsOf(const TShape& shape)
{
    // The points are copied, so an edit can start from the default outline without touching it.
    const auto& polygon = shape.Props.HasWrapPolygon() ? shape.Props.WrapPolygon : DefaultWrapPolygon();
    std::vector<TPoint> points;
    for (const auto& [x, y] : polygon)
        points.push_back({ x, y });
    return points;
}

// Maps pixels to shape coordinates, where 0 to kShapeCoordRange spans the rectangle: a quarter of
// the way across gives a quarter of the range. Points outside give values outside, and an empty
// rectangle gives 0, 0.
TPoint ShapePointAt(const TRect& r, TPoint p)
{
    if (r.Width() <= 0 || r.Height() <= 0)
        return {};
    return { int32_t(int64_t(p.x - r.left) * kShapeCoordRange / r.Width()),
        int32_t(int64_t(p.y - r.top) * kShapeCoordRange / r.Height()) };
}

// A vertex beats an edge. Edge is the index at which a new point on that segment would go in, and
// 0 means none; negated, it is the form SetWrapVertex takes for an insertion. With four points,
// the closing segment from 3 back to 0 gives 4, which appends.
TWrapPointHit HitWrapPoints(TDoc& doc, TPoint p)
{
    TWrapPointHit hit;
    TShape* shape = PointEditedShape(doc);
    if (!shape || doc.PrintPreview)
        return hit;
    // The shape's rectangle as painted: the one the shape hit test finds for its body.
    TRect rect {};
    const int32_t count = PageCount(doc);
    for (int32_t i = 0; i < count && rect.IsEmpty(); ++i) {
        TPage* page = PageAt(doc, i);
        if (!page)
            continue;
        const TRect pageRect = GetPageViewRect(doc, i);
        for (const TPageShape& s : ShapesOfPage(*page))
            if (s.Shape == shape)
                rect = s.PixelRect.Offset(pageRect.left, pageRect.top);
    }
    if (rect.IsEmpty())
        return hit;
    const std::vector<TPoint> points = WrapPointsOf(*shape);
    const int32_t n = int32_t(points.size());
    auto pixel = [&](int32_t i) {
        const TPoint v = points[size_t(i % n)];
        return TPoint { rect.left + int32_t(int64_t(v.x) * rect.Width() / kShapeCoordRange),
            rect.top + int32_t(int64_t(v.y) * rect.Height() / kShapeCoordRange) };
    };
    // Going backwards makes the highest index win where several vertices or edges are within
    // reach.
    for (int32_t i = n - 1; i >= 0; --i) {
        const TPoint v = pixel(i);
        const int32_t half = kWrapVertexPixels / 2;
        if (hit.Vertex < 0 && std::abs(p.x - v.x) <= half && std::abs(p.y - v.y) <= half)
            hit.Vertex = i;
        if (hit.Edge == 0) {
            // The distance from the point to the segment to the next vertex.
            const TPoint w = pixel(i + 1);
            const double dx = w.x - v.x, dy = w.y - v.y;
            const double len2 = dx * dx + dy * dy;
            // The place of the nearest point along the segment, 0 at its start and 1 at its end.
            // The clamp below keeps it off the line's extension, and two equal vertices use 0
            // instead of dividing by zero.
            double t = len2 > 0 ? ((p.x - v.x) * dx + (p.y - v.y) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = v.x + t * dx - p.x, ey = v.y + t * dy - p.y;
            if (ex * ex + ey * ey <= double(kWrapEdgeTolerance * kWrapEdgeTolerance))
                hit.Edge = i + 1;
        }
    }
    if (hit.Vertex >= 0)
        hit.Edge = 0;
    if (hit.Vertex >= 0 || hit.Edge > 0) {
        hit.Shape = shape;
        hit.PixelRect = rect;
    }
    return hit;
}

namespace {

bool ApplyWrapPoints(TDoc& doc, TShape& shape, const std::vector<TPoint>& points)
{
    if (doc.CheckReadOnly())
        return false;
    TShapeProps props = shape.Props;
    props.WrapPolygon.clear();
    for (const TPoint& v : points)
        props.WrapPolygon.push_back({ v.x, v.y });
    if (props == shape.Props)
        return false;
    ApplyProps(doc, shape, props);
    shape.InvalidateWrapRegion();
    // Point editing stays on for this shape, so the next vertex can be dragged straight away.
    EditState(doc).PointEditedShape = shape.Handle();
    return true;
}

} // namespace

// Zero or more moves that vertex; -k inserts a new one before index k, and k equal to the count
// appends. Inserting before index 0 cannot be asked for, but the outline is closed, so appending
// gives the same shape.
bool SetWrapVertex(TDoc& doc, TShape& shape, int vertex, TPoint at)
{
    std::vector<TPoint> points = WrapPointsOf(shape);
    // A point may lie a little outside the shape, as far as a shape's coordinates reach.
    at = { std::clamp(at.x, -kShapeCoordRange, 2 * kShapeCoordRange),
        std::clamp(at.y, -kShapeCoordRange, 2 * kShapeCoordRange) };
    if (vertex >= 0) {
        if (vertex >= int(points.size()))
            return false;
        points[size_t(vertex)] = at;
    } else {
        const int before = -vertex;
        if (before < 1 || before > int(points.size()))
            return false;
        points.insert(points.begin() + before, at);
    }
    return ApplyWrapPoints(doc, shape, points);
}

bool ResetWrapPoints(TDoc& doc, TShape& shape)
{
    std::vector<TPoint> square;
    for (const auto& [x, y] : DefaultWrapPolygon())
        square.push_back({ x, y });
    return ApplyWrapPoints(doc, shape, square);
}

bool DeleteWrapVertex(TDoc& doc, TShape& shape, int vertex)
{
    std::vector<TPoint> points = WrapPointsOf(shape);
    // At least three points have to remain for the outline to enclose an area.
    if (points.size() <= 3 || vertex < 0 || vertex >= int(points.size()))
        return false;
    points.erase(points.begin() + vertex);
    return ApplyWrapPoints(doc, shape, points);
}

} // namespace vel
