// Shapes after loading: a shape type for every shape, complete positions and wrap settings for
// floating pictures, clean wrap polygons and a drawing order without gaps.
#include "document/doc/Doc.h"
#include "document/pictures/Shape.h"
#include "formats/import/afterload/AfterLoad.h"

#include <algorithm>
#include <numeric>

namespace vel {

namespace {

void CleanWrapPolygon(std::vector<TPolygonPoint>& points)
{
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() > 1 && points.back() == points.front())
        points.pop_back();
}

void NormalizePictureFrame(TShape& shape, bool lockAspect)
{
    TShapeProps& props = shape.Props;
    if (props.WrapKind != wkInline) {
        TRect& r = props.PositionRect;
        if (r.left == kPropAbsent || r.top == kPropAbsent || r.right == kPropAbsent
            || r.bottom == kPropAbsent) {
            const int32_t width = props.NaturalWidth * props.ScaleX / 100;
            const int32_t height = props.NaturalHeight * props.ScaleY / 100;
            r = TRect { 0, 0, width, height };
        }
        if (!props.HasProp(spLayoutInCell))
            props.SetProp(spLayoutInCell, 1);
    }
    if (props.WrapKind == wkTight || props.WrapKind == wkThrough) {
        props.SetProp(spBehindDocument, 1);
    } else {
        props.WrapPolygon.clear();
        if (props.WrapKind != wkNone)
            props.RemoveProp(spBehindDocument);
    }
    CleanWrapPolygon(props.WrapPolygon);
    if (lockAspect && !props.HasProp(spLockAspectRatio))
        props.SetProp(spLockAspectRatio, 1);
}

} // namespace

void NormalizeShapes(TAfterLoadContext& ctx)
{
    TDoc& doc = ctx.Doc;
    const bool lockAspect = ctx.Format == dfRtf || ctx.Format == dfProtected;
    for (const auto& shape : doc.Shapes) {
        if (!shape->Props.HasProp(spShapeType))
            shape->Props.SetProp(spShapeType, kShapeTypePictureFrame);
        if (shape->Props.GetProp(spShapeType) == kShapeTypePictureFrame)
            NormalizePictureFrame(*shape, lockAspect);
    }
    // The drawing order: shapes of headers and footers first, then by their order numbers. The
    // shape list itself keeps its order, because paragraph text names inline shapes by position.
    std::vector<TShape*> order;
    for (const auto& shape : doc.Shapes)
        order.push_back(shape.get());
    std::stable_sort(order.begin(), order.end(), [](const TShape* a, const TShape* b) {
        const bool aHeader = a->PlacedStory == stHeadersFooters, bHeader = b->PlacedStory == stHeadersFooters;
        if (aHeader != bHeader)
            return aHeader;
        return a->Props.ZOrder < b->Props.ZOrder;
    });
    int32_t next = 0;
    bool inHeaders = true;
    for (TShape* shape : order) {
        if (inHeaders && shape->PlacedStory != stHeadersFooters) {
            inHeaders = false;
            next = 0;
        }
        if (shape->Props.WrapKind == wkInline || (shape->WorkFlags & 4))
            continue;
        shape->Props.ZOrder = next++;
    }
}

} // namespace vel
