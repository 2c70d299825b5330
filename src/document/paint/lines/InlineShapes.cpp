/*
 * Gives line breaking the size of an inline shape: a horizontal rule reports its raw settings,
 * other shapes their natural size at their scale, and an unknown handle an empty result.
 */
#include "document/paint/lines/InlineShapes.h"

#include "document/pictures/Shape.h"
#include "platform/Rounding.h"

namespace vel {

namespace {

int32_t PropOr(const TShape& shape, int32_t id, int32_t fallback)
{
    return shape.Props.HasProp(id) ? shape.Props.GetProp(id) : fallback;
}

} // namespace

TInlineObjectInfo MeasureInlineShape(TDoc&, THandle handle)
{
    TInlineObjectInfo info;
    const TShape* shape = ShapeOfHandle(handle);
    if (!shape)
        return info;
    if (shape->IsHorizontalRule()) {
        info.IsRule = true;
        info.RuleWidthPermille = PropOr(*shape, spPctHR, 0);
        info.RuleWidth = PropOr(*shape, spWidthHR, 0);
        info.RuleHeight = PropOr(*shape, spHeightHR, 30);
        info.RuleAlignment = PropOr(*shape, spAlignHR, 0);
        return info;
    }
    int32_t sx = 100, sy = 100;
    shape->GetScale(sx, sy);
    // A natural width of 2000 at a scale of 50 is reported as 1000.
    info.Width = MulDiv(shape->Props.NaturalWidth, sx, 100);
    info.Height = MulDiv(shape->Props.NaturalHeight, sy, 100);
    return info;
}

void InstallInlineShapeMeasurer()
{
    SetInlineObjectMeasurer(&MeasureInlineShape);
}

} // namespace vel
