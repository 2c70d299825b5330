#include "editing/PostEditUpdate.h"

#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"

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

} // namespace

void MarkRelayoutFrom(TDoc& doc, int32_t par)
{
    if (doc.Flag(mfLayingOutHeadersFooters) || !doc.ParAt(par))
        return;
    const int story = doc.StoryOfPar(par);
    int32_t page = kUnset32;
    if (story != stHeadersFooters) {
        // A paragraph kept with the one after it moves with it, so pagination restarts at the first
        // paragraph of such a chain.
        const int32_t first = doc.FirstParOfStory(story);
        int32_t p = par;
        while (p > first && doc.ParAt(p - 1)->Format.Get(ppKeepWithNext) == 1)
            --p;
        // A table row is laid out as a whole; its row-end paragraph carries the row's placement.
        if (doc.IsParInTable(p)) {
            const int32_t rowEnd = doc.LastParOfRow(p);
            if (PageOfFirstLine(doc, rowEnd) != kUnset32)
                p = rowEnd;
            else
                p = doc.FirstParOfRow(p);
        }
        page = PageOfFirstLine(doc, p);
    }
    // Header and footer paragraphs are laid out when their page is painted; they need no pagination.
    if (page != kUnset32) {
        if (page > 0)
            --page;
        TPostActions& actions = doc.PostActions;
        if (actions.RepaginateFrom == kUnset32 || actions.RepaginateFrom > page)
            actions.RepaginateFrom = page;
    }
    if (doc.Flag(mfCommandRunning))
        doc.SetFlag(mfOperationMarked, true);
}

void KeepSelectionAfterEdit(TDoc& doc)
{
    TPostActions& actions = doc.PostActions;
    if (doc.Selection) {
        EnsureFragment(actions.NewFragment);
        actions.NewFragment->Assign(*doc.Selection);
        if (doc.Selection->Count() > 0)
            actions.NewSelection = doc.Selection->GetRange(0);
    }
    actions.NewCaret = doc.Caret;
}

} // namespace vel
