/*
 * Finds what lies under a point of the view, from the page inward to box, line, character and
 * picture, and converts between x positions and character offsets in a line. The hit test fills
 * one record step by step, and each step relies on the ones before it. Points arrive in view
 * pixels; a line's own character positions count from the origin of its box, so nearly every
 * conversion goes through that origin. Vertical line positions are kept in twips and turned into
 * pixels on use.
 */
#include "document/paint/hit/HitTest.h"

#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/ViewUnits.h"
#include "document/model/CompoundFragment.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/paint/lines/LinePainter.h"
#include "document/pictures/Shape.h"
#include "document/text/TextExtraction.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace vel {

namespace {

// Characters that end a line without being a place for the caret after them.
bool EndsLine(char16_t c)
{
    return c == scParEnd || c == scCellEnd || c == scRowEnd || c == scLineBreak || c == scPageBreak
        || c == scColumnBreak || c == scSectionBreak;
}

// The page under the point: in Print Layout the point must lie in the page's rectangle (the gap
// above a page is reported and ends the search); in the draft views only the vertical extent counts
// and a point beside every page falls on the last one.
int32_t FindPage(TDoc& doc, TPoint p, THitRecord& hit)
{
    const int32_t count = PageCount(doc);
    if (count == 0)
        return -1;
    const int32_t first = std::clamp(GetFirstVisiblePage(doc), 0, count - 1);
    // The lower bound is the first page, so the loop below runs at least once even if the visible
    // range comes back reversed.
    const int32_t last = std::clamp(GetLastVisiblePage(doc), first, count - 1);
    const bool draft = doc.ViewMode != TViewMode::PrintLayout && !doc.PrintPreview;
    for (int32_t i = first; i <= last; ++i) {
        const TRect r = GetPageViewRect(doc, i);
        if (!draft && !doc.PrintPreview && p.y >= r.top - kPageGapPixels && p.y < r.top && p.x >= r.left
            && p.x < r.right) {
            hit.InPageGap = true;
            return -1;
        }
        const bool inside = draft ? (p.y >= r.top && p.y < r.bottom) : r.Contains(p);
        if (inside)
            return i;
    }
    // In the draft views a point above the first visible page falls on that page, and one that no
    // page contains otherwise falls on the last visible page.
    if (draft) {
        if (p.y < GetPageViewRect(doc, first).top)
            return first;
        return last;
    }
    return -1;
}

// The strips of a table cell: the cell strip inside its left edge, the column strip along the top of
// a first-row cell, and the row strip left of the cell.
void HitCellStrips(TDoc& doc, const TCellBox& cell, const TRect& pageRect, TPoint p, THitRecord& hit)
{
    if (cell.Has(bfRowEnd))
        return;
    const TPoint origin = PointToPagePixels(cell, { 0, 0 });
    // The page rectangle is added because the cell's origin is relative to its page while the
    // point is in view pixels.
    const TRect r = TRect::FromBox(
        pageRect.left + origin.x, pageRect.top + origin.y, cell.PixelRect.Width(), cell.PixelRect.Height());
    (void)doc;
    if (p.y < r.top || p.y >= r.bottom)
        return;
    // The strip begins kRowStripPixels to the left of the cell's edge; points nearer to the edge
    // do not count as in it.
    if (p.x < r.left - kRowStripPixels) {
        hit.InRowStrip = true;
        return;
    }
    const int32_t stripLeft = r.left + kCellStripInset;
    // The lowest kCellStripPixels of the cell are left out of the cell strip. In a first-row cell
    // the corner can lie in both this strip and the column strip.
    if (p.x >= stripLeft && p.x < stripLeft + kCellStripPixels && p.y < r.bottom - kCellStripPixels)
        hit.InCellStrip = true;
    const int32_t stripTop = r.top + kCellStripInset;
    if (cell.Has(bfFirstRowCell) && p.y >= stripTop && p.y < stripTop + kCellStripPixels && p.x >= r.left
        && p.x < r.right)
        hit.InColumnStrip = true;
}

// Goes from the bottom line up and stops at the first whose top is at or above y, so a point below
// the text gives the last line. A point above the text leaves the topmost line found. Lines
// without a paragraph are passed over, and null comes back when no other line exists. The box must
// have a first line.
TLine* LineAtY(TDoc& doc, TBox& box, int32_t y)
{
    const TPoint origin = LineBoxOrigin(doc, *box.FirstLine());
    TLine* found = nullptr;
    for (auto it = box.Lines.rbegin(); it != box.Lines.rend(); ++it) {
        TLine* line = *it;
        if (!line || !line->Par)
            continue;
        found = line;
        if (origin.y + TwipsToPixels(doc, line->Top) <= y)
            break;
    }
    return found;
}

// The handle of the line's selected picture that lies nearest a point, within reach of its centre;
// horizontal rules keep their size and show none.
// Locked pictures and horizontal rules keep their size.
void HitPictureHandles(TDoc& doc, TLine& line, TPoint p, THitRecord& hit)
{
    const TCompoundFragment* sel = doc.Selection.get();
    if (!sel || sel->Count() != 1)
        return;
    // Handles exist only for a selection of exactly one character in this line's paragraph;
    // whether that character is a picture on this line is settled by InlinePictureAt.
    const TTextRange& r = (*sel)[0];
    if (!line.Par || r.Start.Par != line.Par->GetIndex() || r.End.Par != r.Start.Par
        || r.End.Offset != r.Start.Offset + 1)
        return;
    TRect rect;
    TShape* shape = InlinePictureAt(doc, line, r.Start.Offset, rect);
    if (!shape || shape->IsHorizontalRule())
        return;
    std::array<TRect, 8> squares;
    const uint32_t shown = shape->GetHandleRects(rect, squares);
    int32_t best = -1, bestDistance = 0;
    for (int32_t i = 0; i < 8; ++i) {
        if (!(shown & (1u << i)))
            continue;
        const TPoint centre { (squares[size_t(i)].left + squares[size_t(i)].right) / 2,
            (squares[size_t(i)].top + squares[size_t(i)].bottom) / 2 };
        const int32_t dx = std::abs(p.x - centre.x), dy = std::abs(p.y - centre.y);
        // The reach is measured on each axis separately, so it is a square around the handle's
        // centre, while the nearest handle is chosen by the sum of both distances.
        if (dx > kPictureHandleReach || dy > kPictureHandleReach)
            continue;
        // The nearest centre wins; on a tie the later handle.
        if (best < 0 || dx + dy <= bestDistance) {
            best = i;
            bestDistance = dx + dy;
        }
    }
    if (best < 0)
        return;
    // Stored from 1 to 8, because zero means that no handle was hit and the caller tests for that.
    hit.PictureHandle = best + 1;
    hit.Picture = shape;
    hit.PictureRect = rect;
    hit.PictureChar = { r.Start.Par, r.Start.Offset, hit.Page, line.Index };
}

} // namespace

