/*
 * Joins, splits and sorts a span of paragraphs given by index. Each operation checks and clamps
 * the span, edits through the general delete, insert or step functions, and then records in the
 * post-edit actions which paragraphs are to be selected. Joining and splitting change the
 * paragraph count, so their loops are arranged to keep the remaining indexes valid.
 */
#include "editing/typing/Paragraphs.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/layout/lines/Line.h"
#include "document/model/CharClasses.h"
#include "document/model/ParContent.h"
#include "document/paint/caret/Caret.h"
#include "editing/EditState.h"
#include "editing/content/InsertContent.h"
#include "editing/content/NoteStories.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/typing/DeleteText.h"
#include "editing/typing/SortParsStep.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/SubOperation.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace vel {

namespace {

int32_t ParagraphsParLength(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return p ? p->CharCount : 0;
}

// Asks for a selection from the start of the first paragraph to past the end mark of the last, to
// be taken up after the edit. Call it when the paragraph count is final, since it reads the last
// paragraph's length.
void SetPostSelection(TDoc& doc, int32_t first, int32_t last)
{
    TPostActions& actions = CurrentPostActions(doc);
    EnsureFragment(actions.NewFragment);
    actions.NewFragment->SetRange(first, 0, last, ParagraphsParLength(doc, last));
}

void DeselectQuietly(TDoc& doc)
{
    doc.PushFlagSet(TModeFlag::NoRepaint);
    Deselect(doc, 0);
    doc.PopFlag();
}

char16_t LastChar(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return p ? p->GetLastChar() : 0;
}

} // namespace

// The loop stops before the last character, which is the end mark, so a paragraph with a count of
// 1 is blank. A paragraph that does not exist is not blank.
bool IsBlankPar(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    if (!p)
        return false;
    TParText text(*p);
    for (int32_t i = 0; i + 1 < p->CharCount; ++i)
        if (!SpaceCharSet().Contains(text[size_t(i)]))
            return false;
    return true;
}

void JoinParagraphs(TDoc& doc, int32_t first, int32_t last)
{
    last = std::min(last, doc.ParCount() - 1);
    if (first < 0 || last <= first)
        return;
    // Counts the neighbouring pairs that cannot be joined. For A, B, blank, C there are three
    // pairs and two of them touch the blank. If every pair does, nothing is edited and the
    // selection stays as it was.
    int32_t blankPairs = 0;
    for (int32_t i = first; i < last; ++i)
        if (IsBlankPar(doc, i) || IsBlankPar(doc, i + 1))
            ++blankPairs;
    if (blankPairs == last - first)
        return;
    DeselectQuietly(doc);
    for (int32_t i = first; i < last;) {
        if (!IsBlankPar(doc, i) && !IsBlankPar(doc, i + 1)) {
            const int32_t before = doc.ParCount();
            const int32_t len = ParagraphsParLength(doc, i);
            // Deletes just the end mark of paragraph i. After a join i stays put, so the merged
            // paragraph is tested against its new neighbour, and the span shrinks by one.
            DeleteText(doc, nullptr, TTextPos { i, len - 1, 0, 0 }, TTextPos { i, len, 0, 0 }, dfSmartSpace);
            if (doc.ParCount() == before)
                ++i; // a table or a cell end kept the paragraphs apart
            else
                --last;
        } else {
            ++i;
        }
    }
    // Each unjoinable pair leaves one more paragraph after the first: A, B, blank, C becomes AB,
    // blank, C, so the last index is first + 2. The clamp guards the document's end.
    SetPostSelection(doc, first, std::min(first + blankPairs, doc.ParCount() - 1));
}

void SplitParagraphs(TDoc& doc, int32_t first, int32_t last)
{
    last = std::min(last, doc.ParCount() - 1);
    if (first < 0 || last < first)
        return;
    if (first == last && doc.ParAt(first)->Lines.empty())
        return;
    // Deselecting loses the selection, so its first range is kept to be put back if no break is
    // inserted.
    TTextRange kept {};
    const bool hadSelection = doc.Selection && !IsFragmentEmpty(doc.Selection.get());
    if (hadSelection)
        kept = (*doc.Selection)[0];
    DeselectQuietly(doc);
    TTextPos end = GetParEndPos(doc, last);
    LocatePos(doc, end);
    const uint32_t flags = SmartCutAndPaste() ? uint32_t(dfSmartSpace) : 0u;
    int32_t added = 0;
    // Works backwards through paragraphs and line starts, so an insertion leaves the positions
    // still to come valid. The starts are copied because inserting may rebuild the lines. Lines
    // starting at 0, 20 and 45 give breaks at 45 and then 20, making three paragraphs.
    for (int32_t p = last; p >= first; --p) {
        std::vector<int32_t> starts;
        for (const TLine* line : doc.ParAt(p)->Lines)
            if (line->FirstChar > 0)
                starts.push_back(line->FirstChar);
        for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
            const TTextPos at { p, *it, 0, 0 };
            UpdateTypingFormat(doc, at, tfAtPosition);
            InsertPlainText(doc, u"\r", at, flags);
            ++added;
        }
    }
    if (added == 0) {
        if (hadSelection)
            SelectRange(doc, kept, ssReplace);
        KeepSelectionAfterEdit(doc);
        return;
    }
    // Each break adds one paragraph, so splitting paragraphs 2 to 3 with three breaks ends at
    // paragraph 6.
    const int32_t newLast = last + added;
    TTextPos caret;
    SetPosBeforeParMark(doc, caret, newLast);
    doc.Caret = caret;
    CurrentPostActions(doc).NewCaret = caret;
    SetPostSelection(doc, first, newLast);
}

bool SortParagraphs(TDoc& doc, int32_t first, int32_t last, uint8_t options)
{
    first = std::max(first, 0);
    // The span may not leave the story of its first paragraph.
    last = std::min(last, doc.LastParOfStory(std::clamp(doc.StoryOfPar(first), 0, kStoryCount - 1)));
    bool sorted = false;
    for (int32_t i = first; i < last;) {
        const char16_t end = LastChar(doc, i);
        // A run that would begin with a cell or row end has nothing after it to be sorted with.
        if (end == scCellEnd || end == scRowEnd) {
            ++i;
            continue;
        }
        int32_t runEnd = i;
        // Inside a table the run includes the paragraph that carries the cell end; outside, it
        // stops before the next table paragraph.
        if (doc.IsParInTable(i)) {
            while (runEnd < last && LastChar(doc, runEnd) != scCellEnd)
                ++runEnd;
        } else {
            while (runEnd < last && !doc.IsParInTable(runEnd + 1))
                ++runEnd;
        }
        if (runEnd > i) {
            ExecuteStep(std::make_unique<TSortParsOperation>(doc, i, runEnd, (options & 1) ? 1 : 0));
            sorted = true;
        }
        i = runEnd + 1;
    }
    if (sorted) {
        // The old offset may not fit the paragraph now standing at this index, so the caret goes
        // to its start.
        const TTextPos caret { doc.Caret.Par, 0, 0, 0 };
        doc.Caret = caret;
        CurrentPostActions(doc).NewCaret = caret;
        SetPostSelection(doc, first, last);
        ReorderNoteStories(doc);
    }
    return sorted;
}

} // namespace vel
