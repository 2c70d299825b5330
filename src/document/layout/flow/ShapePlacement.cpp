/*
 * Places floating shapes on a page while its text is being filled, and settles them once the page
 * is done. PositionShapesOfLine puts the shapes anchored in a line on the page,
 * CollectShapeExclusions then hands them to line breaking as obstacles, and CellShapesBottom
 * reports the room they need in a cell. FinishPageShapes drops shapes whose anchor ended up
 * elsewhere and sorts the rest. The shared state is the page's Shapes list together with each
 * shape's Rect, which is in page coordinates unless the list entry still names a box.
 */
#include "document/layout/flow/ShapePlacement.h"

#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/LineBreaker.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/ViewUnits.h"
#include "document/model/Par.h"
#include "document/pages/Section.h"
#include "document/pictures/Shape.h"
#include "document/pictures/ShapePosition.h"
#include "document/tables/TableRow.h"

#include <algorithm>

namespace vel {

namespace {

// Nested boxes may carry no story of their own, so the nearest ancestor that has one decides; with
// none, it is the main story.
int StoryOfBox(const TBox& box)
{
    for (const TBox* b = &box; b; b = b->Parent)
        if (b->Story != kNoStory)
            return b->Story;
    return stMain;
}

int32_t ParProp(const TPar& par, int prop)
{
    const int32_t v = par.Format.Get(prop);
    return v == kUnset32 ? 0 : v;
}

// Gives -1 for a shape without an anchor paragraph, which callers use as "not in any table".
int32_t AnchorIndex(const TShape& shape)
{
    return shape.AnchorPar ? shape.AnchorPar->GetIndex() : -1;
}

// The shape's size: its frame when the reader gave one, else its natural size at its scale.
void SizeOf(const TShape& shape, int32_t& width, int32_t& height)
{
    const TRect& frame = shape.Props.PositionRect;
    if (frame.left != kPropAbsent && frame.right != kPropAbsent && frame.top != kPropAbsent
        && frame.bottom != kPropAbsent && frame.right > frame.left && frame.bottom > frame.top) {
        width = frame.right - frame.left;
        height = frame.bottom - frame.top;
        return;
    }
    // Scales are percentages: a natural width of 3000 at 50 gives 1500. The product is formed in
    // 64 bits so that it cannot overflow, and the result is at least 1, so a shape never has an
    // empty extent.
    int32_t sx = 100, sy = 100;
    shape.GetScale(sx, sy);
    width = std::max(1, int32_t(int64_t(shape.Props.NaturalWidth) * sx / 100));
    height = std::max(1, int32_t(int64_t(shape.Props.NaturalHeight) * sy / 100));
}

// The top of the paragraph (its first line in the box) or of the line, where a line is about to be
// placed: shapes placed relative to the paragraph or the line measure from there.
int32_t AnchorLineTop(const TBox& box, const TLine& line, int32_t relv)
{
    // A line that does not have its own top yet is going to stand at the box's fill position.
    const int32_t own = (line.Flags & lfOwnTop) ? line.Top : box.FillY;
    if (relv == 3 || !line.Par)
        return own;
    // Lines of the paragraph that went into an earlier box are passed over, so a paragraph
    // continued here measures from its first line in this box.
    for (const TLine* l : line.Par->Lines) {
        if (l == &line)
            break;
        if (l->Box == &box)
            return l->Top;
    }
    return own;
}

// Gathers what ResolveShapePosition and ComputeOffsets need to know about the surroundings. Page
// sizes and the box origin are in page coordinates, while lineTop is measured inside the box. A
// page without a section keeps the default margins of the context.
TShapePageContext ContextFor(const TBox& box, const TPage& page, const TShape& shape, const TLine& line)
{
    const TDoc& doc = *box.Doc;
    TShapePageContext c;
    c.pageWidth = page.Width();
    c.pageHeight = page.Height();
    if (page.Section) {
        const TPageParams& p = page.Section->PageSetup;
        GetPageMargins(page, c.marginLeft, c.marginRight);
        c.marginTop = p.TopMargin;
        c.marginBottom = p.BottomMargin;
        c.bodyTop = page.BodyTop();
        c.bottomReserve = page.BodyBottomReserve();
    }
    c.evenPage = page.PageIndex % 2 == 0;
    c.inHeaderFooter = StoryOfBox(box) == stHeadersFooters;
    const int32_t anchor = AnchorIndex(shape);
    c.inTableCell = anchor >= 0 && doc.IsParInTable(anchor);
    c.draftView = doc.ViewMode != TViewMode::PrintLayout;
    const TPoint origin = OffsetToAncestorTwips(box, { 0, 0 }, &page);
    c.boxLeft = origin.x + box.Inset.left;
    c.boxTop = origin.y + box.Inset.top;
    c.columnTextWidth = box.InnerWidth();
    if (shape.AnchorPar) {
        c.parLeftIndent = ParProp(*shape.AnchorPar, ppLeftIndent);
        c.parRightIndent = ParProp(*shape.AnchorPar, ppRightIndent);
    }
    c.lineTop = AnchorLineTop(box, line, shape.Props.GetProp(spPosRelV));
    return c;
}

bool Overlaps(const TRect& a, const TRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Draft views stack floating shapes below each other instead of letting them overlap.
void MoveBelowOverlaps(TDoc& doc, TPage& page, TShape& shape, TRect& r)
{
    const bool inTable = doc.IsParInTable(AnchorIndex(shape));
    // Moving clear of one shape can run into another, so the list is gone through again until a
    // pass moves nothing. It ends because the shape only goes down, and a shape it has been put
    // below cannot overlap it again.
    for (bool moved = true; moved;) {
        moved = false;
        for (const TPlacedShape& other : page.Shapes) {
            if (!other.Shape || other.Shape == &shape)
                continue;
            const int32_t otherAnchor = AnchorIndex(*other.Shape);
            const bool otherInTable = doc.IsParInTable(otherAnchor);
            // Only shapes that are both outside tables, or both anchored in the same table row,
            // push each other.
            if (inTable != otherInTable
                || (inTable && doc.FirstParOfRow(otherAnchor) != doc.FirstParOfRow(AnchorIndex(shape))))
                continue;
            if (Overlaps(r, other.Shape->Rect)) {
                // The top lands exactly on the other's bottom: a shape at 100 to 300 over one at
                // 50 to 250 moves by 150, to 250 to 450.
                const int32_t dy = other.Shape->Rect.bottom - r.top;
                r.top += dy;
                r.bottom += dy;
                moved = true;
            }
        }
    }
}

// Keeps the shape inside [low, high) on one axis where it fits, moving it by its overhang.
void PushInside(int32_t& from, int32_t& to, int32_t low, int32_t high)
{
    // The move is limited by the free room on the other side. Within 0 to 1000, a span of -50 to
    // 200 becomes 0 to 250, but -50 to 980 moves only 20, to -30 to 1000. A span wider than the
    // range stays where it is.
    if (from < low) {
        const int32_t d = std::min(low - from, std::max(0, high - to));
        from += d;
        to += d;
    } else if (to > high) {
        const int32_t d = std::min(to - high, std::max(0, from - low));
        from -= d;
        to -= d;
    }
}

// Uses the story noted when the shape was placed, so it needs no anchor line.
bool IsHeaderShape(const TShape& shape)
{
    return shape.PlacedStory == stHeadersFooters;
}

} // namespace

bool PositionShapesOfLine(TBox& box, TPage& page, const TLine& line)
{
    TDoc& doc = *box.Doc;
    bool any = false;
    // HasShape is what lets the filling come to rest: the caller fills the page again after a true
    // result, and a shape already on the page is neither moved nor reported a second time.
    for (const auto& owned : doc.Shapes) {
        TShape* shape = owned.get();
        if (!shape || shape->AnchorPar != line.Par || shape->Props.WrapKind == wkInline
            || (shape->WorkFlags & kShapeDeletedFlag) || page.HasShape(shape))
            continue;
        if (shape->AnchorOffset < line.FirstChar || shape->AnchorOffset >= line.EndChar())
            continue;
        // A page-relative place (from a reader or a keyboard move) fixes the axes it gives, with the
        // shape's extent on them; they turn into offsets, so the shape keeps its place when the text
        // around it changes later.
        const TRect fixed = shape->PageRect;
        int32_t width = 0, height = 0;
        SizeOf(*shape, width, height);
        // An extent given by the page rectangle replaces the shape's own size, on each axis by
        // itself.
        if (fixed.right > fixed.left)
            width = fixed.right - fixed.left;
        if (fixed.bottom > fixed.top)
            height = fixed.bottom - fixed.top;
        // The size is handed to ResolveShapePosition through Rect, since the context does not
        // carry it.
        shape->Rect = { 0, 0, width, height };
        shape->PlacedStory = uint8_t(StoryOfBox(box));
        const TShapePageContext context = ContextFor(box, page, *shape, line);
        TRect r = ResolveShapePosition(*shape, context);
        // In a cell the resolved place is relative to the cell's content and the anchor line, so
        // both are added to reach page coordinates.
        if (context.inTableCell)
            r = r.Offset(context.boxLeft, context.boxTop + context.lineTop);
        const bool none = fixed.left == 0 && fixed.top == 0 && fixed.right == 0 && fixed.bottom == 0;
        if (!none) {
            // Equal edges mean that the axis was not given and the resolved position stays in
            // force there.
            const bool horizontal = fixed.left != fixed.right;
            const bool vertical = fixed.top != fixed.bottom;
            if (horizontal) {
                r.left = fixed.left;
                r.right = fixed.left + width;
            }
            if (vertical) {
                r.top = fixed.top;
                r.bottom = fixed.top + height;
            }
            ComputeOffsets(*shape, r, context, horizontal, vertical);
            // Cleared once the offsets hold the place; otherwise the next layout would pin the
            // shape to the old spot again.
            shape->PageRect = {};
        }
        // Stacking comes before the pushes below, so the limits of page or cell apply to the
        // stacked position.
        if (context.draftView)
            MoveBelowOverlaps(doc, page, *shape, r);
        const TPoint origin = OffsetToAncestorTwips(box, { 0, 0 }, &page);
        if (context.inTableCell)
            PushInside(r.left, r.right, origin.x, origin.x + box.Width());
        else
            PushInside(r.left, r.right, 0, page.Width());
        // Cells and the footer area are left out: shapes there may reach past the page's top or
        // bottom.
        if (!context.inTableCell && !box.IsInFooterArea())
            PushInside(r.top, r.bottom, 0, page.Height());
        shape->Rect = r;
        // The wrap region depends on the shape, so a stored one must not outlive the new
        // rectangle.
        shape->InvalidateWrapRegion();
        // A null box records that Rect is already in page coordinates, so ShapesToPageCoords will
        // not shift it again.
        page.Shapes.push_back({ shape, nullptr });
        any = true;
    }
    return any;
}

// Adds to the obstacles already in `wrap` and only ever sets `any`, so the caller has to start
// both off.
void CollectShapeExclusions(TBox& box, TWrapContext& wrap, bool& any)
{
    TPage* page = box.Page();
    if (!page)
        return;
    TDoc& doc = *box.Doc;
    const TCellBox* cell = GetCellBox(&box);
    const TPoint origin = OffsetToAncestorTwips(box, { 0, 0 }, page);
    const int32_t boxLeft = origin.x, boxRight = origin.x + box.Width();
    const int32_t contentLeft = origin.x + box.Inset.left, contentTop = origin.y + box.Inset.top;
    // Obstacles are wanted relative to the box's content: with the content starting at 1440, a
    // page position of 2000 becomes 560.
    auto add = [&](const TRect& r) {
        wrap.Obstacles.push_back(r.Offset(-contentLeft, -contentTop));
        any = true;
    };
    for (const TPlacedShape& placed : page->Shapes) {
        TShape* shape = placed.Shape;
        if (!shape)
            continue;
        const int32_t anchor = AnchorIndex(*shape);
        if (cell) {
            if (anchor < cell->CellRange.Start.Par || anchor > cell->CellRange.End.Par)
                continue;
        } else if (anchor >= 0 && doc.IsParInTable(anchor)) {
            continue;
        }
        // The kind is asked for with the view, since a shape may wrap differently outside print
        // layout.
        const int32_t kind = shape->GetWrapKind(doc.ViewMode != TViewMode::PrintLayout);
        if (kind == wkNone || kind == wkInline)
            continue;
        const TRect rect = shape->Rect;
        const TRect bounds = shape->GetWrapRect(shape->GetBounds(), boxLeft, boxRight);
        // The test uses the wrap rectangle, not the bare one. Shapes wholly above the box or
        // beside it cannot touch its text.
        if (bounds.bottom <= origin.y || bounds.right <= boxLeft || bounds.left >= boxRight)
            continue;
        if ((kind == wkTight || kind == wkThrough) && shape->Props.HasWrapPolygon()) {
            // The region is kept in units of 8 twips from the shape's top-left corner.
            for (const TRect& part : shape->GetWrapRegion()) {
                // With the shape's left edge at 1000, a region part starting at 10 begins at 1080.
                const TRect r { rect.left + part.left * 8, rect.top + part.top * 8,
                    rect.left + part.right * 8, rect.top + part.bottom * 8 };
                add(shape->GetWrapRect(r, boxLeft, boxRight));
            }
        } else {
            add(shape->GetWrapRect(rect, boxLeft, boxRight));
        }
    }
}

int32_t CellShapesBottom(TBox& box)
{
    TPage* page = box.Page();
    const TCellBox* cell = GetCellBox(&box);
    if (!page || !cell)
        return -1;
    const int32_t top = OffsetToAncestorTwips(box, { 0, 0 }, page).y + box.Inset.top;
    int32_t bottom = -1;
    for (const TPlacedShape& placed : page->Shapes) {
        const TShape* shape = placed.Shape;
        // An empty entry gets anchor -1, which lies before any cell's range, so it is skipped
        // before the shape is used.
        const int32_t anchor = shape ? AnchorIndex(*shape) : -1;
        if (anchor < cell->CellRange.Start.Par || anchor > cell->CellRange.End.Par)
            continue;
        // Only shapes laid out in the cell make it grow; others may hang out of it.
        if (shape->Props.GetProp(spLayoutInCell) > 0)
            bottom = std::max(bottom, shape->Rect.bottom - top);
    }
    return bottom;
}

// May be called repeatedly: the box is cleared after converting, so each rectangle is shifted just
// once.
void ShapesToPageCoords(TPage& page)
{
    for (TPlacedShape& placed : page.Shapes) {
        if (!placed.Shape || !placed.Box)
            continue;
        const TRect& r = placed.Shape->Rect;
        const TPoint at = OffsetToAncestorTwips(*placed.Box, { r.left, r.top }, &page);
        placed.Shape->Rect = r.Offset(at.x - r.left, at.y - r.top);
        placed.Box = nullptr;
    }
}

// A line that covers the anchor but has no box yet gives nullptr at once, without trying the last
// line.
TLine* AnchorLineOf(const TShape& shape)
{
    if (!shape.AnchorPar)
        return nullptr;
    for (TLine* line : shape.AnchorPar->Lines)
        if (shape.AnchorOffset >= line->FirstChar && shape.AnchorOffset < line->EndChar())
            return line->Box ? line : nullptr;
    // An anchor at the paragraph's very end belongs to its last line.
    TLine* last = shape.AnchorPar->Lines.empty() ? nullptr : shape.AnchorPar->Lines.back();
    return last && last->Box && shape.AnchorOffset >= last->FirstChar ? last : nullptr;
}

bool IsAnchorLaidOut(const TShape& shape)
{
    return AnchorLineOf(shape) != nullptr;
}

TLine* GetAnchorLine(TDoc& doc, const TShape& shape)
{
    for (;;) {
        if (TLine* line = AnchorLineOf(shape))
            return line;
        // Once pagination is complete, or without an anchor paragraph, more layout cannot bring up
        // a line.
        if (doc.Flag(TModeFlag::PaginationComplete) || !shape.AnchorPar)
            return nullptr;
        const int32_t before = PageCount(doc);
        Paginate(doc, before, before + 8);
        // No new page and still no line means that there is nothing left to lay out; without this
        // test the loop would never end.
        if (PageCount(doc) == before && !AnchorLineOf(shape))
            return nullptr;
    }
}

// The order matters: coordinates are converted first, then empty entries are removed because the
// sort reads every shape, and the rectangles are copied last, when the order is final.
void FinishPageShapes(TPage& page)
{
    ShapesToPageCoords(page);
    std::erase_if(page.Shapes, [&](const TPlacedShape& s) {
        if (!s.Shape)
            return true;
        // Header and footer shapes stay without a look at their anchor line.
        if (IsHeaderShape(*s.Shape))
            return false;
        const TLine* line = AnchorLineOf(*s.Shape);
        return !line || line->Box->Page() != &page;
    });
    // A stable sort keeps shapes of equal z-order in the order in which they were placed.
    std::stable_sort(
        page.Shapes.begin(), page.Shapes.end(), [](const TPlacedShape& a, const TPlacedShape& b) {
            const bool ha = IsHeaderShape(*a.Shape), hb = IsHeaderShape(*b.Shape);
            if (ha != hb)
                return ha;
            return a.Shape->Props.ZOrder < b.Shape->Props.ZOrder;
        });
    RefreshShapeRects(page);
}

// An entry without a shape gets an empty rectangle, so index i means the same shape in both lists.
void RefreshShapeRects(TPage& page)
{
    page.ShapeRects.clear();
    for (const TPlacedShape& s : page.Shapes)
        page.ShapeRects.push_back(s.Shape ? s.Shape->Rect : TRect {});
}

// Rebuilds the context of placing from the finished layout. ContextFor fills everything, and only
// lineTop is then replaced with the top of a line that really stands in the box.
bool ShapePlaceContext(const TShape& shape, TShapePageContext& out)
{
    const TLine* line = AnchorLineOf(shape);
    if (!line || !line->Box)
        return false;
    const TPage* page = line->Box->Page();
    if (!page)
        return false;
    out = ContextFor(*line->Box, *page, shape, *line);
    // While the page was filled, a line not yet placed measured from the box's fill position; now
    // that every line stands in the box, the anchor line (or its paragraph's first line in the box)
    // gives its own top.
    const TLine* top = line;
    // The same choice as in AnchorLineTop: value 3 measures from the anchor line itself, other
    // values from the paragraph's first line in this box.
    if (shape.Props.GetProp(spPosRelV) != 3 && line->Par)
        for (const TLine* l : line->Par->Lines)
            if (l && l->Box == line->Box) {
                top = l;
                break;
            }
    out.lineTop = top->Top;
    return true;
}

TRect GetShapePixelRect(const TDoc& doc, const TShape& shape)
{
    return TwipsRectToPixels(doc, shape.Rect);
}

std::vector<TPoint> GetWrapPolygonPixels(const TShape& shape, const TRect& pixelRect)
{
    std::vector<TPoint> points;
    const int32_t kind = shape.Props.WrapKind;
    if ((kind != wkTight && kind != wkThrough) || !IsAnchorLaidOut(shape))
        return points;
    const auto& polygon = shape.Props.HasWrapPolygon() ? shape.Props.WrapPolygon : DefaultWrapPolygon();
    // Polygon points lie on a grid of 21600 across the shape, so x 10800 in a rectangle 300 pixels
    // wide falls 150 pixels from its left edge. The 64-bit sizes keep the product from
    // overflowing.
    const int64_t w = pixelRect.Width(), h = pixelRect.Height();
    for (const auto& [x, y] : polygon)
        points.push_back({ pixelRect.left + int32_t(x * w / 21600), pixelRect.top + int32_t(y * h / 21600) });
    if (!points.empty())
        points.push_back(points.front());
    return points;
}

} // namespace vel