// Answers the picture stored as the character at this offset and sets its rectangle in view
// pixels. Null means the offset is off the line or holds something else, and rect is then left
// unchanged.
TShape* InlinePictureAt(TDoc& doc, TLine& line, int32_t offset, TRect& rect)
{
    TPar* par = line.Par;
    if (!par || offset < line.FirstChar || offset >= line.EndChar() || offset >= par->CharCount)
        return nullptr;
    const size_t at = par->CharByteOffset(offset);
    // The offset must be at a code entry before one is read there; bytes of ordinary text would
    // otherwise be taken for a shape handle.
    if (!IsCodeEntryAt(par->Content.Data(), par->Content.Size(), at))
        return nullptr;
    const TCodeEntry e = ReadCodeEntry(par->Content.Data() + at);
    if (e.Code != pcShape)
        return nullptr;
    TShape* shape = ShapeOfHandle(e.Value);
    if (!shape)
        return nullptr;
    int32_t sx = 100, sy = 100;
    shape->GetScale(sx, sy);
    const int32_t k = offset - line.FirstChar;
    const TPoint origin = LineBoxOrigin(doc, line);
    // The scale is in percent: a natural width of 1440 twips at 50 becomes 720 twips before the
    // conversion to pixels.
    int32_t width = TwipsToPixels(doc, MulDiv(shape->Props.NaturalWidth, sx, 100));
    const int32_t height = std::max(1, TwipsToPixels(doc, MulDiv(shape->Props.NaturalHeight, sy, 100)));
    // A horizontal rule, or a picture whose width comes to nothing, takes the width its character
    // occupies in the laid-out line.
    if (shape->IsHorizontalRule() || width <= 0)
        width = LineCharPixelX(line, k + 1) - LineCharPixelX(line, k);
    const int32_t left = origin.x + LineCharPixelX(line, k);
    // The picture stands on the baseline, so its rectangle is built upward from there.
    const int32_t bottom = origin.y + TwipsToPixels(doc, line.Top) + LineBaselineOffset(line);
    rect = { left, bottom - height, left + std::max(1, width), bottom };
    return shape;
}

