/*
 * Places the caret and scrolls the window to it. A text position is first tied to a line and page
 * by LocatePos, then MoveCaret stores it in the document, renews the caret's shape, derives its
 * pixel position from that shape, scrolls, and sets the window's system caret last. Shape, pixel
 * position, anchor and mouse or keyboard flags live in the document's TCaretState, which the
 * scrolling functions read. The word and paragraph-end functions only compute positions; their
 * line and page are not filled in until LocatePos runs.
 */
#include "document/paint/caret/Caret.h"

#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/ViewUnits.h"
#include "document/model/CharClasses.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/paint/lines/LinePainter.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "platform/Clock.h"
#include "services/settings/ConfigMan.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>

namespace vel {

namespace {

bool IsBreakChar(char16_t c)
{
    return c == scParEnd || c == scSectionBreak || c == scCellEnd || c == scRowEnd || c == scColumnBreak
        || c == scLineBreak || c == scPageBreak;
}

bool IsBlank(char16_t c)
{
    return c == 0x0B || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F
        || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Object positions and break characters count as punctuation.
bool IsPunct(char16_t c)
{
    return c < 32 ? !IsBlank(c) : IsNonBlankDelimiter(c);
}

bool IsWordChar(char16_t c)
{
    return c >= 32 && !IsDelimiterChar(c);
}

TLine* LineOf(const TDoc& doc, const TTextPos& pos)
{
    const TPar* par = doc.ParAt(pos.Par);
    if (!par || par->Lines.empty())
        return nullptr;
    // The line number is clamped, so one left over from an earlier layout still gives a line of
    // the paragraph. The line may have no box yet, which callers check.
    return par->Lines[size_t(std::clamp<int32_t>(pos.Line, 0, int32_t(par->Lines.size()) - 1))];
}

int32_t WindowWidth(const TDoc& doc)
{
    return doc.Form ? doc.Form->ClientWidth() : 0;
}

int32_t WindowHeight(const TDoc& doc)
{
    return doc.Form ? doc.Form->ClientHeight() : 0;
}

// The document's extent in pixels: the bottom-right of its last laid-out page and the gap after it.
TPoint DocExtent(const TDoc& doc)
{
    TPoint extent { 0, 0 };
    // Only pages laid out so far count, so the scroll range grows as pagination proceeds.
    for (int32_t i = 0; i < PageCount(doc); ++i) {
        const TRect r = GetPageViewRect(doc, i);
        extent.x = std::max(extent.x, r.right + PageViewOptions().PageGap);
        extent.y = std::max(extent.y, r.bottom + PageViewOptions().PageGap);
    }
    return extent;
}

// The top of a line in document pixels.
int32_t LineTopDocPixels(const TDoc& doc, const TLine& line)
{
    const TBox& box = *line.Box;
    const TPage* page = box.Page();
    const TRect pageRect = page ? GetPageViewRect(doc, page->PageIndex) : TRect {};
    const TPoint origin = PointToPagePixels(box, { box.PixelInset.left, box.PixelInset.top });
    return pageRect.top + origin.y + TwipsToPixels(doc, line.Top);
}

bool HasSelection(const TDoc& doc)
{
    return doc.Selection && !IsFragmentEmpty(doc.Selection.get());
}

} // namespace

TCaretState& DocCaretState(const TDoc& doc)
{
    return doc.Extension<TCaretState>();
}

// Completes a position in a fixed order: uncover the paragraph, lay out pages until it has a
// place, then clamp the offset and look up line and page. On entry pos.Line serves as a hint for
// choosing the line. A paragraph that does not exist leaves `pos` untouched.
void LocatePos(TDoc& doc, TTextPos& pos, bool softWrapAfterBreak)
{
    TPar* par = doc.ParAt(pos.Par);
    if (!par)
        return;
    int32_t from = PageCount(doc), step = 2;
    // A paragraph hidden by a collapsed heading is opened (for a note, the heading hiding its
    // reference), so that the position can be shown.
    int32_t first = -1, last = -1;
    FindCollapsedRange(doc, pos.Par, first, last);
    if (first >= 0 || IsInCollapsedNote(doc, pos.Par)) {
        TCompoundFragment ranges;
        ranges.SetRange(pos.Par, 0, pos.Par, 0);
        if (ExpandCollapsedInRanges(doc, ranges)) {
            // Opening the heading changes the pages from there on, so layout resumes at the page
            // of the paragraph before the hidden range, or at page 0 when there is none or a note
            // was uncovered.
            from = 0;
            if (first > 0)
                from = std::max(0, PageOfPar(doc, first - 1));
        }
    }
    // The step doubles each round, so a distant paragraph needs few calls: from page 3 the
    // requests run 3 to 5, 5 to 9, 9 to 17. The loop ends once the paragraph's last line has a
    // box.
    for (int round = 0; round < 64 && (!IsPlaced(*par) || !par->Lines.back()->Box); ++round) {
        const int32_t before = PageCount(doc);
        if (doc.Flag(TModeFlag::PaginationComplete) && from >= before)
            break;
        Paginate(doc, from, from + step);
        // A complete pagination that added no page cannot bring the paragraph any closer, so going
        // on would be useless.
        if (PageCount(doc) == before && doc.Flag(TModeFlag::PaginationComplete))
            break;
        from += step;
        step *= 2;
    }
    pos.Offset = std::clamp(pos.Offset, 0, par->CharCount);
    pos.Line = LineOfOffset(*par, pos.Offset, pos.Line, softWrapAfterBreak);
    // The page is written only when the line really stands on one; otherwise pos.Page keeps the
    // caller's value.
    if (TLine* line = LineOf(doc, pos); line && line->Box && line->Box->Page())
        pos.Page = line->Box->Page()->PageIndex;
}

TTextPos GetParEndPos(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    // CharCount is the offset behind the paragraph's last character; a missing paragraph gives
    // offset 0.
    return { par, p ? p->CharCount : 0, 0, 0 };
}

bool StepBack(const TDoc& doc, TTextPos& pos)
{
    if (pos.Offset > 0) {
        --pos.Offset;
        return true;
    }
    if (pos.Par <= 0)
        return false;
    --pos.Par;
    // Goes before the last character of the previous paragraph, not behind it: with 6 characters
    // the offset becomes 5. An empty paragraph gives 0.
    pos.Offset = std::max(0, doc.ParAt(pos.Par)->CharCount - 1);
    return true;
}

void UpdateCaretShape(TDoc& doc)
{
    TCaretState& s = DocCaretState(doc);
    const TPar* par = doc.ParAt(doc.Caret.Par);
    if (!par)
        return;
    // At the paragraph's end there is no character at the caret, so the last one supplies the
    // format.
    s.Format = par->CharFormatAt(std::clamp(doc.Caret.Offset, 0, std::max(0, par->CharCount - 1)));
    TCaretFont font;
    if (TFontManager* fm = FontManager()) {
        // Sizes are half-points, and 24 (12 points) stands in for a missing one. Raised and
        // lowered text uses 65 % of the size.
        int32_t size = s.Format[csSize] > 0 ? s.Format[csSize] : 24;
        if (s.Format[csVertPos] == 1 || s.Format[csVertPos] == 2)
            size = size * 65 / 100;
        // Half-points to pixels, rounded: 24 at 96 pixels per inch gives (2304 + 72) / 144 = 16.
        // At least 3 pixels keep the caret visible at tiny sizes.
        const int32_t height = -std::max(3, (size * doc.PixelsPerInchY + 72) / 144);
        TSharedFont& f = fm->SelectSharedFont(s.Format, height, false, nullptr);
        s.FontAscent = f.Metrics.Ascent;
        s.FontDescent = f.Metrics.Descent;
        font.Height = f.Metrics.Ascent + f.Metrics.Descent;
        font.Italic = s.Format[csItalic] == 1;
        font.Overhang = f.Metrics.Overhang;
        font.SmallCaps = s.Format[csSmallCaps] == 1;
    }
    TCaretOptions options;
    const TEditOptions& edit = GetConfigMan().Edit();
    options.InsertColor = edit.caretCol == 0 ? 0xFFFFFF : TColor(edit.caretCol);
    options.OvertypeColor = TColor(edit.caretOvrCol);
    options.MarkerColor = TColor(edit.caretIndCol);
    DrawCaretShape(&doc, options, font, cdDraw | (s.Overtype ? uint32_t(cdOvertype) : 0u), s.Shape);
}

// Needs the format, font metrics and shape that UpdateCaretShape leaves in the state, so that
// function must run first whenever the format at the caret may have changed. The result is in
// document pixels, not window pixels. A caret whose line has no box keeps its old position.
void ComputeCaretPixelPos(TDoc& doc)
{
    TCaretState& s = DocCaretState(doc);
    TLine* line = LineOf(doc, doc.Caret);
    if (!line || !line->Box)
        return;
    const TBox& box = *line->Box;
    const TPage* page = box.Page();
    const TRect pageRect = page ? GetPageViewRect(doc, page->PageIndex) : TRect {};
    const TPoint origin = PointToPagePixels(box, { box.PixelInset.left, box.PixelInset.top });
    const int32_t x0 = pageRect.left + origin.x, y0 = pageRect.top + origin.y;
    // LineCharPixelX counts characters from the line's start, hence the subtraction. The caret
    // image may reach left of the insertion point, which CaretXOffset makes up for.
    s.X = x0 + LineCharPixelX(*line, doc.Caret.Offset - line->FirstChar) - s.Shape.CaretXOffset;
    const int32_t baseline = y0 + TwipsToPixels(doc, line->Top) + LineBaselineOffset(*line);
    int32_t ascent = s.FontAscent, descent = s.FontDescent;
    if (s.Format[csSmallCaps] == 1) {
        ascent = ascent * 100 / 80;
        descent = descent * 100 / 80;
    }
    int32_t top = baseline - ascent;
    // The metrics belong to the 65 % font, so dividing by 0.65 recovers those of full-size text. A
    // raised caret starts at the full-size top: ascent 13 puts it 20 above the baseline. A lowered
    // one ends at the full-size descent: ascent 10 and descent 4 put its top at 6 - 14, 8 above
    // the baseline.
    if (s.Format[csVertPos] == 1)
        top = baseline - ascent * 100 / 65;
    else if (s.Format[csVertPos] == 2)
        top = baseline + descent * 100 / 65 - (ascent + descent);
    // The offset is in points, so 20 turns it into twips; a positive one moves the caret up. The
    // unset marker is no distance and must not enter the product.
    if (s.Format[csVertOffset] != kUnset32 && s.Format[csVertOffset] != 0)
        top -= TwipsToPixels(doc, s.Format[csVertOffset] * 20);
    s.Y = top - s.Shape.CaretYOffset;
}

TRect GetCaretRect(TDoc& doc)
{
    const TCaretState& s = DocCaretState(doc);
    // A margin of 14 pixels at each side and 2 above and below keeps the caret off the window's
    // edge when this rectangle is scrolled into view.
    return TRect::FromBox(s.X - 14, s.Y - 2, s.Shape.CaretWidth + 28, s.Shape.CaretHeight + 4);
}

bool IsCaretVisible(TDoc& doc)
{
    const TRect view
        = TRect::FromBox(doc.ScrollPos[0], doc.ScrollPos[1], WindowWidth(doc), WindowHeight(doc));
    const TRect r = GetCaretRect(doc);
    // The whole rectangle, margins included, must lie in the view; a caret partly cut off counts
    // as not visible.
    return r.Intersect(view) == r;
}

int PreferredCaretPosition(const TDoc& doc)
{
    // 3 scrolls no further than needed, while 0, 1 and 2 hold the caret near the top, the middle
    // or the bottom of the window. Without a window, and for printing or preview, the user's
    // preference does not apply.
    if (IsDevicePainting(doc) || doc.PrintPreview || !doc.Form)
        return 3;
    return std::clamp(GetConfigMan().Edit().prefCurPos, 0, 3);
}

void ScrollTo(TDoc& doc, int32_t x, int32_t y)
{
    const TPoint extent = DocExtent(doc);
    // A document smaller than the window gives an upper limit of 0 and so stays at the origin.
    // Targets beyond the laid-out pages are cut back, so the target must be located first.
    x = std::clamp(x, 0, std::max(0, extent.x - WindowWidth(doc)));
    y = std::clamp(y, 0, std::max(0, extent.y - WindowHeight(doc)));
    doc.ScrollPos = { x, y };
    if (doc.Form)
        doc.Form->SetScrollPosition(x, y);
}

void ScrollToY(TDoc& doc, int32_t y)
{
    ScrollTo(doc, doc.ScrollPos[0], y);
}

void ScrollRectIntoView(TDoc& doc, TRect rect, int mode)
{
    const TCaretState& s = DocCaretState(doc);
    const int32_t w = WindowWidth(doc), h = WindowHeight(doc);
    if (w <= 0 || h <= 0)
        return;
    const int preferred = s.MousePlacing ? 3 : PreferredCaretPosition(doc);
    // The rectangle is replaced by one of the window's full height, so bringing it into view
    // leaves the original at the wanted place. With h 600 and a top of 1000, preference 0 gives
    // 940 to 1540, and the original lands 60 pixels below the window's top.
    if (preferred == 0)
        rect = TRect::FromBox(rect.left, rect.top - h / 10, rect.Width(), h);
    else if (preferred == 1)
        rect = TRect::FromBox(rect.left, (rect.top + rect.bottom) / 2 - h / 2, rect.Width(), h);
    else if (preferred == 2)
        rect = TRect::FromBox(rect.left, rect.bottom + h / 10 - h, rect.Width(), h);
    int32_t x = doc.ScrollPos[0], y = doc.ScrollPos[1];
    // Mode 3 scrolls a fifth of the window further than needed, so that there is room beside the
    // target. A rectangle wider than the window shows its left edge.
    if (rect.left < x)
        x = rect.left - (mode == 3 && doc.ZoomMode != 2 ? w / 5 : 0);
    else if (rect.right > x + w)
        x = rect.Width() < w ? x + rect.right - (x + w) + (mode == 3 ? w / 5 : 0) : rect.left;
    if (rect.top < y)
        y = rect.top;
    else if (preferred == 3 && (mode == 1 || mode == 2)) {
        // Scroll down (never up) until the rectangle's bottom lies in the top half or the top 5%.
        const int32_t limit = mode == 1 ? h / 2 : std::max(h / 20, rect.Height());
        if (rect.bottom - y > limit)
            y = rect.bottom - limit;
    } else if (rect.bottom > y + h)
        y = rect.Height() < h ? y + rect.bottom - (y + h) : rect.top;
    // Keyboard movement scrolls further in the direction already taken, so that not every key
    // press at the edge scrolls again. With preference 3, h 600 and a height of 30 the extra is
    // 190.
    if (s.KeyboardScroll && rect.Height() < h) {
        const int32_t extra = (h - rect.Height()) / (preferred == 3 ? 3 : 10);
        if (y > doc.ScrollPos[1])
            y += extra;
        else if (y < doc.ScrollPos[1])
            y -= extra;
    }
    ScrollTo(doc, x, y);
}

void ScrollToCaret(TDoc& doc, int mode)
{
    const TCaretState& s = DocCaretState(doc);
    const int preferred = PreferredCaretPosition(doc);
    // While the mouse is at work the text must not move under it. Which of the two mouse states
    // counts depends on the preference.
    if ((preferred != 3 && s.MousePlacing) || (preferred == 3 && s.MouseSelecting)
        || doc.Flag(TModeFlag::NoScrollToCaret))
        return;
    TRect r = GetCaretRect(doc);
    const int32_t h = WindowHeight(doc);
    const int32_t caretHeight = s.Shape.CaretHeight;
    TLine* line = LineOf(doc, doc.Caret);
    if (preferred != 3 && line && line->Box) {
        const int32_t lineTop = LineTopDocPixels(doc, *line);
        // The positioned preferences use the whole line's height instead of the caret's, so the
        // text does not shift when the caret passes between large and small characters of one
        // line.
        r.top = lineTop;
        r.bottom = lineTop + std::max(caretHeight, LinePixelHeight(*line));
    } else if (mode == 4)
        r = { r.left, r.top - 2 * caretHeight, r.right, r.bottom + 2 * caretHeight };
    else if (mode == 5)
        r.top -= std::min(h - caretHeight, 6 * caretHeight);
    else if (mode == 6)
        r.bottom += std::min(h - caretHeight, 6 * caretHeight);
    else if (mode == 7)
        r.top = r.bottom - h;
    else
        r.bottom += 2;
    // Modes 1 and 2 ask for a particular place in the window and therefore go on even when the
    // caret is already in view.
    if (preferred == 3 && mode != 1 && mode != 2) {
        const TRect view = TRect::FromBox(doc.ScrollPos[0], doc.ScrollPos[1], WindowWidth(doc), h);
        if (r.Intersect(view) == r)
            return;
    }
    ScrollRectIntoView(doc, r, mode);
}

// Expects a position already completed by LocatePos, since the line decides where the caret is
// drawn. The caret is stored even when mcNoDisplay or mcOnlyWhenChanged ends the call early.
void MoveCaret(TDoc& doc, TTextPos pos, uint32_t flags)
{
    TCaretState& s = DocCaretState(doc);
    if (flags & mcNoteTime)
        s.LastPlaced = Clock().TickMs();
    const TTextPos old = doc.Caret;
    const bool selection = HasSelection(doc);
    doc.Caret = pos;
    if (selection && (flags & mcDropSelection))
        doc.Selection->SetRange(pos.Par, pos.Offset, pos.Par, pos.Offset);
    // A caret behind a break character at its line's end goes before the break.
    if (!(flags & mcKeepOnBreak) && !(selection && !s.MouseSelecting && !(flags & mcDropSelection))) {
        const TPar* par = doc.ParAt(doc.Caret.Par);
        TLine* line = LineOf(doc, doc.Caret);
        if (par && line && doc.Caret.Offset > 0 && doc.Caret.Offset >= line->EndChar()
            && IsBreakChar(par->GetChar(doc.Caret.Offset - 1))) {
            // In a paragraph of 5 characters whose last is the mark, offset 5 becomes 4. The line
            // is looked up again for the new offset.
            --doc.Caret.Offset;
            LocatePos(doc, doc.Caret);
        }
    }
    // Shape and pixel position keep their old values here; a caller that needs them must compute
    // them itself.
    if (flags & mcNoDisplay)
        return;
    if ((flags & mcOnlyWhenChanged) && old.Par == doc.Caret.Par && old.Offset == doc.Caret.Offset
        && old.Line == doc.Caret.Line && IsCaretVisible(doc))
        return;
    // The window's system caret is made again from the new caret image, so its size follows the
    // font and the caret options; a window without the focus owns no caret.
    const bool focus = doc.Form && doc.Form->HasFocus();
    if (focus) {
        doc.Form->HideCaret();
        doc.Form->DestroySystemCaret();
    }
    // The order matters from here on: the system caret takes its size from the new shape, the
    // scrolling needs the new pixel position, and the window position depends on where the
    // scrolling ends.
    UpdateCaretShape(doc);
    if (focus)
        doc.Form->CreateSystemCaret(s.Shape.CaretWidth, s.Shape.CaretHeight);
    ComputeCaretPixelPos(doc);
    ScrollToCaret(doc, 0);
    if (focus) {
        PlaceSystemCaret(doc);
        doc.Form->ShowCaret();
    }
}

void PlaceSystemCaret(TDoc& doc)
{
    if (!doc.Form)
        return;
    const TCaretState& s = DocCaretState(doc);
    // The stored position is in document pixels; subtracting the scroll position gives window
    // pixels.
    doc.Form->SetSystemCaretPos(s.X - doc.ScrollPos[0], s.Y - doc.ScrollPos[1]);
}

void SetCaret(TDoc& doc, int32_t par, int32_t offset, uint32_t flags, int32_t lineHint)
{
    if (doc.ParCount() == 0)
        return;
    par = std::clamp(par, 0, doc.ParCount() - 1);
    // A continuation cell of a vertically merged group is never the caret's place.
    for (int guard = 0; guard < 4096 && par + 1 < doc.ParCount() && doc.IsInMergedCell(par); ++guard) {
        ++par;
        // The offset belonged to the paragraph first asked for and means nothing in the next one.
        offset = 0;
    }
    TTextPos pos { par, std::clamp(offset, 0, doc.ParAt(par)->CharCount), 0, lineHint };
    LocatePos(doc, pos);
    MoveCaret(doc, pos, flags);
}

bool IsRangeVisible(TDoc& doc, const TTextRange& range)
{
    const int32_t last = GetLastVisiblePage(doc);
    // Lays out the pages the window could show before testing, so that a range is not missed for
    // want of layout.
    if (last >= PageCount(doc) && !doc.Flag(TModeFlag::PaginationComplete))
        Paginate(doc, PageCount(doc), last);
    const TRect view
        = TRect::FromBox(doc.ScrollPos[0], doc.ScrollPos[1], WindowWidth(doc), WindowHeight(doc));
    for (int32_t p = std::max(0, range.Start.Par); p <= range.End.Par && p < doc.ParCount(); ++p) {
        const TPar* par = doc.ParAt(p);
        for (TLine* line : par->Lines) {
            if (!line || !line->Box || !line->Box->Page())
                continue;
            const int32_t from = p == range.Start.Par ? range.Start.Offset : 0;
            const int32_t to = p == range.End.Par ? range.End.Offset : par->CharCount;
            const int32_t a = std::max(from, line->FirstChar), b = std::min(to, line->EndChar());
            // Skips lines the range does not reach and those it merely touches at one end. An
            // empty range has no width anywhere, so it is let through.
            if (b < a || (b == a && from != to))
                continue;
            const int32_t top = LineTopDocPixels(doc, *line);
            const TRect page = GetPageViewRect(doc, line->Box->Page()->PageIndex);
            const int32_t left
                = page.left + PointToPagePixels(*line->Box, { line->Box->PixelInset.left, 0 }).x;
            TRect r { left + LineCharPixelX(*line, a - line->FirstChar), top,
                left + LineCharPixelX(*line, b - line->FirstChar), top + LinePixelHeight(*line) };
            // The piece is shrunk before the test, so a sliver at the window's edge does not
            // count: 100 x 20 pixels become 80 x 12. At least one pixel stays in each direction,
            // which lets an empty range be tested too.
            const int32_t dx = std::min(10, r.Width() / 5), dy = r.Height() / 5;
            r = { r.left + dx, r.top + dy, std::max(r.left + dx + 1, r.right - dx),
                std::max(r.top + dy + 1, r.bottom - dy) };
            if (r.Intersects(view))
                return true;
        }
    }
    return false;
}

void ScrollSelectionIntoView(TDoc& doc)
{
    // Without exactly one range there is no single start and end to balance, so the caret is shown
    // instead.
    if (!doc.Selection || doc.Selection->Count() != 1) {
        ScrollToCaret(doc, 1);
        return;
    }
    const TTextRange range = (*doc.Selection)[0];
    const TTextPos caret = doc.Caret;
    TTextPos end = range.End;
    LocatePos(doc, end);
    // The caret is lent to the selection's end and then its start, because ScrollToCaret works
    // from the document's caret; the real one is put back at the end.
    doc.Caret = end;
    UpdateCaretShape(doc);
    ComputeCaretPixelPos(doc);
    ScrollToCaret(doc, 7);
    const std::array<int32_t, 2> first = doc.ScrollPos;
    TTextPos start = range.Start;
    start.Line = kLineStartHint;
    LocatePos(doc, start);
    doc.Caret = start;
    ComputeCaretPixelPos(doc);
    ScrollToCaret(doc, 2);
    // The end was scrolled towards the window's bottom and the start towards its top; the mean
    // lies between the two: 100 and 500 give 300.
    ScrollTo(doc, (first[0] + doc.ScrollPos[0]) / 2, (first[1] + doc.ScrollPos[1]) / 2);
    doc.Caret = caret;
    ComputeCaretPixelPos(doc);
}

// Mode 1 moves the caret and drops the selection, mode 2 moves it and leaves the selection alone,
// and other modes extend the selection from the anchor.
void NavigateCaret(TDoc& doc, TTextPos pos, int mode, int key)
{
    TCaretState& s = DocCaretState(doc);
    while (pos.Par + 1 < doc.ParCount() && IsParHidden(doc, pos.Par))
        pos = { pos.Par + 1, 0, 0, 0 };
    // Set for the scrolling done within this call and cleared at its end, so later scrolls from
    // other callers are not enlarged.
    s.KeyboardScroll = key >= 35 && key <= 40;
    LocatePos(doc, pos);
    if (mode == 1)
        MoveCaret(doc, pos, mcDropSelection | mcOnlyWhenChanged);
    else if (mode == 2)
        MoveCaret(doc, pos, mcOnlyWhenChanged);
    else {
        // The anchor must be taken before MoveCaret replaces the caret it is copied from. With a
        // selection present the earlier anchor stays, so repeated keys extend from the same point.
        if (!HasSelection(doc))
            s.Anchor = doc.Caret;
        TTextPos end = pos;
        // With the anchor in paragraph 3 and the caret at the start of 5, the selection ends
        // behind the last character of 4 and takes in nothing of 5.
        if (end.Offset == 0 && end.Par > s.Anchor.Par) {
            end = GetParEndPos(doc, end.Par - 1);
            LocatePos(doc, end);
        }
        if (!doc.Selection)
            doc.Selection = AcquireFragment();
        // The range is stored start first, whichever side of the anchor the caret is on.
        const bool forward = ComparePositions(s.Anchor, end) <= 0;
        const TTextPos& a = forward ? s.Anchor : end;
        const TTextPos& b = forward ? end : s.Anchor;
        if (ComparePositions(a, b) == 0) {
            // Back at the anchor. An anchor after a paragraph's mark is the next paragraph's start,
            // where the key took the caret: the caret stays there, not before the mark.
            const TTextPos& at = end.Par != pos.Par ? pos : s.Anchor;
            doc.Selection->SetRange(at.Par, at.Offset, at.Par, at.Offset);
            MoveCaret(doc, at, 0);
        } else {
            // The selection ends after the paragraph mark, while the caret stays where the key took it
            // (the next paragraph's start), so that the next key extends on from there.
            doc.Selection->SetRange(a.Par, a.Offset, b.Par, b.Offset);
            MoveCaret(doc, pos, mcKeepOnBreak);
        }
    }
    s.KeyboardScroll = false;
}

TTextPos PrevWordStart(TDoc& doc, TTextPos pos)
{
    const TPar* par = doc.ParAt(pos.Par);
    if (!par)
        return pos;
    if (pos.Offset <= 0) {
        int32_t p = pos.Par - 1;
        while (p > 0 && IsParHidden(doc, p))
            --p;
        if (p < 0)
            return pos;
        // From a paragraph's start the move goes before the last character of the previous
        // paragraph, passing over hidden ones.
        return { p, std::max(0, doc.ParAt(p)->CharCount - 1), 0, 0 };
    }
    TParText text(*par);
    auto at = [&](int32_t i) { return text[size_t(i)]; };
    int32_t i = pos.Offset - 1;
    while (i > 0 && IsBlank(at(i)))
        --i;
    int steps = 0;
    // A run of punctuation is one stop: in "a..." offset 4 goes back to 1. A break character ends
    // the run, so each break is a stop of its own.
    while (i > 0 && IsPunct(at(i)) && IsPunct(at(i - 1))) {
        const bool stop = IsBreakChar(at(i));
        --i;
        ++steps;
        if (stop)
            break;
    }
    // Runs only if no punctuation was passed: in "ab cd" offset 5 goes to 3, and from there to 0.
    if (steps == 0)
        while (i > 0 && IsWordChar(at(i)) && u_isalnum(at(i - 1)))
            --i;
    if (pos.Offset - i > 1 && IsPunct(at(i)) && i + 1 < par->CharCount && IsWordChar(at(i + 1)))
        ++i;
    return { pos.Par, i, 0, 0 };
}

TTextPos NextWordStart(TDoc& doc, TTextPos pos)
{
    const TPar* par = doc.ParAt(pos.Par);
    if (!par)
        return pos;
    const int32_t last = par->CharCount - 1;
    // At or behind the last character the move goes to the next paragraph that is not hidden, but
    // never out of the story. At the story's end it stays before the last character.
    if (pos.Offset >= last) {
        int32_t p = pos.Par + 1;
        const int32_t end = doc.LastParOfStory(doc.StoryOfPar(pos.Par));
        while (p <= end && IsParHidden(doc, p))
            ++p;
        if (p > end)
            return { pos.Par, std::max(0, last), 0, 0 };
        return { p, 0, 0, 0 };
    }
    TParText text(*par);
    auto at = [&](int32_t i) { return text[size_t(i)]; };
    int32_t i = pos.Offset;
    bool moved = false;
    // In "ab cd" the word ends at 2 and the blank loop below carries on to 3, the next word's
    // start. A word character that is not alphanumeric is passed singly.
    while (i < last && IsWordChar(at(i))) {
        const bool alnum = u_isalnum(at(i));
        ++i;
        moved = true;
        if (!alnum)
            break;
    }
    if (!moved) {
        if (IsBreakChar(at(i)))
            ++i;
        else
            while (i < last && IsPunct(at(i)) && !IsBreakChar(at(i)))
                ++i;
    }
    while (i < last && IsBlank(at(i)))
        ++i;
    return { pos.Par, std::min(i, std::max(0, last)), 0, 0 };
}

} // namespace vel
