/*
 * Converts positions between boxes and the page, finds the enclosing column, area, cell or table
 * of a box, and hit tests a page in pixels. A box's rectangles are relative to its parent, so
 * offsets are summed on the way up the tree. UpdatePixelGeometry derives the pixel rectangles from
 * the twips ones, parent before child, and has to run after layout changes before the pixel
 * offsets and HitTestPage give current results.
 */
#include "document/layout/boxes/BoxGeometry.h"

#include "document/layout/lines/Line.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/ViewUnits.h"
#include "document/model/Par.h"
#include "document/pages/Section.h"
#include "document/tables/TableRow.h"

#include <algorithm>

namespace vel {

// The ancestor's own offset is left out. With a null ancestor, or one that is not above the box,
// the sum runs through the root and includes its offset.
TPoint OffsetToAncestorTwips(const TBox& box, TPoint p, const TBox* ancestor)
{
    for (const TBox* b = &box; b && b != ancestor; b = b->Parent) {
        p.x += b->Rect.left;
        p.y += b->Rect.top;
    }
    return p;
}

TPoint OffsetToAncestor(const TBox& box, TPoint p, const TBox* ancestor)
{
    for (const TBox* b = &box; b && b != ancestor; b = b->Parent) {
        p.x += b->PixelRect.left;
        p.y += b->PixelRect.top;
    }
    return p;
}

TPoint PointToPagePixels(const TBox& box, TPoint p)
{
    const TBox* root = box.Root ? box.Root : &box;
    // Below the root the result is relative to the root's corner. For the root itself null is
    // passed, so its own pixel offset is added.
    return OffsetToAncestor(box, p, root == &box ? nullptr : root);
}

TBox* GetColumnBox(TBox* box)
{
    for (TBox* b = box; b; b = b->Parent)
        if (b->Flags & bfColumn)
            return b;
    return nullptr;
}

TBox* GetPageArea(TBox* box, int story)
{
    TBox* column = GetColumnBox(box);
    if (!column)
        return nullptr;
    for (TBox* child : column->Children)
        if ((child->Flags & bfArea) && child->Story == story)
            return child;
    // The lookup creates a missing area: an empty one as wide as the column, starting where the
    // last child ends. After a child ending at 2400 it spans 2400 to 2400. It is added last, so
    // that back() still names the previous child.
    TBox* area = AllocBox(column, bkPlain);
    area->Flags = bfArea;
    area->Story = uint8_t(story);
    area->Rect.right = column->Width();
    area->Inset.left = column->Inset.left;
    area->Inset.right = column->Inset.right;
    const int32_t top = column->Children.empty() ? column->Inset.top : column->Children.back()->Rect.bottom;
    area->Rect.top = area->Rect.bottom = top;
    column->AddChild(area);
    return area;
}

TBox* GetPageOrArea(TBox* box)
{
    if (TBox* column = GetColumnBox(box))
        return column;
    // The mask accepts a box only when the area flag is set and the table and cell flags are
    // clear. This search starts at the parent, so an area passed in does not find itself.
    for (TBox* b = box ? box->Parent : nullptr; b; b = b->Parent)
        if ((b->Flags & (bfArea | bfTable | bfCell)) == bfArea)
            return b;
    return nullptr;
}

TCellBox* GetCellBox(TBox* box)
{
    for (TBox* b = box; b; b = b->Parent)
        if (b->Flags & bfCell)
            return static_cast<TCellBox*>(b);
    return nullptr;
}

TTableBox* GetTableBox(TBox* box)
{
    for (TBox* b = box; b; b = b->Parent)
        if (b->Flags & bfTable)
            return static_cast<TTableBox*>(b);
    return nullptr;
}

bool IsCellSelected(const TBox& box, const TCompoundFragment* selection)
{
    if (!selection || selection->Count() == 0)
        return false;
    const TCellBox* cell = GetCellBox(const_cast<TBox*>(&box));
    if (!cell)
        return false;
    // A selection made up only of empty ranges, such as a bare caret, selects no cell.
    bool any = false;
    for (int32_t i = 0; i < selection->Count(); ++i)
        any = any || !IsRangeEmpty(selection->GetRange(i));
    if (!any)
        return false;
    // Only the cell's end position is tested, so a selection that stays within the text before it
    // does not select the cell.
    const TTextPos end = cell->CellRange.End;
    for (int32_t i = 0; i < selection->Count(); ++i)
        if (RangeTouchesPos(end, selection->GetRange(i)))
            return true;
    return false;
}

int32_t TextWidthForPar(TBox& box, const TPar& par)
{
    TDoc& doc = *box.Doc;
    // In print layout and in tables the box sets the width. Elsewhere it comes from the draft
    // widths or from the section, with the box as a last resort when there is no section.
    if (doc.ViewMode == TViewMode::PrintLayout || par.Format.Get(ppInTable) > 0)
        return box.Width() - box.Inset.left - box.Inset.right;
    if (doc.ViewMode == TViewMode::DraftWrap) {
        int32_t content = 0, text = 0;
        GetDraftWidths(doc, content, text);
        return text;
    }
    const TSection* section = SectionOfPar(doc, par.GetIndex());
    return section ? section->PageSetup.TextWidth : box.InnerWidth();
}

TPoint GetHorzExtent(const TCellBox& cell)
{
    // The point carries the left edge in x and the right edge in y. The row-end box has index -1
    // and no extent.
    if (cell.CellIndex < 0 || !cell.Row)
        return { kFarAway, kFarAway };
    const TRowFormat& f = cell.Row->Format;
    return { CellLeftEdge(f, cell.CellIndex), f.Cells[std::clamp(cell.CellIndex, 0, kMaxCellsPerRow)].Right };
}

void UpdatePixelGeometry(TBox& box)
{
    TDoc& doc = *box.Doc;
    box.PixelRect = TwipsRectToPixels(doc, box.Rect);
    if (box.Parent) {
        // Conversion to pixels can push a child past its parent, so its right and bottom are
        // capped. This needs the parent's PixelRect to be current, also when only a subtree is
        // updated.
        const int32_t pw = box.Parent->PixelRect.Width(), ph = box.Parent->PixelRect.Height();
        box.PixelRect.right = std::min(box.PixelRect.right, pw);
        box.PixelRect.bottom = std::min(box.PixelRect.bottom, ph);
    }
    box.PixelInset = TwipsRectToPixels(doc, box.Inset);
    if (box.Kind == bkTable) {
        TTableBox& table = static_cast<TTableBox&>(box);
        table.TablePixelRect = TwipsRectToPixels(doc, table.TableRect);
        const TPage* page = box.Page();
        const int32_t pageW = page ? page->PixelRect.Width() : kFarAway;
        const int32_t pageH = page ? page->PixelRect.Height() : kFarAway;
        int32_t topCut = 0;
        if (page && doc.ViewMode != TViewMode::PrintLayout)
            topCut = page->PixelInset.top;
        if (box.Flags & bfTableStart) {
            TRect h { table.TablePixelRect.left - kTableHandleSize,
                table.TablePixelRect.top - kTableHandleSize, table.TablePixelRect.left,
                table.TablePixelRect.top };
            // The handle sits outside the table's top-left corner and is pushed back by as much as
            // it leaves the page. With at.x of -5 it moves 5 to the right; with a topCut of 10 and
            // at.y of 4 it moves 6 down.
            const TPoint at = PointToPagePixels(box, { h.left, h.top });
            const int32_t dx = std::max(0, -at.x), dy = std::max(0, topCut - at.y);
            h = { h.left + dx, h.top + dy, h.right + dx, h.bottom + dy };
            table.MoveHandle = h;
        } else
            table.MoveHandle = TRect {};
        if (box.Flags & bfTableEnd) {
            const int32_t s = kTableHandleSize / 2 + 1;
            TRect h { table.TablePixelRect.right, table.TablePixelRect.bottom, table.TablePixelRect.right + s,
                table.TablePixelRect.bottom + s };
            // Here the bottom-right corner is held inside the page: a right edge at 805 on a page
            // 800 wide moves the handle 5 to the left.
            const TPoint at = PointToPagePixels(box, { h.right, h.bottom });
            const int32_t dx = std::min(0, pageW - at.x), dy = std::min(0, pageH - at.y);
            table.SizeHandle = { h.left + dx, h.top + dy, h.right + dx, h.bottom + dy };
        } else
            table.SizeHandle = TRect {};
    }
    for (TBox* child : box.Children)
        UpdatePixelGeometry(*child);
}

int32_t PaleColor(int32_t colour)
{
    // Moves a channel seven tenths of the way to 255, rounding down: 0 becomes 178, 100 becomes
    // 208 and 255 stays. The top byte of the colour is dropped.
    auto pale = [](int32_t c) { return c + (255 - c) * 7 / 10; };
    const int32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    return pale(r) | (pale(g) << 8) | (pale(b) << 16);
}

int32_t CellShadingColor(const TBox& box, bool dimmed)
{
    const TCellBox* cell = GetCellBox(const_cast<TBox*>(&box));
    if (!cell || (cell->Flags & bfRowEnd) || !cell->CellRecord)
        return int32_t(0xFF000000u);
    const int32_t colour = cell->CellRecord->BackColor;
    // This is the value also returned when there is no cell to read. It must skip the dimming,
    // which would turn it into a plain grey.
    if (colour == int32_t(0xFF000000u))
        return colour;
    return dimmed ? PaleColor(colour) : colour;
}

namespace {

struct THit {
    TBox* Best = nullptr;
    int32_t BestDepth = -1; // containment depth of the best candidate
    int32_t BestDist = kFarAway;
};

// The point is relative to this box's corner. A box containing it always replaces the best so far;
// otherwise the candidate under the deeper containing box wins, and at equal depth the nearer one.
void Visit(
    TBox& box, int32_t x, int32_t y, int depth, int containDepth, TStorySet stories, bool anyBox, THit& hit)
{
    if (box.Flags & bfMergedPiece)
        return;
    if (stories && box.Story != kNoStory && !(box.Story < 8 && (stories & StoryBit(box.Story))))
        return;
    const int32_t w = box.PixelRect.Width(), h = box.PixelRect.Height();
    // The right and bottom edges are exclusive: at a width of 100, x of 99 gives 0 and x of 100
    // gives 1. Boxes skipped above keep the distances of an earlier test.
    box.HitDX = x < 0 ? -x : (x >= w ? x - w + 1 : 0);
    box.HitDY = y < 0 ? -y : (y >= h ? y - h + 1 : 0);
    box.HitDepth = uint8_t(std::min(depth, 255));
    const bool inside = box.HitDX == 0 && box.HitDY == 0;
    if (inside)
        containDepth = depth;
    if (anyBox || box.HoldsLines()) {
        const int32_t dist = box.HitDX + box.HitDY;
        if (inside || !hit.Best || containDepth > hit.BestDepth
            || (containDepth == hit.BestDepth && dist <= hit.BestDist)) {
            hit.Best = &box;
            hit.BestDepth = containDepth;
            hit.BestDist = dist;
        }
    }
    // Children are visited last to first, and ties go to the later visit, so the earlier sibling
    // wins.
    for (auto it = box.Children.rbegin(); it != box.Children.rend(); ++it)
        Visit(**it, x - (*it)->PixelRect.left, y - (*it)->PixelRect.top, depth + 1, containDepth, stories,
            anyBox, hit);
}

} // namespace

TBox* HitTestPage(TPage& page, int32_t x, int32_t y, TStorySet stories, bool anyBox)
{
    // The page itself is no candidate. A point outside all boxes still yields the nearest one, and
    // null comes back only when no box qualifies.
    THit hit;
    for (auto it = page.Children.rbegin(); it != page.Children.rend(); ++it)
        Visit(**it, x - (*it)->PixelRect.left, y - (*it)->PixelRect.top, 1, 0, stories, anyBox, hit);
    return hit.Best;
}

} // namespace vel
