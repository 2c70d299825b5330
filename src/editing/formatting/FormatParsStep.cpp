/*
 * Applies paragraph property changes as one undoable step. FormatParagraphs resolves the target
 * ranges, compares the request with each paragraph and stores only the values that differ, then
 * hands the step to ExecuteStep. Undo swaps stored and present values, so the same method applies,
 * reverts and reapplies the change. It finds paragraphs by index, so they must stand where they
 * stood when the step was built.
 */
#include "editing/formatting/FormatParsStep.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/layout/lines/ParLayout.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"

#include <algorithm>

namespace vel {

namespace {

void ResetPar(TDoc& doc, int32_t par)
{
    if (TPar* p = doc.ParAt(par))
        ResetLayout(*p, false, 0);
}

} // namespace

size_t TFormatParsOperation::MemoryUse() const
{
    size_t bytes = kBaseMemoryUse;
    for (const TParValues& v : Values)
        bytes += sizeof(v) + v.Values.size() * sizeof(TParPropValue);
    return bytes;
}

void TFormatParsOperation::Undo()
{
    for (TParValues& entry : Values) {
        TPar* par = Doc.ParAt(entry.Par);
        if (!par)
            continue;
        bool indents = false;
        bool borders = false;
        for (TParPropValue& v : entry.Values) {
            // The value read here goes into the entry, which makes the entry its own inverse: with
            // 720 stored and 360 in the paragraph, one run leaves 720 in the paragraph and 360
            // stored.
            const int32_t old = par->Format.Get(v.Prop);
            SetParAttr(par->Format, v.Prop, v.Value);
            v.Value = old;
            switch (v.Prop) {
            case ppFirstIndent:
            case ppLeftIndent:
            case ppRightIndent:
                indents = true;
                Doc.SetFlag(TModeFlag::ListsStale, true);
                break;
            case ppTabs:
            case ppList:
            case ppListLevel:
                Doc.SetFlag(TModeFlag::ListsStale, true);
                break;
            case ppOutlineLevel:
                // Tested after the new level is in, so a collapsed paragraph that has just been
                // given level 9 loses its collapsed mark.
                if (par->Format.Get(ppCollapsed) == 1 && par->Format.Get(ppOutlineLevel) == 9)
                    par->Format.Set(ppCollapsed, 0);
                Doc.SetFlag(TModeFlag::CollapsedRangesStale, true);
                break;
            case ppStyle:
                Doc.SetFlag(TModeFlag::CollapsedRangesStale, true);
                break;
            case ppBorders:
                borders = true;
                break;
            default:
                break;
            }
        }
        // Read after the exchange, so this is the border the paragraph has now. An indent change
        // reaches the neighbours only if there is one, while a border change does so even when it
        // took the border away.
        const int32_t bordersIndex = par->Format.Get(ppBorders);
        const bool bordered = bordersIndex != 0 && bordersIndex != kUnset32;
        if (!borders && !(indents && bordered)) {
            MarkRelayoutFrom(Doc, entry.Par);
            ResetPar(Doc, entry.Par);
        } else {
            // Borders of neighbouring paragraphs join, so the neighbours are laid out again too.
            const int story = Doc.StoryOfPar(entry.Par);
            const int32_t first = Doc.FirstParOfStory(story);
            // Neighbours are sought within the story only: for paragraph 5 in a story of 5 to 8,
            // the previous one is 5 itself, and 5 and 6 are reset.
            const int32_t previous = std::max(entry.Par - 1, first);
            MarkRelayoutFrom(Doc, previous);
            ResetPar(Doc, previous);
            ResetPar(Doc, entry.Par);
            if (entry.Par + 1 <= Doc.LastParOfStory(story))
                ResetPar(Doc, entry.Par + 1);
        }
    }
    Doc.SetFlag(TModeFlag::OutlineChanged, true);
    Doc.ResetTableCaches();
}

namespace {

// The indents a request gives a paragraph. Both given are taken as they are. Only the first-line
// indent keeps the paragraph's outer edge (where its leftmost line starts) in place; only the left
// indent is taken as that outer edge, so a hanging first line stays hanging by the same amount.
TParFormat WithIndentRules(const TParFormat& format, const TParFormat& current)
{
    const bool firstGiven = !format.IsUnset(ppFirstIndent);
    const bool leftGiven = !format.IsUnset(ppLeftIndent);
    if (firstGiven == leftGiven)
        return format;
    TParFormat out = format;
    const int32_t oldFirst = current.Get(ppFirstIndent);
    if (firstGiven) {
        // The outer edge: left 720 with first -360 gives 360. A new first indent of -200 then
        // makes left 560, since 560 - 200 is 360 again; a new one of 0 or more leaves left at 360.
        int32_t left = current.Get(ppLeftIndent) + std::min(oldFirst, 0);
        const int32_t newFirst = format.Get(ppFirstIndent);
        if (newFirst < 0)
            left -= newFirst;
        out.Set(ppLeftIndent, left);
    } else {
        // With a first indent of -360, a requested left of 1000 is stored as 1360, so the hanging
        // line starts at 1000.
        out.Set(ppLeftIndent, format.Get(ppLeftIndent) - std::min(oldFirst, 0));
    }
    return out;
}

} // namespace

void FormatParagraphs(
    TDoc& doc, const TCompoundFragment* ranges, const TTextRange* range, const TParFormat& format)
{
    TFragmentPtr targets;
    if (ranges)
        targets = CloneFragment(*ranges);
    else if (range)
        targets = FragmentFromRange(*range);
    else
        targets = GetSelectionOrParFragment(doc);
    auto step = std::make_unique<TFormatParsOperation>(doc);
    std::vector<int32_t> done;
    for (int32_t i = 0; i < targets->Count(); ++i) {
        const TTextRange& r = (*targets)[i];
        const int32_t last = std::min(r.End.Par, doc.ParCount() - 1);
        for (int32_t p = std::max(r.Start.Par, 0); p <= last; ++p) {
            // Ranges may share a paragraph. A second entry for it would be exchanged after the
            // first, and on undo would put the new value back over the restored one.
            if (std::find(done.begin(), done.end(), p) != done.end())
                continue;
            done.push_back(p);
            const TPar& par = *doc.ParAt(p);
            TParValues entry;
            entry.Par = p;
            const TParFormat wanted = WithIndentRules(format, par.Format);
            for (int prop = 0; prop < kParPropCount; ++prop)
                if (prop != ppCollapsed && !wanted.IsUnset(prop) && wanted.Get(prop) != par.Format.Get(prop))
                    entry.Values.push_back({ uint8_t(prop), wanted.Get(prop) });
            if (!entry.Values.empty())
                step->Values.push_back(std::move(entry));
        }
    }
    // Without a difference there is nothing to exchange, so no step is executed.
    if (step->Values.empty())
        return;
    ExecuteStep(std::move(step));
    KeepSelectionAfterEdit(doc);
}

void RegisterFormatParsCommands()
{
    RegisterCommandWorker<dcFormatParagraphs>([](TDoc& doc, const TFormatParagraphsArgs& args) {
        if (args.Format)
            FormatParagraphs(doc, args.Ranges, args.Range, *args.Format);
        return true;
    });
}

} // namespace vel
