/*
 * Carries out the changes of the shape steps and takes them back, both through Undo. The format
 * and z-order steps exchange their stored value with the shape's, so a second run restores what
 * was there; the removal step stores no value and reads its direction from the document's
 * UndoRunning flag. Each finds its shape by handle and does nothing when there is none.
 */
#include "editing/shapes/ShapeSteps.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/layout/lines/ParLayout.h"
#include "document/pictures/Shape.h"
#include "editing/undo/PostEdit.h"

#include <utility>

namespace vel {

namespace {

constexpr uint8_t kShapeDeleted = 4;
constexpr uint8_t kShapeLaidOut = 8;

bool IsLive(const TShape& shape)
{
    return !(shape.WorkFlags & kShapeDeleted);
}

// Shapes that text does not wrap around form one layer, all others the other.
bool SameLayer(const TShape& a, const TShape& b)
{
    return (a.Props.WrapKind == wkNone) == (b.Props.WrapKind == wkNone);
}

void RelayoutAnchor(TDoc& doc, const TShape& shape)
{
    const int32_t par = shape.AnchorPar ? shape.AnchorPar->GetIndex() : -1;
    if (par < 0)
        return;
    MarkRelayoutFrom(doc, par);
    ResetLayout(*doc.ParAt(par), false, 0);
}

} // namespace

void TFormatShapeOperation::Undo()
{
    TShape* shape = ShapeOfHandle(Shape);
    if (!shape)
        return;
    std::swap(shape->Props, Props);
    if (shape->IsHorizontalRule())
        shape->SetSolidColorPicture();
    shape->WorkFlags &= uint8_t(~kShapeLaidOut);
    shape->InvalidateWrapRegion();
    MarkRelayoutFrom(Doc, Par);
    if (TPar* par = Doc.ParAt(Par))
        ResetLayout(*par, false, 0);
}

void TRemoveShapeFromZOrderOperation::Undo()
{
    const TShape* removed = ShapeOfHandle(Shape);
    if (!removed)
        return;
    // The removed shape keeps its own value, which marks the place both ways: removing 2 turns 3
    // and 4 into 2 and 3, and undoing lifts those from 2 up again.
    const int32_t z = removed->Props.ZOrder;
    const bool undoing = Doc.Flag(TModeFlag::UndoRunning);
    for (const auto& s : Doc.Shapes) {
        if (!s || s.get() == removed || !IsLive(*s) || s->Props.ZOrder == 0)
            continue;
        if (undoing && s->Props.ZOrder >= z)
            ++s->Props.ZOrder;
        else if (!undoing && s->Props.ZOrder > z)
            --s->Props.ZOrder;
    }
}

// Moving from 1 to 3 turns the shapes at 2 and 3 into 1 and 2. ZOrder then holds 1, so the next
// run moves them back.
void TChangeShapeZOrderOperation::Undo()
{
    TShape* moved = ShapeOfHandle(Shape);
    if (!moved)
        return;
    const int32_t from = moved->Props.ZOrder;
    const int32_t to = ZOrder;
    for (const auto& s : Doc.Shapes) {
        if (!s || s.get() == moved || !IsLive(*s) || !SameLayer(*s, *moved))
            continue;
        int32_t& z = s->Props.ZOrder;
        if (to > from && z > from && z <= to)
            --z;
        else if (to < from && z >= to && z < from)
            ++z;
    }
    moved->Props.ZOrder = to;
    ZOrder = from;
    RelayoutAnchor(Doc, *moved);
}

} // namespace vel
