/*
 * Folds or unfolds a batch of headings, then moves the caret and refreshes the view to match.
 */
#include "editing/navigation/CollapseHeadings.h"

#include "document/doc/Doc.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "editing/executor/PostEditUpdate.h"
#include "editing/undo/PostEdit.h"

#include <algorithm>

namespace vel {

void SetHeadingsCollapsed(TDoc& doc, const std::vector<int32_t>& headings, bool collapse)
{
    // The dereferenced min_element calls below need at least one heading.
    if (headings.empty())
        return;
    for (const int32_t par : headings)
        SetHeadingCollapsed(doc, par, collapse);
    // Runs once, after every heading has its new state and before IsParHidden is asked about the
    // caret.
    UpdateCollapsedRanges(doc);
    KeepSelectionAfterEdit(doc);
    TPostActions& actions = CurrentPostActions(doc);
    if (IsParHidden(doc, doc.Caret.Par)) {
        // The list need not be sorted, so the topmost heading is searched for.
        const int32_t top = *std::min_element(headings.begin(), headings.end());
        actions.NewCaret = TTextPos { top, 0, 0, 0 };
        ResetFragment(*actions.NewFragment);
    }
    MarkRelayoutFrom(doc, *std::min_element(headings.begin(), headings.end()));
    UpdateAfterEdit(doc);
}

} // namespace vel
