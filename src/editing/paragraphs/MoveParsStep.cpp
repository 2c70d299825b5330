#include "editing/paragraphs/MoveParsStep.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/layout/lines/ParLayout.h"
#include "editing/EditServices.h"
#include "editing/executor/CommandTable.h"
#include "editing/marks/MarkUpkeep.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace vel {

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
        const int32_t at = To > From ? To - Count : To;
        doc.Pars.insert(doc.Pars.begin() + at, std::make_move_iterator(block.begin()),
            std::make_move_iterator(block.end()));
        To = To > From ? From : From + Count;
        From = at;
        for (int32_t i = low; i < high && i < doc.ParCount(); ++i) {
            doc.Pars[size_t(i)]->Index = i;
            ResetLayout(*doc.Pars[size_t(i)], false, 0);
        }
        if (KeepMarks)
            doc.PopFlag();
    }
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

void MoveParagraphsUpDown(TDoc& doc, int32_t direction)
{
    const TFragmentPtr ranges = GetSelectionOrParFragment(doc);
    TTextRange extent;
    GetFragmentExtent(*ranges, extent);
    int32_t first = extent.Start.Par;
    int32_t last = extent.End.Par;
    if (last > first && extent.End.Offset == 0)
        --last;
    const int story = doc.StoryOfPar(first);
    if (doc.StoryOfPar(last) != story)
        return;
    const int32_t storyFirst = doc.FirstParOfStory(story);
    const int32_t storyLast = doc.LastParOfStory(story);
    // The story's last paragraph keeps its place: it ends the story.
    if (last >= storyLast || (direction < 0 ? first <= storyFirst : last + 1 >= storyLast))
        return;
    for (int32_t p = std::max(first - 1, storyFirst); p <= last + 1; ++p)
        if (doc.IsParInTable(p))
            return;
    const int32_t count = last - first + 1;
    const int32_t to = direction < 0 ? first - 1 : last + 2;
    ExecuteStep(std::make_unique<TMoveParsOperation>(doc, first, count, to));
    // The selection moves with the paragraphs.
    const int32_t shift = direction < 0 ? -1 : 1;
    TFragmentPtr moved = CloneFragment(*ranges);
    for (int32_t i = 0; i < moved->Count(); ++i) {
        (*moved)[i].Start.Par += shift;
        (*moved)[i].End.Par += shift;
    }
    TPostActions& actions = CurrentPostActions(doc);
    if (HasSelection(doc))
        actions.NewFragment->Assign(*moved);
    else
        ResetFragment(*actions.NewFragment);
    actions.NewCaret = doc.Caret;
    actions.NewCaret.Par += shift;
}

void RegisterParagraphCommands()
{
    RegisterCommandWorker(dcMoveParagraphs, [](TDoc& doc, TCommandCall& call) {
        MoveParagraphsUpDown(doc, int32_t(call.Args.Data));
        return true;
    });
}

} // namespace vel
