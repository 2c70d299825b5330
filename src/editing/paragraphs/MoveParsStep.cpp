/*
 * Moves a block of whole paragraphs up or down within its story, and holds the step that does the
 * moving. MoveParagraphsUpDown takes the block from GetMoveBlock, rules out the moves that are not
 * allowed, works out the paragraph to insert before, and only then executes a TMoveParsOperation.
 * After the step it sets the new selection and caret, which need the new paragraph numbers. The
 * step's one method serves for doing, undoing and redoing, because each run leaves the fields set
 * for the way back.
 */
#include "editing/paragraphs/MoveParsStep.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/layout/lines/ParLayout.h"
#include "document/model/Par.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "editing/EditServices.h"
#include "editing/content/NoteStories.h"
#include "editing/executor/CommandTable.h"
#include "editing/marks/MarkUpkeep.h"
#include "editing/selection/SelectionAdjust.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"
#include "services/MessageBox.h"
#include "services/texts/UiTexts.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace vel {

// To is numbered before the move and must not lie inside the block. With From 2, Count 2 and To 6
// the block lands at 4 and the fields become From 4 and To 2; the next run puts it back at 2 and
// restores 2 and 6.
void TMoveParsOperation::Undo()
{
    TDoc& doc = Doc;
    MarkRelayoutFrom(doc, std::min(From, To));
    if (From + Count != To && From != To && Count > 0) {
        if (KeepMarks)
            doc.PushFlagSet(TModeFlag::KeepMarkPositions);
        // Every paragraph between the old and the new place moves.
        const int32_t low = std::min(From, To);
        const int32_t high = std::max(From + Count, To);
        std::vector<std::unique_ptr<TPar>> block(std::make_move_iterator(doc.Pars.begin() + From),
            std::make_move_iterator(doc.Pars.begin() + From + Count));
        doc.Pars.erase(doc.Pars.begin() + From, doc.Pars.begin() + From + Count);
        // Erasing the block has moved everything behind it up by Count, so a target below the
        // block shrinks by that much.
        const int32_t at = To > From ? To - Count : To;
        doc.Pars.insert(doc.Pars.begin() + at, std::make_move_iterator(block.begin()),
            std::make_move_iterator(block.end()));
        // Must come before From is overwritten, since the way back is worked out from the old
        // From.
        To = To > From ? From : From + Count;
        From = at;
        // Only paragraphs from `low` up to `high` have a new number; outside them the erasing and
        // inserting cancel out.
        for (int32_t i = low; i < high && i < doc.ParCount(); ++i) {
            doc.Pars[size_t(i)]->Index = i;
            ResetLayout(*doc.Pars[size_t(i)], false, 0);
        }
        if (KeepMarks)
            doc.PopFlag();
    }
    // Stands outside the move above, so a block at the border of two stories can change its story
    // without any paragraph shifting. The swap readies the counts for the way back.
    if (ChangesStory) {
        doc.StoryCounts[FromStory] -= Count;
        doc.StoryCounts[ToStory] += Count;
        std::swap(FromStory, ToStory);
    }
    for (TModeFlag flag : { TModeFlag::ListsStale, TModeFlag::OutlineChanged, TModeFlag::CollapsedRangesStale,
             TModeFlag::SectionRangesStale, TModeFlag::MarksStale })
        doc.SetFlag(flag, true);
    doc.ResetTableCaches();
    RestartSpellcheck(doc);
}

namespace {

// Refusal texts of moving paragraphs.
constexpr int kMultipleSelectionText = 622;
constexpr int kNotOnTablesText = 625;
constexpr int kNotOnHeadersText = 941;
constexpr int kNotOnNotesText = 2175;

// Looks only at the row of the range's start, so the caller must know that the range lies in one
// row or is a caret's paragraph in a table.
void WidenToRow(TDoc& doc, TTextRange& r)
{
    const int32_t first = doc.FirstParOfRow(r.Start.Par);
    const int32_t last = doc.LastParOfRow(r.Start.Par);
    MakeRange(first, 0, last, doc.ParAt(last)->CharCount, r);
}

bool InOneRow(TDoc& doc, const TTextRange& r)
{
    return doc.IsParInTable(r.Start.Par) && doc.IsParInTable(r.End.Par)
        && doc.FirstParOfRow(r.Start.Par) == doc.FirstParOfRow(r.End.Par);
}

// A number outside the document answers false, so callers may pass a neighbour without checking
// it.
bool EndsWithSectionBreak(TDoc& doc, int32_t par)
{
    return par >= 0 && par < doc.ParCount() && doc.ParAt(par)->GetSectionBreak() != kNilHandle;
}

} // namespace

TFragmentPtr GetMoveBlock(TDoc& doc)
{
    TFragmentPtr block;
    if (HasSelection(doc)) {
        block = CloneFragment(*doc.Selection);
        for (int32_t i = 0; i < block->Count(); ++i)
            if (InOneRow(doc, (*block)[i]))
                WidenToRow(doc, (*block)[i]);
        return block;
    }
    TTextRange r;
    MakeRange(doc.Caret.Par, 0, doc.Caret.Par, doc.ParAt(doc.Caret.Par)->CharCount, r);
    if (doc.IsParInTable(doc.Caret.Par))
        WidenToRow(doc, r);
    return FragmentFromRange(r);
}

