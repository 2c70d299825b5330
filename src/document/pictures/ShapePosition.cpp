/*
 * Converts between a floating shape's stored placement settings and a rectangle in twips on its
 * page. ResolveShapePosition turns a reference code, an alignment and an offset into the
 * rectangle, and ComputeOffsets goes back from a rectangle to offsets with alignment 0. Both read
 * the same TShapePageContext and must use the same base for a reference code, or a stored shape
 * would come back somewhere else. ShiftLineRelative moves only the placed rectangle, while
 * ConvertToInline turns the stored size into a scale and then drops the floating settings.
 */
#include "document/pictures/ShapePosition.h"

#include "document/pictures/ShapePropNames.h"

#include <cstdlib>

namespace vel {

// Each axis is worked out alone: its reference code is normalised first, the alignment then picks
// a table that the code indexes, and the anchor's box is added last. Only the size of Rect is
// read, so its old position has no influence.
TRect ResolveShapePosition(TShape& shape, const TShapePageContext& p)
{
    const TShapeProps& props = shape.Props;
    const int32_t W = shape.Rect.Width(), H = shape.Rect.Height();
    int32_t offsetX = props.PositionRect.left == kPropAbsent ? 0 : props.PositionRect.left;
    int32_t offsetY = props.PositionRect.top == kPropAbsent ? 0 : props.PositionRect.top;
    int32_t posh = props.GetProp(spPosH), posv = props.GetProp(spPosV);
    int32_t relh = props.GetProp(spPosRelH), relv = props.GetProp(spPosRelV);
    const int32_t PW = p.pageWidth, PH = p.pageHeight, MT = p.marginTop, MB = p.marginBottom;
    const int32_t BT = p.bodyTop, BR = p.bottomReserve;
    int32_t ML = p.marginLeft, MR = p.marginRight;

    // Inside and outside margin areas turn into left or right (top or bottom) by page parity.
    if (relh == 6)
        relh = p.evenPage ? 5 : 4;
    else if (relh == 7)
        relh = p.evenPage ? 4 : 5;
    if (relv == 6)
        relv = p.evenPage ? 4 : 5;
    else if (relv == 7)
        relv = p.evenPage ? 5 : 4;
    // In a header or footer the body's top is replaced as reference: centred and bottom-aligned
    // shapes use the whole page, the others measure from the page's top edge.
    if (p.inHeaderFooter && relv == 0)
        relv = posv > 1 ? 1 : 4;
    if (p.inTableCell || p.draftView) {
        relh = 2;
        relv = 2;
    }
    if (p.draftView) {
        // With a column of 9360, W 2000 and an offset of 7000, the distances are 7000 to the left,
        // 360 to the right and 3320 to the centre, so the shape goes right. The centre competes
        // only for wkTopBottom. Alignments 1 to 3 are kept.
        if (posh == 0 || posh == 4 || posh == 5) {
            // The alignment the stored rectangle lies nearest to.
            const int64_t toLeft = std::abs(int64_t(offsetX));
            const int64_t toRight = std::abs(int64_t(p.columnTextWidth) - (int64_t(offsetX) + W));
            const int64_t toCentre = std::abs((int64_t(offsetX) + W / 2) - p.columnTextWidth / 2);
            const bool centreCandidate = props.WrapKind == wkTopBottom;
            if (toRight < toLeft && (!centreCandidate || toRight < toCentre))
                posh = 3;
            else if (centreCandidate && toCentre < toLeft && toCentre <= toRight)
                posh = 2;
            else
                posh = 1;
        }
        shape.UsedAlignment = uint8_t(posh);
        offsetY = 0;
    }

    int32_t left = offsetX;
    const int32_t rel = relh == 3 ? 2 : relh;
    switch (posh) {
    case 0: {
        const int32_t base[6] = { ML, 0, 0, 0, 0, PW - MR };
        left = offsetX + (rel >= 0 && rel <= 5 ? base[rel] : 0);
        break;
    }
    case 1: {
        const int32_t indent = p.draftView ? 0 : p.parLeftIndent;
        const int32_t v[6] = { ML, ML - W, indent, indent, 0, PW - MR };
        // A code outside 0 to 5 falls back to the plain offset, as the table has no entry for it.
        left = rel >= 0 && rel <= 5 ? v[rel] : offsetX;
        break;
    }
    case 2: {
        // Entry 0 centres between the side margins: margins of 1440 on a 12240 page and W 2000
        // give 5120. Entry 5 centres in the right margin strip, where W 400 gives 11320.
        const int32_t v[6] = { (ML + PW - MR - W) / 2, (PW - W) / 2, (p.columnTextWidth - W) / 2,
            (p.columnTextWidth - W) / 2, (ML - W) / 2, PW - (MR - W) / 2 - W };
        left = rel >= 0 && rel <= 5 ? v[rel] : offsetX;
        break;
    }
    case 3: {
        const int32_t indent = (!p.draftView || p.inTableCell) ? p.parRightIndent : 0;
        const int32_t v[6] = { PW - MR - W, PW - MR, p.columnTextWidth - W - indent,
            p.columnTextWidth - W - indent, ML - W, PW - W };
        left = rel >= 0 && rel <= 5 ? v[rel] : offsetX;
        break;
    }
    default: // inside and outside keep the offset
        break;
    }

    int32_t top = offsetY;
    const int32_t relV = relv == 3 ? 2 : relv;
    switch (posv) {
    case 0: {
        const int32_t base[6] = { BT, 0, 0, 0, 0, PH - MB };
        top = offsetY + (relV >= 0 && relV <= 5 ? base[relV] : 0);
        break;
    }
    case 1: {
        const int32_t v[6] = { BT, 0, offsetY, offsetY, 0, PH - MB };
        top = relV >= 0 && relV <= 5 ? v[relV] : offsetY;
        break;
    }
    case 2: {
        const int32_t v[6] = { (BT + PH - BR - H) / 2, (PH - H) / 2, p.boxTop - H / 2, p.boxTop - H / 2,
            (MT - H) / 2, PH - (MB - H) / 2 - H };
        top = relV >= 0 && relV <= 5 ? v[relV] : offsetY;
        break;
    }
    case 3: {
        // Entries 2 and 3 are -H, so adding boxTop and lineTop below rests the shape's bottom edge
        // on the top of the anchor line.
        const int32_t v[6] = { PH - BR - H, PH - H, -H, -H, MT - H, PH - H };
        top = relV >= 0 && relV <= 5 ? v[relV] : offsetY;
        break;
    }
    default:
        break;
    }

    // Column and paragraph references are relative to the anchor's box and line.
    if (!p.inTableCell) {
        if (rel == 2)
            left += p.boxLeft;
        if (relV == 2)
            top += p.boxTop + p.lineTop;
    }
    return { left, top, left + W, top + H };
}

void ComputeOffsets(
    TShape& shape, const TRect& placed, const TShapePageContext& p, bool horizontal, bool vertical)
{
    TShapeProps& props = shape.Props;
    TRect& offsets = props.PositionRect;
    const int32_t W = placed.Width(), H = placed.Height();
    if (horizontal) {
        int32_t rel = props.GetProp(spPosRelH);
        if (rel == 3 || p.inTableCell)
            rel = 2;
        // Margin areas on the inside or outside of the page resolve by parity, as when positioning.
        if (rel == 6)
            rel = p.evenPage ? 5 : 4;
        else if (rel == 7)
            rel = p.evenPage ? 4 : 5;
        // References 1 and 4 begin at the page's edge, so their base stays 0. For reference 5, a
        // 12240 page with a 1440 margin has base 10800: a shape placed at 5000 stores -5800, and
        // resolving adds the 10800 back.
        int32_t base = 0;
        if (rel == 0)
            base = p.marginLeft;
        else if (rel == 5)
            base = p.pageWidth - p.marginRight;
        else if (rel == 2 && !p.inTableCell)
            base = p.boxLeft;
        props.SetProp(spPosRelH, rel);
        // Alignments 1 to 3 would override the horizontal offset stored below. As 0 is the
        // default, SetProp drops the pair rather than storing it.
        props.SetProp(spPosH, 0);
        offsets.left = placed.left - base;
        offsets.right = offsets.left + W;
    }
    if (vertical) {
        int32_t rel = props.GetProp(spPosRelV);
        if (rel == 3 || p.inTableCell)
            rel = 2;
        if (rel == 6)
            rel = p.evenPage ? 4 : 5;
        else if (rel == 7)
            rel = p.evenPage ? 5 : 4;
        if (p.inHeaderFooter && rel == 0)
            rel = 4;
        int32_t base = 0;
        if (rel == 0)
            base = p.bodyTop;
        else if (rel == 5)
            base = p.pageHeight - p.marginBottom;
        else if (rel == 2 && !p.inTableCell)
            base = p.boxTop + p.lineTop;
        props.SetProp(spPosRelV, rel);
        props.SetProp(spPosV, 0);
        offsets.top = placed.top - base;
        offsets.bottom = offsets.top + H;
    }
    // When only one axis was computed, the other may still be absent. It gets offset 0 and the
    // placed size, because ConvertToInline derives a scale only when all four edges are present.
    if (offsets.left == kPropAbsent || offsets.right == kPropAbsent) {
        offsets.left = 0;
        offsets.right = W;
    }
    if (offsets.top == kPropAbsent || offsets.bottom == kPropAbsent) {
        offsets.top = 0;
        offsets.bottom = H;
    }
}

void ShiftLineRelative(TShape& shape, int32_t delta)
{
    // A shape without a stored vertical reference moves too, since GetProp then returns the
    // default 2. The stored offsets stay unchanged.
    const int32_t rel = shape.Props.GetProp(spPosRelV);
    if (rel == 2 || rel == 3) {
        shape.Rect.top += delta;
        shape.Rect.bottom += delta;
    }
}

void ConvertToInline(TShape& shape)
{
    TShapeProps& props = shape.Props;
    if (props.WrapKind == wkInline)
        return;
    // The ids are gathered first because RemoveProp erases from the vector that Pairs exposes,
    // which would invalidate the loop's iterators. Properties without an RTF name stay.
    std::vector<int32_t> named;
    for (const auto& [id, value] : props.Pairs())
        if (id != spLockAspectRatio && !ShapePropNameById(id).empty())
            named.push_back(id);
    for (int32_t id : named)
        props.RemoveProp(id);
    int32_t w = 0, h = 0;
    TDocGraphic& graphic = *shape.Graphic;
    graphic.SetUnloaded(false);
    if (!graphic.IsUnloaded()) {
        // The picture's own size, not the shape's: the natural size must not come from the shape.
        const int32_t keepW = props.NaturalWidth, keepH = props.NaturalHeight;
        props.NaturalWidth = props.NaturalHeight = 0;
        graphic.GetNaturalPixelSize(w, h);
        props.NaturalWidth = keepW;
        props.NaturalHeight = keepH;
    }
    // This also covers a picture that is still unloaded after the request above, and it keeps zero
    // out of the divisions below.
    if (w <= 0 || h <= 0)
        w = h = 1440;
    props.NaturalWidth = w * 15;
    props.NaturalHeight = h * 15;
    const TRect& pos = props.PositionRect;
    if (pos.left != kPropAbsent && pos.right != kPropAbsent && pos.top != kPropAbsent
        && pos.bottom != kPropAbsent) {
        // A picture 200 pixels wide has a natural width of 3000 twips, so a stored width of 1500
        // gives 50 percent, with fractions cut off. This has to run before PositionRect is
        // cleared.
        props.ScaleX = int32_t(int64_t(pos.right - pos.left) * 100 / props.NaturalWidth);
        props.ScaleY = int32_t(int64_t(pos.bottom - pos.top) * 100 / props.NaturalHeight);
    }
    props.PositionRect = { kPropAbsent, kPropAbsent, kPropAbsent, kPropAbsent };
    if (IsPictureMemoryHigh())
        graphic.SetUnloaded(true);
}

} // namespace vel