// The origin is the top left of the box's content area, inside its insets. A line without a box
// gives (0, 0), and a box without a page gives a position not shifted by any page.
TPoint LineBoxOrigin(TDoc& doc, const TLine& line)
{
    if (!line.Box)
        return {};
    const TBox& box = *line.Box;
    const TPage* page = box.Page();
    const TRect pageRect = page ? GetPageViewRect(doc, page->PageIndex) : TRect {};
    const TPoint origin = PointToPagePixels(box, { box.PixelInset.left, box.PixelInset.top });
    return { pageRect.left + origin.x, pageRect.top + origin.y };
}

int32_t LineDocX(TDoc& doc, TLine& line, int32_t offset)
{
    // Offsets outside the line are held to its two ends; the index CharCount is the right edge of
    // the last character.
    return LineBoxOrigin(doc, line).x
        + LineCharPixelX(line, std::clamp(offset - line.FirstChar, 0, line.CharCount));
}

// Gives the caret offset nearest to x. With boundaries at 0, 10 and 20, x = 14 goes to boundary 1,
// while 15, being exactly halfway, goes to the right one.
int32_t LineOffsetAtDocX(TDoc& doc, TLine& line, int32_t x)
{
    const int32_t lx = x - LineBoxOrigin(doc, line).x;
    int32_t last = line.CharCount;
    // The caret must stay before a character that ends the line, so its right edge is no
    // candidate.
    if (last > 0 && line.Par && EndsLine(TLineChars(line)[last - 1]))
        --last;
    int32_t j = 0;
    while (j <= last && LineCharPixelX(line, j) < lx)
        ++j;
    if (j > last)
        return line.FirstChar + last;
    if (j == 0)
        return line.FirstChar;
    const int32_t left = LineCharPixelX(line, j - 1), right = LineCharPixelX(line, j);
    return line.FirstChar + (lx - left < right - lx ? j - 1 : j);
}

// Covers the characters whose middle lies strictly between the two x values, in either order. Two
// characters of 10 pixels dragged from 4 to 16 are both covered, since the doubled middles 10 and
// 30 lie between 8 and 32; from 5 only the second is. Equal x values give 0 and 0, and a span
// without a middle gives the line's first character twice.
void LineCharSpan(TDoc& doc, TLine& line, int32_t x1, int32_t x2, int32_t& first, int32_t& end)
{
    first = end = 0;
    if (x1 == x2)
        return;
    const int32_t origin = LineBoxOrigin(doc, line).x;
    // Twice the columns, so that a middle is compared without rounding.
    const int64_t left = 2 * int64_t(std::min(x1, x2) - origin),
                  right = 2 * int64_t(std::max(x1, x2) - origin);
    int32_t last = line.CharCount;
    if (last > 0 && line.Par && line.EndChar() >= line.Par->CharCount)
        --last; // the paragraph end
    first = end = line.FirstChar;
    bool found = false;
    for (int32_t j = 0; j < last; ++j) {
        const int64_t middle = int64_t(LineCharPixelX(line, j)) + LineCharPixelX(line, j + 1);
        if (middle <= left || middle >= right)
            continue;
        if (!found)
            first = line.FirstChar + j;
        found = true;
        end = line.FirstChar + j + 1;
    }
    if (!found)
        first = end;
}