void MoveParagraphsUpDown(TDoc& doc, int32_t direction)
{
    // A direction of 0 counts as down.
    const bool up = direction < 0;
    const bool hadSelection = HasSelection(doc);
    const bool inOneTable = doc.IsSelectionInOneTable();
    TFragmentPtr block = GetMoveBlock(doc);
    doc.NormalizeFragment(*block);
    ExtendRangesOverCollapsed(doc, *block);
    if (block->Count() == 0)
        return;
    const int blockStory = doc.StoryOfPar((*block)[0].Start.Par);
    if (blockStory == stFootnotes || blockStory == stEndnotes) {
        ShowInfoBox(UiText(kNotOnNotesText));
        return;
    }
    if (blockStory == stHeadersFooters) {
        ShowInfoBox(UiText(kNotOnHeadersText));
        return;
    }
    if (block->Count() >= 2) {
        ShowInfoBox(UiText(inOneTable ? kNotOnTablesText : kMultipleSelectionText));
        return;
    }
    const TTextRange extent = (*block)[0];
    const int32_t first = extent.Start.Par;
    int32_t last = extent.End.Par;
    // A range that ends at the start of a paragraph does not take that paragraph: (3, 0) to (5, 0)
    // moves paragraphs 3 and 4.
    if (last > first && extent.End.Offset == 0)
        --last;
    const int32_t count = last - first + 1;
    const int story = doc.StoryOfPar(doc.Caret.Par);
    if (doc.StoryOfPar(first) != story || doc.StoryOfPar(last) != story)
        return;
    const int32_t storyFirst = doc.FirstParOfStory(story);
    const int32_t storyLast = doc.LastParOfStory(story);
    int32_t target = 0;
    if (up) {
        // A paragraph never leaves its story, a table never ends up closing a story, and a section
        // break stays with the text it ends.
        if (first <= storyFirst)
            return;
        // If the block closes the story, the paragraph before it would become the last one, which
        // must be neither in a table nor end with a section break.
        if (last >= storyLast && (doc.IsParInTable(first - 1) || EndsWithSectionBreak(doc, first - 1)))
            return;
        target = GetVisiblePar(doc, first - 1);
        if (doc.IsParInTable(target))
            target = doc.FirstParOfRow(target);
    } else {
        // A plain block needs one paragraph below it, a table row two, so that one still follows
        // the row after the move. If the block ends at 7 and the story at 8, text moves and a row
        // does not.
        const bool lastInTable = doc.IsParInTable(last);
        if (storyLast < first + count + (lastInTable ? 1 : 0))
            return;
        if (EndsWithSectionBreak(doc, last) && storyLast < first + count + 1)
            return;
        // The target is the paragraph to insert before, so passing one paragraph means adding one:
        // for paragraphs 3 and 4 it is 6, behind paragraph 5.
        target = first + count + 1;
        // Below a collapsed heading the paragraph goes past everything the heading hides.
        int32_t hiddenFirst = -1;
        int32_t hiddenLast = -1;
        FindCollapsedRange(doc, target, hiddenFirst, hiddenLast);
        if (hiddenFirst == target && doc.ParAt(target - 1)->Format.Get(ppCollapsed) > 0)
            target = hiddenLast + 1;
        // A target inside a row is put behind the row, so that the block does not split it. The
        // target may be one past the story's end, where there is no row to look up.
        if (target <= storyLast && doc.IsParInTable(target))
            target = doc.LastParOfRow(target) + 1;
    }
    // These targets would leave the block where it is, so no empty step is recorded.
    if (target >= first && target <= first + count)
        return;
    ExecuteStep(std::make_unique<TMoveParsOperation>(doc, first, count, target));
    // Same shift as in the step: a block of 2 moved from 3 to before 6 now starts at 4.
    const int32_t newFirst = target > first ? target - count : target;
    TPostActions& actions = CurrentPostActions(doc);
    if (inOneTable || hadSelection) {
        TTextRange moved;
        MakeRange(newFirst, 0, newFirst + count - 1, doc.ParAt(newFirst + count - 1)->CharCount, moved);
        actions.NewFragment->Assign(*FragmentFromRange(moved));
        doc.SetFlag(TModeFlag::KeepCaretAtSelection, true);
        actions.NewCaret = up ? moved.Start : moved.End;
    } else {
        ResetFragment(*actions.NewFragment);
        actions.NewCaret = doc.Caret;
        // The caret keeps its offset and its place in the block; the clamp holds it there if it
        // stood outside.
        actions.NewCaret.Par = newFirst + std::clamp(doc.Caret.Par - first, 0, count - 1);
    }
    actions.NewCaret.Line = kNoLinePreference;
    doc.SetFlag(TModeFlag::ScrollWithMargins, true);
    ReorderNoteStories(doc);
}

void RegisterParagraphCommands()
{
    RegisterCommandWorker<dcMoveParagraphs>([](TDoc& doc, const TMoveParagraphsArgs& args) {
        MoveParagraphsUpDown(doc, args.Direction);
        return true;
    });
}

} // namespace vel
