/*
 * Applies the format-shapes command: handles are resolved to shapes of the document, which are
 * then restacked, re-anchored or given new properties, as the request's mode says. A switch
 * between inline and floating changes the content first, exchanging a picture character for an
 * anchor mark or the reverse, and then one step exchanges the properties. Until that step the
 * shape holds its old properties, and the z-order helpers rely on this, since they tell floating
 * shapes by the wrap kind. The stacking order has no list of its own; it is sorted from ZOrder and
 * PlacedStory when needed.
 */
#include "editing/shapes/ShapeCommands.h"

#include "editing/marks/MarkCodes.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/layout/flow/ShapePlacement.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/MeasureState.h"
#include "document/model/Par.h"
#include "document/pictures/Shape.h"
#include "document/pictures/ShapePosition.h"
#include "editing/content/TextPrimitives.h"
#include "editing/marks/MarkSteps.h"
#include "editing/paragraphs/ReplaceSteps.h"
#include "editing/shapes/ShapeSteps.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/SubOperation.h"
#include "services/formatrecords/ContentCodes.h"

#include <algorithm>

namespace vel {

namespace {

bool InZOrder(const TShape& shape)
{
    return shape.Props.WrapKind != wkInline && !(shape.WorkFlags & kShapeDeletedFlag);
}

// Header-layer shapes come first, then all others in ascending ZOrder whatever their story, so the
// last element is the topmost body shape if there is one. Equal values keep their order in
// Doc.Shapes.
std::vector<TShape*> FloatingByZ(const TDoc& doc)
{
    std::vector<TShape*> shapes;
    for (const auto& s : doc.Shapes)
        if (s && InZOrder(*s))
            shapes.push_back(s.get());
    std::stable_sort(shapes.begin(), shapes.end(), [](const TShape* a, const TShape* b) {
        const bool ha = ShapeLayer(*a) == kHeaderShapeLayer, hb = ShapeLayer(*b) == kHeaderShapeLayer;
        if (ha != hb)
            return ha;
        return a->Props.ZOrder < b->Props.ZOrder;
    });
    return shapes;
}

TField* AnchorMarkOf(TDoc& doc, const TShape& shape)
{
    for (const auto& mark : doc.Marks)
        if (mark && mark->Kind == mkShapeAnchor && mark->DataValue == shape.Handle())
            return mark.get();
    return nullptr;
}

void SelectShapes(TDoc& doc, std::vector<THandle> shapes)
{
    if (shapes != doc.SelectedShapes)
        ExecuteStep(std::make_unique<TSelShapesOperation>(doc, std::move(shapes)));
}

// The placement of an inline picture as a floating one: its offsets put it where it stood in its line,
// relative to its paragraph, aligned as the paragraph is.
void PlaceAsFloating(TDoc& doc, const TShape& shape, TShapeProps& props)
{
    props.SetProp(spShapeType, kShapeTypePictureFrame);
    int32_t sx = 100, sy = 100;
    shape.GetScale(sx, sy);
    // The scales are percentages: a natural width of 3000 at 50 gives 1500. The product is formed
    // in 64 bits because it can exceed 32 before the division.
    int32_t width = int32_t(int64_t(props.NaturalWidth) * sx / 100);
    int32_t height = int32_t(int64_t(props.NaturalHeight) * sy / 100);
    // A size the caller chose for the floating picture (the Picture dialog) is kept.
    const TRect& chosen = props.PositionRect;
    if (!(chosen == shape.Props.PositionRect) && chosen.left != kPropAbsent && chosen.right > chosen.left
        && chosen.top != kPropAbsent && chosen.bottom > chosen.top) {
        // `chosen` refers to props.PositionRect itself, so its size has to be read before that
        // rectangle is overwritten below.
        width = chosen.Width();
        height = chosen.Height();
    }
    // Both offsets stay 0 when no anchor line is found; left also stays 0 when the picture's
    // offset falls outside the line's positions.
    int32_t left = 0, top = 0;
    if (const TLine* line = GetAnchorLine(doc, shape)) {
        const int32_t k = shape.AnchorOffset - line->FirstChar;
        if (k >= 0 && size_t(k) < line->Positions.size())
            left = LayoutUnitsToTwips(line->Pos(k));
        // The paragraph's first line in the same box is the reference, so a paragraph continued in
        // another box is measured from where it continues there.
        const TLine* first = nullptr;
        for (const TLine* l : line->Par->Lines)
            if (l->Box == line->Box) {
                first = l;
                break;
            }
        // The picture's bottom stands on the baseline. With the line at 1200, an ascent of 300
        // twips, the first line at 600 and a height of 500, top is 1200 + 300 - 600 - 500 = 400.
        top = line->Top + LayoutUnitsToTwips(line->Ascent) - (first ? first->Top : line->Top) - height;
    }
    props.PositionRect = { left, top, left + width, top + height };
    // The paragraph's alignment and the defaults below fill in only what the caller left unset.
    if (!props.HasProp(spPosH) && shape.AnchorPar) {
        const int32_t align = shape.AnchorPar->Format.Get(ppAlignment);
        props.SetProp(spPosH, align == 1 ? 2 : align == 2 ? 3 : 0);
    }
    for (const int32_t id : { int32_t(spPosV), int32_t(spPosRelH), int32_t(spPosRelV) })
        if (!props.HasProp(id))
            props.SetProp(id, id == spPosV ? 0 : 2);
    if (!props.HasProp(spLayoutInCell))
        props.SetProp(spLayoutInCell, 1);
    props.FitToPage = 0;
}

// Changes the content and completes `props`, but leaves shape.Props to the format step that the
// caller runs afterwards.
void MakeFloating(TDoc& doc, TShape& shape, TShapeProps& props)
{
    // The place is noted, and the position in the line measured, before the deletion takes away
    // the character both depend on.
    const int32_t par = shape.AnchorPar ? shape.AnchorPar->GetIndex() : -1;
    const int32_t offset = shape.AnchorOffset;
    PlaceAsFloating(doc, shape, props);
    // The character goes (the shape stays with the document), the anchor mark takes its place.
    DeleteRange(doc, TTextRange { { par, offset, 0, 0 }, { par, offset + 1, 0, 0 } });
    // AssignZOrder picks the layer from PlacedStory, so the story is set first. The shape is still
    // inline by its own properties and is not counted among those it goes on top of.
    shape.PlacedStory = uint8_t(doc.StoryOfPar(par));
    AssignZOrder(doc, shape, props);
    auto mark = NewMark(uint8_t(mkShapeAnchor));
    mark->DataValue = shape.Handle();
    InsertMark(doc, std::move(mark), TTextRange { { par, offset, 0, 0 }, { par, offset, 0, 0 } });
    std::vector<THandle> selected = doc.SelectedShapes;
    selected.push_back(shape.Handle());
    SelectShapes(doc, std::move(selected));
}

void MakeInline(TDoc& doc, TShape& shape)
{
    // This has to come while the shape still counts as floating and not deleted; otherwise it
    // would do nothing and the other shapes would not close the gap.
    RemoveShapeFromZOrder(doc, shape);
    TField* mark = AnchorMarkOf(doc, shape);
    if (!mark)
        return;
    // Copied, because the mark is gone by the time the character is inserted.
    const TTextPos at = mark->Range.Start;
    // The mark goes first: taking it out marks the shape removed, putting the character in brings it
    // back.
    DeleteMark(doc, *mark);
    TMemory block;
    AppendContentCode(block, pcShape, shape.Handle());
    InsertContentAt(doc, at, std::move(block));
    std::vector<THandle> selected = doc.SelectedShapes;
    std::erase(selected, shape.Handle());
    SelectShapes(doc, std::move(selected));
}

// Each move shifts the shapes it passes, so the order of the moves matters. With A at 1 and B at 2
// moved forward, B goes to 3 and then A to 2. Starting with A would put B at 1, and B's own move
// to 2 would then push A back to 1.
void MoveInZOrder(TDoc& doc, const std::vector<TShape*>& shapes, uint8_t direction)
{
    std::vector<TShape*> order = shapes;
    std::stable_sort(order.begin(), order.end(),
        [](const TShape* a, const TShape* b) { return a->Props.ZOrder < b->Props.ZOrder; });
    // Moving up goes from the top one down, moving down from the bottom one up, so the shapes keep
    // their order among themselves.
    if (direction == zmForward || direction == zmToBack)
        std::reverse(order.begin(), order.end());
    for (TShape* shape : order) {
        if (!InZOrder(*shape))
            continue;
        // Read anew for each shape, because the steps before it may have shifted it.
        const int32_t z = shape->Props.ZOrder;
        int32_t to = z;
        switch (direction) {
        case zmForward:
            to = z + 1;
            break;
        case zmBackward:
            to = std::max(0, z - 1);
            break;
        case zmToFront:
            // NextZOrder counts this shape too and gives the first value above the top one: with
            // the top at 4 it returns 5, so the place to take is 4.
            to = std::max(0, NextZOrder(doc, ShapeLayer(*shape)) - 1);
            break;
        default:
            to = 0;
            break;
        }
        if (to != z)
            ExecuteStep(std::make_unique<TChangeShapeZOrderOperation>(doc, shape->Handle(), to));
    }
}

} // namespace

int ShapeLayer(const TShape& shape)
{
    return shape.PlacedStory == stHeadersFooters ? kHeaderShapeLayer : shape.PlacedStory;
}

// The header layer is numbered apart from all others: with header shapes at 0 and 1 and body
// shapes at 0 to 4, the result is 2 for the header layer and 5 for any other. Where there are no
// such shapes it is 0.
int32_t NextZOrder(const TDoc& doc, int layer)
{
    const std::vector<TShape*> shapes = FloatingByZ(doc);
    if (layer != kHeaderShapeLayer) {
        if (shapes.empty() || ShapeLayer(*shapes.back()) == kHeaderShapeLayer)
            return 0;
        return shapes.back()->Props.ZOrder + 1;
    }
    int32_t next = 0;
    for (const TShape* s : shapes) {
        if (ShapeLayer(*s) != kHeaderShapeLayer)
            break;
        next = s->Props.ZOrder + 1;
    }
    return next;
}

// The z value goes into `props` only and reaches the shape when those are applied. PlacedStory is
// set on the shape itself, before ShapeLayer reads it.
void AssignZOrder(TDoc& doc, TShape& shape, TShapeProps& props)
{
    if (props.WrapKind == wkInline)
        return;
    if (doc.EditedHeaderFooter)
        shape.PlacedStory = uint8_t(stHeadersFooters);
    props.ZOrder = NextZOrder(doc, ShapeLayer(shape));
}

void RemoveShapeFromZOrder(TDoc& doc, TShape& shape)
{
    if (InZOrder(shape))
        ExecuteStep(std::make_unique<TRemoveShapeFromZOrderOperation>(doc, shape.Handle()));
}

void FormatShapes(TDoc& doc, const TFormatShapesRequest& request)
{
    // Handles that lead to no shape, or to one of another document, are left out.
    std::vector<TShape*> shapes;
    for (const THandle h : request.Shapes)
        if (TShape* s = ShapeOfHandle(h); s && s->Doc == &doc)
            shapes.push_back(s);
    if (request.Mode == fsmZOrder) {
        MoveInZOrder(doc, shapes, request.Direction);
    } else if (request.Mode == fsmAnchor) {
        for (size_t i = 0; i < shapes.size(); ++i) {
            TShape& shape = *shapes[i];
            TField* mark = AnchorMarkOf(doc, shape);
            // Kept as a copy, since the starting place is still needed after the codes have moved.
            const TTextPos from = mark ? mark->Range.Start : TTextPos {};
            if (!mark || !doc.ParAt(request.Target.Par)
                || doc.StoryOfPar(request.Target.Par) != doc.StoryOfPar(from.Par)
                || (from.Par == request.Target.Par && from.Offset == request.Target.Offset))
                continue;
            // The anchor's two codes leave their place and stand together at the target.
            MoveMarkCode(doc, *mark, from, false, true);
            MoveMarkCode(doc, *mark, from, false, false);
            MoveMarkCode(doc, *mark, request.Target, true, false);
            MoveMarkCode(doc, *mark, request.Target, true, true);
            // The earlier paragraph covers both places: an anchor moved from paragraph 7 to 3
            // needs new layout from 3 on.
            MarkRelayoutFrom(doc, std::min(from.Par, request.Target.Par));
            if (i < request.Props.size() && !(request.Props[i] == shape.Props))
                ExecuteStep(std::make_unique<TFormatShapeOperation>(
                    doc, shape.Handle(), request.Target.Par, TShapeProps(request.Props[i])));
        }
    } else if (request.Mode == fsmProperties) {
        for (size_t i = shapes.size(); i-- > 0;) {
            if (i >= request.Props.size())
                continue;
            TShape& shape = *shapes[i];
            TShapeProps props = request.Props[i];
            // Only tight and through wrapping keep an outline; for other kinds it is dropped.
            if (props.WrapKind != wkTight && props.WrapKind != wkThrough)
                props.WrapPolygon.clear();
            const int32_t oldKind = shape.Props.WrapKind;
            const int32_t story = shape.AnchorPar ? doc.StoryOfPar(shape.AnchorPar->GetIndex()) : stMain;
            if (oldKind == wkInline && props.WrapKind != wkInline) {
                // Notes hold pictures only inline.
                if (story == stFootnotes || story == stEndnotes)
                    continue;
                MakeFloating(doc, shape, props);
            } else if (oldKind != wkInline && props.WrapKind == wkInline) {
                // The inline size comes from the picture; the shape's own properties change only
                // through the step below, so that undo gives them back.
                const TShapeProps before = shape.Props;
                ConvertToInline(shape);
                TShapeProps converted = shape.Props;
                // The floating properties must be back before MakeInline, whose z-order removal
                // tests the wrap kind. Of the caller's properties only the wrap kind and the name
                // remain; the others come from the conversion.
                shape.Props = before;
                converted.WrapKind = wkInline;
                converted.ShapeName = props.ShapeName;
                props = std::move(converted);
                MakeInline(doc, shape);
            }
            // Read only now, since a conversion has edited the content the anchor stands in.
            const int32_t par = shape.AnchorPar ? shape.AnchorPar->GetIndex() : 0;
            ExecuteStep(std::make_unique<TFormatShapeOperation>(doc, shape.Handle(), par, std::move(props)));
        }
    }
    for (const TShape* shape : shapes)
        if (shape->AnchorPar)
            MarkRelayoutFrom(doc, shape->AnchorPar->GetIndex());
    KeepSelectionAfterEdit(doc);
}

void RegisterShapeCommands()
{
    // A missing request changes nothing, and the worker still returns true.
    RegisterCommandWorker<dcFormatShapes>([](TDoc& doc, const TFormatShapesArgs& args) {
        if (args.Request)
            FormatShapes(doc, *args.Request);
        return true;
    });
}

} // namespace vel
