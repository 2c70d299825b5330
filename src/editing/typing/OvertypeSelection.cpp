/*
 * Replaces the selected ranges by placeholder bookmarks and switches the document into a mode for
 * typing into all of them. Placeholders of an earlier round go first, then each range start gets a
 * new one, and only then is the text deleted, while the range positions still hold. Leaving the
 * mode clears the flag only; the next start removes the old placeholders.
 */
#include "editing/typing/OvertypeSelection.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/paint/view/PaintState.h"
#include "editing/marks/MarkCodes.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkSteps.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/typing/DeactivateOvertypeStep.h"
#include "editing/typing/DeleteText.h"
#include "editing/undo/SubOperation.h"

#include <memory>
#include <string>
#include <vector>

namespace vel {

void BeginOvertypeMulSelection(TDoc& doc)
{
    if (!doc.Selection)
        return;
    TFragmentPtr ranges;
    const bool cells = IsCellBlockFragment(doc, *doc.Selection);
    if (cells) {
        ranges = doc.SplitFragmentAtRows(*doc.Selection);
        if (!IsFragmentEmpty(ranges.get()))
            doc.ExpandFragmentToCells(*ranges);
    } else {
        ranges = CloneFragment(*doc.Selection);
    }
    // Cells are emptied, not removed.
    if (cells)
        doc.PushFlagSet(TModeFlag::DeletingShapes);
    else
        doc.PushFlagClear(TModeFlag::DeletingShapes);
    if (!IsFragmentEmpty(ranges.get())) {
        std::vector<TField*> old;
        // The marks are collected before they are deleted, since deleting would change the list
        // being walked.
        for (TField* mark : MarkList(doc))
            if (mark->Kind == mkBookmark && (mark->MarkFlags & mfOvertypeHolder))
                old.push_back(mark);
        for (auto it = old.rbegin(); it != old.rend(); ++it)
            DeleteMark(doc, **it);
        // Runs from the last range to the first, so that an insertion never comes ahead of a start
        // still to be read.
        for (int32_t i = ranges->Count() - 1; i >= 0; --i) {
            const TTextPos start = (*ranges)[i].Start;
            const std::string number = std::to_string(i);
            auto holder = NewBookmark(u"\x01" + std::u16string(number.begin(), number.end()));
            holder->MarkFlags = mfHiddenBookmark | mfOvertypeHolder;
            InsertMarkCodes(doc, std::move(holder), TTextRange { start, start }, TCodePlace::AfterOthers,
                TCodePlace::AfterOthers);
        }
        DeleteText(doc, ranges.get(), TTextPos {}, TTextPos {}, 0);
        // The flag is set on both sides of the step, so the mode is on at the end whatever the
        // step did to it.
        doc.SetFlag(TModeFlag::OvertypeMultiSelection, true);
        ExecuteStep(std::make_unique<TDeactivate_OvertypeMulSelection_Operation>(doc));
        doc.SetFlag(TModeFlag::OvertypeMultiSelection, true);
    }
    // Undoes whichever push was made above; both branches push, even when no range is left.
    doc.PopFlag();
}

void DeactivateOvertypeMulSelection(TDoc& doc)
{
    if (!doc.Flag(TModeFlag::OvertypeMultiSelection))
        return;
    doc.SetFlag(TModeFlag::OvertypeMultiSelection, false);
    RepaintLater(doc, 0);
}

} // namespace vel
