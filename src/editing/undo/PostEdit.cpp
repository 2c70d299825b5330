#include "editing/undo/PostEdit.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pages/Paginate.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "editing/undo/KeyUpdateHold.h"
#include "editing/undo/UndoStack.h"

#include <algorithm>

namespace vel {

namespace {

// The page that shows the paragraph's first line; kUnset32 when it is not placed.
int32_t PageOfFirstLine(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    if (!p || p->Lines.empty() || !p->Lines.front()->Box)
        return kUnset32;
    const TPage* page = p->Lines.front()->Box->Page();
    return page ? page->PageIndex : kUnset32;
}

// The innermost header or footer mark holding offset 0 of the paragraph.
const TField* HeaderFooterMarkAt(const TDoc& doc, int32_t par)
{
    const TField* best = nullptr;
    const TTextPos at { par, 0, 0, 0 };
    for (const auto& mark : doc.Marks) {
        if (!mark || mark->Kind != uint8_t(mkHeaderFooter) || !RangeTouchesPos(at, mark->Range))
            continue;
        if (!best || ComparePositions(mark->Range.Start, best->Range.Start) > 0)
            best = mark.get();
    }
    return best;
}

// The page whose header or footer is the header or footer mark at the paragraph (the page before one
// that shows it as its footer); kUnset32 when no page shows it.
int32_t PageOfHeaderFooterPar(const TDoc& doc, int32_t par)
{
    const TField* mark = HeaderFooterMarkAt(doc, par);
    if (!mark)
        return kUnset32;
    for (int32_t i = 0; i < PageCount(doc); ++i) {
        const TPage* page = PageAt(doc, i);
        if (page && page->HeaderMark == mark)
            return i;
        if (page && page->FooterMark == mark)
            return std::max(0, i - 1);
    }
    return kUnset32;
}

bool NoteAreaEmpty(const TPage* page)
{
    return page && IsFragmentEmpty(&page->PendingFootnotes) && IsFragmentEmpty(&page->PendingEndnotes);
}

} // namespace

TPostActions& CurrentPostActions(TDoc& doc)
{
    if (OpenOperationDepth(doc) > 0 && !CurrentOperation(doc))
        return doc.PostActions2;
    return doc.PostActions;
}

void MarkRelayoutFrom(TDoc& doc, int32_t par)
{
    if (doc.Flag(TModeFlag::LayingOutHeadersFooters) || !doc.ParAt(par))
        return;
    TPostActions& actions = CurrentPostActions(doc);
    const int story = doc.StoryOfPar(par);
    int32_t page = kUnset32;
    if (story == stHeadersFooters) {
        page = PageOfHeaderFooterPar(doc, par);
    } else {
        int32_t p = GetVisiblePar(doc, par);
        // A paragraph kept with the one after it moves with it, so pagination restarts at the first
        // paragraph of such a chain.
        const int32_t first = doc.FirstParOfStory(story);
        while (p > first && doc.ParAt(p - 1)->Format.Get(ppKeepWithNext) == 1)
            --p;
        // A table row is laid out as a whole; its row-end paragraph carries the row's placement, and
        // a row directly below another may change the row above (their borders are shared).
        if (doc.IsParInTable(p)) {
            const int32_t rowFirst = doc.FirstParOfRow(p);
            int32_t rowEnd = doc.LastParOfRow(p);
            if (rowFirst > first && doc.IsRowEndPar(rowFirst - 1))
                rowEnd = rowFirst - 1;
            p = PageOfFirstLine(doc, rowEnd) != kUnset32 ? rowEnd : rowFirst;
        }
        page = PageOfFirstLine(doc, p);
    }
    if (page != kUnset32) {
        if (page > 0)
            --page;
        if (actions.RepaginateFrom == kUnset32 || actions.RepaginateFrom > page) {
            // Notes carried over from the page before move with the text above them.
            while (page > 0 && !NoteAreaEmpty(PageAt(doc, page - 1)))
                --page;
            actions.RepaginateFrom = page;
        }
    }
    ClearRange(actions.RepaintRange);
    if (CurrentOperation(doc)) {
        doc.SetFlag(TModeFlag::OperationMarked, true);
        if (story == stHeadersFooters)
            doc.SetFlag(TModeFlag::HeaderFooterChanged, true);
    }
}

void RelayoutFromStart(TDoc& doc)
{
    TPostActions& actions = CurrentPostActions(doc);
    actions.RepaginateFrom = 0;
    ClearRange(actions.RepaintRange);
    if (CurrentOperation(doc))
        doc.SetFlag(TModeFlag::OperationMarked, true);
}

void KeepSelectionAfterEdit(TDoc& doc)
{
    TPostActions& actions = CurrentPostActions(doc);
    EnsureFragment(actions.NewFragment);
    if (doc.Selection)
        actions.NewFragment->Assign(*doc.Selection);
    else
        ResetFragment(*actions.NewFragment);
    actions.NewCaret = doc.Caret;
}

void AddParToRepaint(TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    if (!p)
        return;
    TPostActions& actions = CurrentPostActions(doc);
    TTextRange range;
    MakeRange(par, 0, par, p->CharCount, range);
    if (IsRangeEmpty(actions.RepaintRange)) {
        actions.RepaintRange = range;
        return;
    }
    if (ComparePositions(range.Start, actions.RepaintRange.Start) < 0)
        actions.RepaintRange.Start = range.Start;
    if (ComparePositions(range.End, actions.RepaintRange.End) > 0)
        actions.RepaintRange.End = range.End;
}

void RelayoutParInPlace(TDoc& doc, int32_t par)
{
    TPar* p = doc.ParAt(par);
    if (!p)
        return;
    TPostActions& actions = CurrentPostActions(doc);
    // A typed key's paragraph is laid out once, after AutoCorrect has looked at the word.
    if (&actions == &doc.PostActions && HoldParLayout(doc, *p, par))
        return;
    // Only a placed paragraph can keep its placement; layout reaches the others when it gets there.
    if (&actions == &doc.PostActions && actions.RepaginateFrom == kUnset32 && PageOfPar(doc, par) >= 0
        && ReflowPar(doc, par)) {
        AddParToRepaint(doc, par);
        return;
    }
    ResetLayout(*p, false, 0);
    MarkRelayoutFrom(doc, par);
}

} // namespace vel
