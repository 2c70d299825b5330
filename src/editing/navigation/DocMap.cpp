/*
 * Builds the outline of the main text as a flat list of headings and carries out the commands
 * given on it: folding, selecting, moving, changing levels, deleting, copying as text and jumping.
 * BuildDocMapItems makes the list in document order, and the row, current-item and target
 * functions rely on that order and on the levels to tell parents from descendants. Folded and
 * selected states are flags on the paragraphs, so they outlast a rebuilt list. Moves and level
 * changes gather their steps in one operation, and commit it only when it is not empty.
 */
#include "editing/navigation/DocMap.h"

#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "document/model/ParFormat.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "document/styles/Style.h"
#include "document/text/TextExtraction.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/PostEditUpdate.h"
#include "editing/paragraphs/MoveParsStep.h"
#include "editing/references/TableOfContents.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionRepaint.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/Operation.h"
#include "editing/undo/UndoStack.h"
#include "platform/TextConv.h"

#include <algorithm>

namespace vel {

namespace {

// The paragraph must exist, as the result of ParAt is used unchecked.
bool IsBuiltInHeadingPar(const TDoc& doc, int32_t par)
{
    const TStyle* style = doc.ParAt(par)->GetStyle();
    return style && style->IsHeading();
}

int32_t MainLast(const TDoc& doc)
{
    return doc.LastParOfStory(stMain);
}

} // namespace

std::vector<TDocMapItem> BuildDocMapItems(TDoc& doc, int32_t maxLevel)
{
    std::vector<TDocMapItem> items;
    const int32_t last = MainLast(doc);
    for (int32_t par = doc.FirstParOfStory(stMain); par <= last; ++par) {
        // Smaller numbers are higher levels, and maxLevel itself is still included. Body text is
        // left out whatever maxLevel says.
        const int32_t level = OutlineLevelOf(doc, par);
        if (level > maxLevel || level >= kBodyTextLevel)
            continue;
        TDocMapItem item;
        item.Par = par;
        item.Level = level;
        item.Text = GetParTextWithLabel(doc, par);
        // A heading without text or label still gets a row that can be seen and picked.
        if (item.Text.empty())
            item.Text = kTextlessHeading;
        items.push_back(std::move(item));
    }
    return items;
}

bool IsMapCollapsed(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return p && (p->Flags & kParMapCollapsed);
}

void SetMapCollapsed(TDoc& doc, int32_t par, bool collapsed)
{
    if (TPar* p = doc.ParAt(par))
        p->Flags = collapsed ? uint16_t(p->Flags | kParMapCollapsed) : uint16_t(p->Flags & ~kParMapCollapsed);
}

bool IsMapSelected(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return p && (p->Flags & kParMapSelected);
}

void SetMapSelected(TDoc& doc, int32_t par, bool selected)
{
    if (TPar* p = doc.ParAt(par))
        p->Flags = selected ? uint16_t(p->Flags | kParMapSelected) : uint16_t(p->Flags & ~kParMapSelected);
}

void ClearMapSelection(TDoc& doc, const std::vector<TDocMapItem>& items)
{
    for (const TDocMapItem& item : items)
        SetMapSelected(doc, item.Par, false);
}

// The result holds indexes into `items`, not paragraph numbers. With levels 0, 1, 2, 0 and the
// first item folded, the rows are 0 and 3.
std::vector<int32_t> VisibleDocMapRows(TDoc& doc, const std::vector<TDocMapItem>& items)
{
    std::vector<int32_t> rows;
    int32_t foldedLevel = -1; // the level of the folded item whose descendants are skipped
    for (size_t i = 0; i < items.size(); ++i) {
        if (foldedLevel >= 0) {
            if (items[i].Level > foldedLevel)
                continue;
            // This item is no deeper than the folded one, so the skipping ends and the item is
            // shown and may itself start a new fold.
            foldedLevel = -1;
        }
        rows.push_back(int32_t(i));
        if (IsMapCollapsed(doc, items[i].Par) && DocMapItemHasChildren(items, i))
            foldedLevel = items[i].Level;
    }
    return rows;
}

bool DocMapItemHasChildren(const std::vector<TDocMapItem>& items, size_t index)
{
    // In a list in document order an item has children exactly when the next one is deeper. Adding
    // to the index, rather than subtracting from the size, keeps an empty list from wrapping
    // around.
    return index + 1 < items.size() && items[index + 1].Level > items[index].Level;
}

// Finds the last heading at or above the paragraph; the items must ascend by Par. With headings at
// 2, 5 and 9, paragraph 7 gives index 1 and paragraph 1 gives -1.
int32_t CurrentDocMapItem(const std::vector<TDocMapItem>& items, int32_t par)
{
    int32_t current = -1;
    for (size_t i = 0; i < items.size() && items[i].Par <= par; ++i)
        current = int32_t(i);
    return current;
}

TDocMapStamp DocMapStamp(const TDoc& doc)
{
    const TPar* caretPar = doc.ParAt(doc.Caret.Par);
    // The length of the caret's paragraph makes typing there show even while the other four values
    // stay the same.
    return { LastOperationId(doc), doc.UndoPos, doc.ParCount(), doc.Caret.Par,
        caretPar ? caretPar->CharCount : 0 };
}

std::optional<TTextRange> DocMapHeadingRange(const TDoc& doc, int32_t par)
{
    const TPar* heading = par >= 0 ? doc.ParAt(par) : nullptr;
    if (!heading)
        return std::nullopt;
    TTextRange range;
    // CharCount includes the paragraph mark, which stays outside the range: a count of 6 gives 0
    // to 5. The max keeps a count of 0 from giving a negative end.
    MakeRange(par, 0, par, std::max(0, heading->CharCount - 1), range);
    return range;
}

// Answers paragraph numbers in document order, each item at most once. With levels 0, 1, 1, 0 and
// only the first item selected, the answer is that heading alone when it is open, and the first
// three when it is folded.
std::vector<int32_t> DocMapTargetHeadings(TDoc& doc, const std::vector<TDocMapItem>& items, int32_t current)
{
    std::vector<int32_t> headings;
    int32_t takenLevel = -1; // descendants of a selected folded item go with it
    for (size_t i = 0; i < items.size(); ++i) {
        if (takenLevel >= 0 && items[i].Level > takenLevel) {
            headings.push_back(items[i].Par);
            continue;
        }
        takenLevel = -1;
        if (!IsMapSelected(doc, items[i].Par))
            continue;
        headings.push_back(items[i].Par);
        if (IsMapCollapsed(doc, items[i].Par))
            takenLevel = items[i].Level;
    }
    // Without a selection the current item stands in, again with its descendants when it is
    // folded.
    if (headings.empty() && current >= 0 && size_t(current) < items.size()) {
        headings.push_back(items[size_t(current)].Par);
        if (IsMapCollapsed(doc, items[size_t(current)].Par))
            for (size_t i = size_t(current) + 1;
                 i < items.size() && items[i].Level > items[size_t(current)].Level; ++i)
                headings.push_back(items[i].Par);
    }
    return headings;
}

// Answers the index just past the heading's body, which is last + 1 for the final section. The
// body ends at the next listed heading even when that one is deeper: with a heading at 4, text at
// 5 and 6 and a subheading at 7, the answer is 7. Subheadings therefore belong to a section only
// when the caller names them too.
int32_t DocMapBodyEnd(TDoc& doc, int32_t heading, int32_t maxLevel)
{
    const int32_t last = MainLast(doc);
    int32_t par = heading + 1;
    while (par <= last) {
        const int32_t level = OutlineLevelOf(doc, par);
        // A paragraph in a built-in heading style ends the body even when its level lies below
        // maxLevel.
        if ((level <= maxLevel && level < kBodyTextLevel) || IsBuiltInHeadingPar(doc, par))
            break;
        ++par;
    }
    return par;
}

// The headings must come in ascending order, because the overlap test looks only at the previous
// block and `moved` is searched as a sorted list. `before` is the paragraph the sections are to
// stand in front of, with last + 1 meaning the end of the main text. The whole outcome is worked
// out first, so that a refused or pointless move stops before any step is executed.
bool MoveDocMapSections(TDoc& doc, const std::vector<int32_t>& headings, int32_t before, int32_t maxLevel)
{
    if (headings.empty() || doc.CheckReadOnly())
        return false;
    const int32_t last = MainLast(doc);
    before = std::clamp(before, doc.FirstParOfStory(stMain), last + 1);
    // The blocks in document order: each heading with its body.
    struct TBlock {
        int32_t First;
        int32_t End;
    };
    std::vector<TBlock> blocks;
    for (const int32_t heading : headings) {
        const int32_t end = DocMapBodyEnd(doc, heading, maxLevel);
        // A repeated heading, or one already within the previous block's body, travels with that
        // block and must not be moved twice.
        if (!blocks.empty() && heading < blocks.back().End)
            continue;
        blocks.push_back({ heading, end });
    }
    // The order of the paragraphs after the move, by their present indexes; a drop that changes
    // nothing records nothing.
    std::vector<int32_t> order;
    for (int32_t p = 0; p <= last; ++p)
        order.push_back(p);
    std::vector<int32_t> moved;
    for (const TBlock& b : blocks)
        for (int32_t p = b.First; p < b.End; ++p)
            moved.push_back(p);
    // Dropped inside a block that moves: the block's start is the place.
    for (const TBlock& b : blocks)
        if (before > b.First && before < b.End)
            before = b.First;
    std::vector<int32_t> result;
    // The extra round at last + 1 places blocks dropped at the very end. With paragraphs 0 to 5,
    // block 1 to 2 and `before` 5, the result is 0, 3, 4, 1, 2, 5.
    for (int32_t p = 0; p <= last + 1; ++p) {
        if (p == before)
            result.insert(result.end(), moved.begin(), moved.end());
        if (p <= last && !std::binary_search(moved.begin(), moved.end(), p))
            result.push_back(p);
    }
    if (result == order)
        return false;
    // The main text never ends with a section break: such a move is refused.
    if (const TPar* lastPar = doc.ParAt(result.back()); lastPar && lastPar->GetSectionBreak() != kNilHandle)
        return false;
    TGuardedWork guard(doc);
    std::unique_ptr<TOperation> op;
    int32_t firstMovedAt = -1;
    {
        TOperationScope scope(doc, okDragDrop);
        // `current` holds the present index of each paragraph as the blocks move one by one.
        std::vector<int32_t> current = order;
        int32_t insertAt = before; // a present index (last + 1: the end of the main text)
        for (const TBlock& b : blocks) {
            const int32_t from
                = int32_t(std::find(current.begin(), current.end(), b.First) - current.begin());
            const int32_t count = b.End - b.First;
            // `insertAt` names a paragraph by its index before the whole move, so its place now
            // has to be looked up in `current`.
            int32_t to = insertAt > last
                ? last + 1
                : int32_t(std::find(current.begin(), current.end(), insertAt) - current.begin());
            // A target anywhere from the block's start to just past its end leaves it where it is,
            // so no step is recorded.
            if (!(to >= from && to <= from + count))
                ExecuteStep(std::make_unique<TMoveParsOperation>(doc, from, count, to));
            // `to` is counted with the block still in place, so a move down lands `count` lower:
            // block 2 to 3 moved to 7 ends up starting at 5.
            const int32_t at = to > from + count ? to - count : (to >= from ? from : to);
            // Mirror the move in `current`.
            std::vector<int32_t> block(current.begin() + from, current.begin() + from + count);
            current.erase(current.begin() + from, current.begin() + from + count);
            current.insert(current.begin() + at, block.begin(), block.end());
            if (firstMovedAt < 0)
                firstMovedAt = at;
            // The next block follows this one.
            insertAt = at + count <= last ? current[size_t(at + count)] : last + 1;
        }
        op = scope.Pop();
    }
    if (!op || op->IsEmpty())
        return false;
    if (doc.Form)
        UpdateAfterEdit(doc);
    CommitOperation(doc, std::move(op));
    if (firstMovedAt >= 0)
        GoToDocMapHeading(doc, firstMovedAt);
    return true;
}

// One heading that would leave the allowed levels refuses the shift for all of them.
bool CanShiftDocMapLevels(TDoc& doc, const std::vector<int32_t>& headings, int32_t delta, int32_t maxLevel)
{
    if (headings.empty())
        return false;
    for (const int32_t par : headings) {
        const int32_t level = OutlineLevelOf(doc, par) + delta;
        if (level < 0 || level > maxLevel || level >= kBodyTextLevel)
            return false;
    }
    return true;
}

bool ShiftDocMapLevels(TDoc& doc, const std::vector<int32_t>& headings, int32_t delta, uint8_t kind)
{
    if (headings.empty() || delta == 0 || doc.CheckReadOnly())
        return false;
    // The target levels are fixed before any step, so a heading listed twice is shifted only once.
    std::vector<int32_t> levels;
    for (const int32_t par : headings)
        levels.push_back(std::clamp(OutlineLevelOf(doc, par) + delta, 0, 8));
    TGuardedWork guard(doc);
    std::unique_ptr<TOperation> op;
    {
        TOperationScope scope(doc, kind);
        // A heading already at its clamped level, such as level 8 shifted by 1, gets no step. If
        // this holds for all, the operation stays empty and the answer is false.
        for (size_t i = 0; i < headings.size(); ++i)
            if (OutlineLevelOf(doc, headings[i]) != levels[i])
                SetHeadingLevel(doc, headings[i], headings[i], levels[i]);
        op = scope.Pop();
    }
    if (!op || op->IsEmpty())
        return false;
    if (doc.Form)
        UpdateAfterEdit(doc);
    CommitOperation(doc, std::move(op));
    return true;
}

bool MakeDocMapBodyText(TDoc& doc, const std::vector<int32_t>& headings)
{
    if (headings.empty() || doc.CheckReadOnly())
        return false;
    TGuardedWork guard(doc);
    std::unique_ptr<TOperation> op;
    {
        TOperationScope scope(doc, okFormatParagraph);
        for (const int32_t par : headings)
            if (OutlineLevelOf(doc, par) != kBodyTextLevel)
                SetHeadingLevel(doc, par, par, kBodyTextLevel);
        op = scope.Pop();
    }
    if (!op || op->IsEmpty())
        return false;
    // Body text gets no item in the map, so ClearMapSelection, which walks the items, could not
    // reach these flags later.
    for (const int32_t par : headings)
        SetMapSelected(doc, par, false);
    if (doc.Form)
        UpdateAfterEdit(doc);
    CommitOperation(doc, std::move(op));
    return true;
}

// The headings must ascend, since each range is compared only with the one before it. Without
// bodies a range covers just the heading's own paragraph.
TCompoundFragment DocMapSectionRanges(
    TDoc& doc, const std::vector<int32_t>& headings, bool withBodies, int32_t maxLevel)
{
    std::vector<TTextRange> list;
    for (const int32_t par : headings) {
        const int32_t end = withBodies ? DocMapBodyEnd(doc, par, maxLevel) - 1 : par;
        TTextRange range;
        MakeRange(par, 0, end, doc.ParAt(end)->CharCount, range);
        // Whole paragraphs end at the next paragraph's start; the main text's last one at its mark.
        if (end >= MainLast(doc))
            range.End = { end, doc.ParAt(end)->CharCount - 1, 0, 0 };
        // Sections that touch or overlap become one range.
        if (!list.empty() && ComparePositions(list.back().End, range.Start) >= 0)
            list.back().End = range.End;
        else
            list.push_back(range);
    }
    // A fragment always holds one range: the first is set, the others join it.
    TCompoundFragment ranges;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i == 0)
            ranges.SetRange(list[i]);
        else
            ranges.AppendRange(list[i]);
    }
    return ranges;
}