bool HitTestDoc(TDoc& doc, TPoint p, THitRecord& hit, TStorySet stories)
{
    // The record is cleared first, but a false result can still leave it partly filled, for
    // instance with the page gap flag or with the page, box and table strips.
    hit = THitRecord {};
    const int32_t pageIndex = FindPage(doc, p, hit);
    if (pageIndex < 0)
        return false;
    TPage* page = PageAt(doc, pageIndex);
    if (!page)
        return false;
    hit.Page = pageIndex;
    const TRect pageRect = GetPageViewRect(doc, pageIndex);
    TBox* box = HitTestPage(*page, p.x - pageRect.left, p.y - pageRect.top, stories, false);
    if (!box || !box->FirstLine())
        return false;
    hit.Box = box;
    hit.CellBox = GetCellBox(box);
    hit.TableBox = GetTableBox(box);
    if (hit.CellBox)
        HitCellStrips(doc, *hit.CellBox, pageRect, p, hit);
    TLine* line = LineAtY(doc, *box, p.y);
    if (!line)
        return false;
    hit.Line = line;
    // LineAtY answers only lines that have a paragraph, so this needs no test of its own.
    TPar& par = *line->Par;
    const int32_t parIndex = par.GetIndex();
    const TPoint origin = LineBoxOrigin(doc, *line);
    const int32_t top = origin.y + TwipsToPixels(doc, line->Top);
    hit.LineX = p.x - origin.x;
    hit.InLineHeight = p.y >= top && p.y < top + LinePixelHeight(*line);

    int32_t last = line->CharCount;
    if (last > 0 && EndsLine(TLineChars(*line)[last - 1]))
        --last;
    const int32_t textLeft = LineCharPixelX(*line, 0), textRight = LineCharPixelX(*line, last);
    int32_t offset = 0, character = -1;
    // Left of the text the caret goes to the line's start and right of it before any ending
    // character. In both cases no character is recorded, which the selection and picture tests
    // below depend on.
    if (hit.LineX < textLeft) {
        const int32_t margin = LineShowsListLabel(*line) ? kListLabelMarginPixels : kSelectionMarginPixels;
        hit.InMargin = textLeft - hit.LineX > margin;
        offset = line->FirstChar;
    } else if (hit.LineX >= textRight) {
        offset = line->FirstChar + last;
    } else {
        hit.InLineText = true;
        int32_t j = 0;
        // With boundaries at 0, 10 and 20, x = 14 stops at boundary 2 and gives character 1; x =
        // 10 lies exactly on a boundary and gives the character starting there. The caret may
        // differ from the character: x = 16 is still in character 1 but puts the caret at 2.
        while (j <= last && LineCharPixelX(*line, j) < hit.LineX)
            ++j;
        // The character containing the point is the one left of the first boundary at or right of it.
        character = line->FirstChar + (LineCharPixelX(*line, j) > hit.LineX ? j - 1 : j);
        offset = LineOffsetAtDocX(doc, *line, p.x);
    }
    hit.Position = { parIndex, offset, pageIndex, line->Index };
    hit.Paragraph = &par;
    if (character >= 0)
        hit.Character = { parIndex, character, pageIndex, line->Index };
    if (offset > 0)
        hit.PreviousChar = { parIndex, offset - 1, pageIndex, line->Index };
    if (hit.InLineHeight && hit.InLineText && hit.Character.Par != kNoHitPar && doc.Selection)
        hit.InSelection = FragmentContainsPos(hit.Character, *doc.Selection);
    // An inline picture under the point; the handles of the selected one, which reach a little
    // beyond its edges, first.
    HitPictureHandles(doc, *line, p, hit);
    // A handle takes precedence over the picture beneath it, and OnPicture then stays unset
    // although the picture's fields are filled.
    if (!hit.PictureHandle && hit.InLineHeight && hit.InLineText && hit.Character.Par != kNoHitPar) {
        TRect rect;
        if (TShape* shape = InlinePictureAt(doc, *line, hit.Character.Offset, rect)) {
            hit.OnPicture = true;
            hit.Picture = shape;
            hit.PictureRect = rect;
            hit.PictureChar = hit.Character;
        }
    }
    TTextSpan link;
    GetLinkAt(doc, hit.Position, link);
    if (link.Count > 0) {
        hit.LinkPar = link.Par;
        hit.LinkStart = link.Start;
        hit.LinkLength = link.Count;
        // The link is looked up by caret position, which can touch its edge while the point is
        // already on the next character. The character itself must therefore lie inside: for a
        // link starting at 5 with length 3, characters 5 to 7 count and 8 does not.
        hit.OnWebAddress = hit.InLineHeight && hit.InLineText && hit.Character.Offset >= link.Start
            && hit.Character.Offset < link.Start + link.Count;
    }
    return true;
}

} // namespace vel
