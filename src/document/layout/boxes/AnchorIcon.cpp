/*
 * Works out where on a page the anchor icon goes: beside the first line there of the paragraph
 * that a dragged anchor names or the selected shapes share. PlaceShapeAnchorIcon finds that line,
 * turns its position into page pixels and shifts the icon away from the page's shapes. The result
 * goes into the document's layout state; a false return writes neither the rectangle nor the shown
 * flag.
 */
#include "document/layout/boxes/AnchorIcon.h"

#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/flow/ShapePlacement.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/LineBreaker.h"
#include "document/layout/lines/ZoomWidths.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/ViewUnits.h"
#include "document/model/Par.h"
#include "document/pictures/Shape.h"

#include <algorithm>

namespace vel {

namespace {

bool OnPage(const TPage& page, const TPar* par)
{
    return par && MinLineIndexOfPar(page, *par) != 0x7FFFFFFF;
}

// The paragraph the icon stands beside, or null.
TPar* AnchorParOfPage(TDoc& doc, const TPage& page)
{
    const TDocLayoutState& st = DocLayout(doc);
    if (st.DragAnchorPar >= 0) {
        TPar* par = doc.ParAt(st.DragAnchorPar);
        return OnPage(page, par) ? par : nullptr;
    }
    // front() needs a non-empty selection; PlaceShapeAnchorIcon has made sure of one when no
    // anchor is being dragged.
    TShape* first = ShapeOfHandle(TShapeHandle(doc.SelectedShapes.front()));
    if (!first || !page.HasShape(first))
        return nullptr;
    // Selected shapes on other pages are passed over; those on this page must share one anchor
    // paragraph, or there is no icon.
    for (THandle h : doc.SelectedShapes) {
        const TShape* other = ShapeOfHandle(TShapeHandle(h));
        if (other && page.HasShape(other) && other->AnchorPar != first->AnchorPar)
            return nullptr;
    }
    return first->AnchorPar;
}

// The paragraph's line of the page with the smallest index.
TLine* FirstLineOnPage(const TPage& page, const TPar& par)
{
    const int32_t index = MinLineIndexOfPar(page, par);
    return index >= 0 && size_t(index) < par.Lines.size() ? par.Lines[size_t(index)] : nullptr;
}

} // namespace

bool PlaceShapeAnchorIcon(TPage& page)
{
    TDoc& doc = *page.Doc;
    TDocLayoutState& st = DocLayout(doc);
    if (doc.SelectedShapes.empty() && st.DragAnchorPar < 0)
        return false;
    if (doc.EditedHeaderFooter && doc.EditedHeaderFooterPage != page.PageIndex)
        return false;
    TPar* par = AnchorParOfPage(doc, page);
    TLine* line = par ? FirstLineOnPage(page, *par) : nullptr;
    if (!line || !line->Box)
        return false;
    const bool inTable = doc.IsParInTable(par->GetIndex());
    const int32_t w = kAnchorIconWidth, h = kAnchorIconHeight;

    int32_t x = LineCharX(*line, 0);
    // The label stands before the paragraph's first line only, so there the icon moves further
    // left by the label's width.
    if (par->HasListLabel() && line->Index == 0)
        if (TPar* label = par->LabelPar(); label && !label->Lines.empty())
            x -= LineCharX(*label->Lines.front(), label->Lines.front()->CharCount);
    const TPoint origin = PointToPagePixels(*line->Box, { 0, 0 });
    int32_t left = ApplyZoom(doc, x) - w * 8 / 3;
    // Still relative to the line's box, so in a table the icon starts at most a third of its width
    // before it.
    if (inTable)
        left = std::max(left, -w / 3);
    left += origin.x + line->Box->PixelInset.left;
    int32_t top = TwipsToPixels(doc, LineTopSpace(*line) + line->Top) + origin.y + line->Box->PixelInset.top;

    const int32_t pageW = page.PixelRect.Width(), pageH = page.PixelRect.Height();
    if (!inTable) {
        // The inner max keeps the upper bound from dropping below the lower one on a tiny page,
        // which std::clamp does not allow.
        left = std::clamp(left, w / 3, std::max(w / 3, pageW - w));
        top = std::clamp(top, 0, std::max(0, pageH - h));
    }
    // Clear of the page's shapes: to the left of a shape the icon would cover, back onto the page when
    // that leaves it.
    for (const TPlacedShape& placed : page.Shapes) {
        if (!placed.Shape)
            continue;
        const TRect shape = GetShapePixelRect(doc, *placed.Shape);
        const TRect icon = TRect::FromBox(left, top, w, h);
        if (icon.left < shape.right && shape.left < icon.right && icon.top < shape.bottom
            && shape.top < icon.bottom) {
            // Comes to shape.left - 2 * w: with w 12 and a shape at 100, left becomes 76 and the
            // icon ends at 88.
            left -= left - shape.left + 2 * w;
            if (left < 0)
                left = w / 3;
        }
    }
    st.AnchorIconRect = TRect::FromBox(left + page.PixelRect.left, top + page.PixelRect.top, w, h);
    st.AnchorIconShown = true;
    return true;
}

} // namespace vel