void SelectDocMapSections(TDoc& doc, const std::vector<int32_t>& headings, bool withBodies, int32_t maxLevel)
{
    if (headings.empty())
        return;
    TCompoundFragment ranges = DocMapSectionRanges(doc, headings, withBodies, maxLevel);
    ExpandCollapsedInRanges(doc, ranges);
    EnsureFragment(doc.Selection);
    // The first range goes in alone, then the full set replaces it and is normalised.
    // SelectionChanged is called only after that, so it meets the finished selection.
    SelectRange(doc, ranges[0], ssReplace | ssNoSelectionChanged);
    doc.Selection->Assign(ranges);
    doc.NormalizeFragment(*doc.Selection);
    SelectionChanged(doc);
    doc.Caret = ranges[0].Start;
    if (doc.Form) {
        ScrollToSelection(doc);
        RepaintView(doc);
    }
}

void DeleteDocMapSections(TDoc& doc, const std::vector<int32_t>& headings, bool withBodies, int32_t maxLevel)
{
    if (headings.empty() || doc.CheckReadOnly())
        return;
    TCompoundFragment ranges = DocMapSectionRanges(doc, headings, withBodies, maxLevel);
    // The command's record carries only a raw pointer, so `fragment` has to stay alive until the
    // command returns.
    TFragmentPtr fragment = CloneFragment(ranges);
    ExecuteCommand<dcDeleteText>(doc, { .Ranges = fragment.get() });
}

// The rows must have been made from these same items, as they are used as indexes unchecked. Each
// line is indented by one tab per level, so a level 0 heading has none.
std::string DocMapAsText(const std::vector<TDocMapItem>& items, const std::vector<int32_t>& rows)
{
    if (rows.empty())
        return kNoHeadingInDocument;
    std::string text;
    for (const int32_t row : rows) {
        const TDocMapItem& item = items[size_t(row)];
        text.append(size_t(item.Level), '\t');
        text += Utf16ToUtf8(item.Text);
        text += "\r\n";
    }
    return text;
}

void GoToDocMapHeading(TDoc& doc, int32_t par)
{
    // A map built before an edit may name a paragraph that is gone; then the selection and caret
    // stay as they are.
    if (!doc.ParAt(par))
        return;
    Deselect(doc, 0);
    SetCaretPosLineStart(doc, { par, 0, 0, 0 }, mcDropSelection);
    if (doc.Form)
        ScrollToCaret(doc, 1);
}

} // namespace vel
