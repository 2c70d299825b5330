#include "editing/input/KeyNavigation.h"

#include "document/doc/Doc.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/ViewUnits.h"
#include "document/model/CompoundFragment.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/hit/HitTest.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/selection/SelectionRepaint.h"

#include <algorithm>
#include <optional>

namespace vel {

namespace {

// PgUp and PgDn scroll by this share of the window's height.
constexpr int32_t kPageScrollPercent = 90;

TLine* CaretLine(TDoc& doc)
{
    TTextPos caret = doc.Caret;
    LocatePos(doc, caret);
    TPar* par = doc.ParAt(caret.Par);
    if (!par || par->Lines.empty())
        return nullptr;
    return par->Lines[size_t(std::clamp<int32_t>(caret.Line, 0, int32_t(par->Lines.size()) - 1))];
}

int32_t LastCaretOffset(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return p ? std::max(0, p->CharCount - 1) : 0;
}

// The next (or previous) visible paragraph of the caret's story; -1 at its edge.
int32_t NeighbourPar(TDoc& doc, int32_t par, int step)
{
    const int story = doc.StoryOfPar(par);
    const int32_t first = doc.FirstParOfStory(story), last = doc.LastParOfStory(story);
    for (int32_t p = par + step; p >= first && p <= last; p += step)
        if (!IsParHidden(doc, p) && !doc.IsInMergedCell(p))
            return p;
    return -1;
}

// The line below (step 1) or above (step -1) a line, laying out the next paragraph when needed.
TLine* NeighbourLine(TDoc& doc, TLine& line, int step)
{
    TPar& par = *line.Par;
    const int32_t index = line.Index + step;
    if (index >= 0 && index < int32_t(par.Lines.size()))
        return par.Lines[size_t(index)];
    const int32_t next = NeighbourPar(doc, par.GetIndex(), step);
    if (next < 0)
        return nullptr;
    TTextPos pos { next, step > 0 ? 0 : LastCaretOffset(doc, next), 0, step > 0 ? 0 : kNoLinePreference };
    LocatePos(doc, pos);
    TPar* p = doc.ParAt(next);
    if (!p || p->Lines.empty())
        return nullptr;
    return step > 0 ? p->Lines.front() : p->Lines.back();
}

void Move(TDoc& doc, TTextPos pos, uint8_t shift, int key)
{
    if (!(shift & ksShift)) {
        NavigateCaret(doc, pos, 1, key);
        return;
    }
    // Extending: what follows from the selection is updated and the lines it left or reached are
    // repainted.
    TTextRange old { doc.Caret, doc.Caret };
    if (HasSelection(doc))
        old = { doc.Selection->GetRange(0).Start, doc.Selection->Last().End };
    NavigateCaret(doc, pos, 0, key);
    SelectionChanged(doc);
    RepaintSelectionChange(doc, old);
}

TTextPos PosOnLine(TDoc& doc, TLine& line, int32_t x)
{
    // The line hint keeps a caret at the end of a wrapped line on that line.
    return { line.Par->GetIndex(), LineOffsetAtDocX(doc, line, x), 0, line.Index };
}

TTextPos LineEnd(TDoc& doc, TLine& line)
{
    int32_t end = line.EndChar();
    if (line.CharCount > 0) {
        TParText text(*line.Par);
        const char16_t c = text[size_t(end - 1)];
        if (c == scParEnd || c == scLineBreak || c == scCellEnd || c == scRowEnd || c == scPageBreak
            || c == scColumnBreak || c == scSectionBreak)
            --end;
    }
    (void)doc;
    return { line.Par->GetIndex(), end, 0, line.Index };
}

// Up and Down leave a table cell for the cell above or below it at the same x, not for the cell
// beside it that follows in the text. None when the move stays in the cell or the layout does not
// show the neighbour (the row is on a page not laid out here).
std::optional<TTextPos> CellNeighbourPos(TDoc& doc, TLine& line, TLine* target, int step, int32_t x)
{
    TCellBox* cell = line.Box ? GetCellBox(line.Box) : nullptr;
    if (!cell || (target && target->Box && GetCellBox(target->Box) == cell))
        return std::nullopt;
    const TPage* page = cell->Page();
    if (!page)
        return std::nullopt;
    const TRect pageRect = GetPageViewRect(doc, page->PageIndex);
    const int32_t top = pageRect.top + PointToPagePixels(*cell, { 0, 0 }).y;
    const int32_t y = step > 0 ? top + cell->PixelRect.Height() + 1 : top - 1;
    THitRecord hit;
    if (!HitTestDoc(doc, { x, y }, hit, StoryBit(doc.StoryOfPar(line.Par->GetIndex()))) || !hit.Line
        || (hit.Line->Box && GetCellBox(hit.Line->Box) == cell))
        return std::nullopt;
    return PosOnLine(doc, *hit.Line, x);
}

bool VerticalMove(TDoc& doc, int step, uint8_t shift, TKeyNavState& state, int key)
{
    TLine* line = CaretLine(doc);
    if (!line)
        return true;
    if (state.PreferredX == kNoPreferredColumn)
        state.PreferredX = LineDocX(doc, *line, doc.Caret.Offset);
    TLine* target = NeighbourLine(doc, *line, step);
    if (const std::optional<TTextPos> below = CellNeighbourPos(doc, *line, target, step, state.PreferredX)) {
        Move(doc, *below, shift, key);
        return true;
    }
    if (!target) {
        // At the story's edge the caret goes to its first or last position.
        const int32_t par = doc.Caret.Par;
        const int story = doc.StoryOfPar(par);
        if (step < 0)
            Move(doc, { doc.FirstParOfStory(story), 0, 0, 0 }, shift, key);
        else {
            const int32_t last = doc.LastParOfStory(story);
            Move(doc, { last, LastCaretOffset(doc, last), 0, 0 }, shift, key);
        }
        return true;
    }
    Move(doc, PosOnLine(doc, *target, state.PreferredX), shift, key);
    return true;
}

bool PageMove(TDoc& doc, int step, uint8_t shift, TKeyNavState& state, int32_t pageHeight, int key)
{
    TLine* line = CaretLine(doc);
    if (!line)
        return true;
    if (state.PreferredX == kNoPreferredColumn)
        state.PreferredX = LineDocX(doc, *line, doc.Caret.Offset);
    const int32_t amount = std::max(1, pageHeight * kPageScrollPercent / 100);
    const int32_t caretY = LineBoxOrigin(doc, *line).y + TwipsToPixels(doc, line->Top);
    const int32_t oldScroll = doc.ScrollPos[1];
    ScrollToY(doc, oldScroll + step * amount);
    const int32_t scrolled = doc.ScrollPos[1] - oldScroll;
    const int story = doc.StoryOfPar(doc.Caret.Par);
    if (scrolled == 0) {
        // At the top or bottom of the document the caret goes to the story's start or end.
        if (step < 0)
            Move(doc, { doc.FirstParOfStory(story), 0, 0, 0 }, shift, key);
        else {
            const int32_t last = doc.LastParOfStory(story);
            Move(doc, { last, LastCaretOffset(doc, last), 0, 0 }, shift, key);
        }
        return true;
    }
    THitRecord hit;
    if (HitTestDoc(doc, { state.PreferredX, caretY + scrolled }, hit, StoryBit(story)) && hit.HasPosition()) {
        TTextPos pos = hit.Position;
        const int32_t keepX = state.PreferredX;
        if (hit.Line)
            pos = PosOnLine(doc, *hit.Line, keepX);
        const int32_t scroll = doc.ScrollPos[1];
        Move(doc, pos, shift, key);
        // The view stays where the key scrolled it.
        ScrollToY(doc, scroll);
    }
    return true;
}

bool MoveByKey(TDoc& doc, int key, uint8_t shift, TKeyNavState& state, int32_t pageHeight)
{
    const bool vertical = key == nkUp || key == nkDown || key == nkPageUp || key == nkPageDown;
    if (!vertical || (shift & ksCtrl))
        state.PreferredX = kNoPreferredColumn;
    const bool extend = (shift & ksShift) != 0;
    const bool ctrl = (shift & ksCtrl) != 0;
    // Without Shift a selection first gives the caret its end in the key's direction.
    if (HasSelection(doc) && !extend) {
        const TCompoundFragment& sel = *doc.Selection;
        const bool backward = key == nkPageUp || key == nkHome || key == nkLeft || key == nkUp;
        const TTextPos edge = backward ? sel.GetRange(0).Start : sel.Last().End;
        if (key == nkLeft || key == nkRight) {
            NavigateCaret(doc, edge, 1, key);
            return true;
        }
        NavigateCaret(doc, edge, 1, key);
    }
    // A selection extended to the start of a paragraph ends after the mark before it, and the caret
    // waits there: the next extending move starts from that paragraph's start, or it would find the
    // same paragraph again and never get past it.
    if (extend && HasSelection(doc))
        if (const TPar* par = doc.ParAt(doc.Caret.Par); par && doc.Caret.Offset >= par->CharCount)
            if (const int32_t next = NeighbourPar(doc, doc.Caret.Par, 1); next >= 0) {
                TTextPos start { next, 0, 0, 0 };
                LocatePos(doc, start);
                doc.Caret = start;
            }
    const TTextPos caret = doc.Caret;
    const int story = doc.StoryOfPar(caret.Par);
    switch (key) {
    case nkLeft: {
        TTextPos pos = caret;
        if (ctrl)
            pos = PrevWordStart(doc, caret);
        else if (caret.Offset > 0)
            --pos.Offset;
        else if (const int32_t prev = NeighbourPar(doc, caret.Par, -1); prev >= 0)
            pos = { prev, LastCaretOffset(doc, prev), 0, 0 };
        Move(doc, pos, shift, key);
        return true;
    }
    case nkRight: {
        TTextPos pos = caret;
        if (ctrl)
            pos = NextWordStart(doc, caret);
        else if (caret.Offset < LastCaretOffset(doc, caret.Par))
            ++pos.Offset;
        else if (const int32_t next = NeighbourPar(doc, caret.Par, 1); next >= 0)
            pos = { next, 0, 0, 0 };
        Move(doc, pos, shift, key);
        return true;
    }
    case nkUp:
    case nkDown: {
        const int step = key == nkUp ? -1 : 1;
        if (!ctrl)
            return VerticalMove(doc, step, shift, state, key);
        // Ctrl: to the start of this (or the previous) paragraph, or of the next one.
        TTextPos pos = caret;
        if (step < 0) {
            if (caret.Offset > 0)
                pos.Offset = 0;
            else if (const int32_t prev = NeighbourPar(doc, caret.Par, -1); prev >= 0)
                pos = { prev, 0, 0, 0 };
        } else if (const int32_t next = NeighbourPar(doc, caret.Par, 1); next >= 0)
            pos = { next, 0, 0, 0 };
        else
            pos.Offset = LastCaretOffset(doc, caret.Par);
        Move(doc, pos, shift, key);
        return true;
    }
    case nkHome:
    case nkEnd: {
        if (ctrl) {
            if (key == nkHome)
                Move(doc, { doc.FirstParOfStory(story), 0, 0, 0 }, shift, key);
            else {
                const int32_t last = doc.LastParOfStory(story);
                Move(doc, { last, LastCaretOffset(doc, last), 0, 0 }, shift, key);
            }
            return true;
        }
        TLine* line = CaretLine(doc);
        if (!line)
            return true;
        if (key == nkHome)
            Move(doc, { line->Par->GetIndex(), line->FirstChar, 0, line->Index }, shift, key);
        else
            Move(doc, LineEnd(doc, *line), shift, key);
        return true;
    }
    default:
        return PageMove(doc, key == nkPageUp ? -1 : 1, shift, state, pageHeight, key);
    }
}

} // namespace

bool NavigateByKey(TDoc& doc, int key, uint8_t shift, TKeyNavState& state, int32_t pageHeight)
{
    if (!IsNavigationKey(key) || (shift & ksAlt) || doc.ParCount() == 0)
        return false;
    const bool moved = MoveByKey(doc, key, shift, state, pageHeight);
    if (moved)
        CaretFormatsChanged(doc);
    return moved;
}

} // namespace vel
