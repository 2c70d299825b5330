/*
 * Brings the stored ranges of marks back in line with where their codes stand in the text.
 * UpdateMarksOfPar rescans one paragraph, BringMarksUpToDate hands the whole document to
 * UpdateMarks, and ForgetMark clears the panel pointers to a mark that is about to leave.
 */
#include "editing/marks/MarkUpkeep.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/fields/MarkRanges.h"
#include "document/model/ParContent.h"
#include "editing/marks/MarkList.h"

#include <algorithm>
#include <vector>

namespace vel {

void UpdateMarksOfPar(TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    if (!p)
        return;
    TContentReader reader(p->Content);
    TContentItem item;
    // Characters and character codes advance the position, mark codes do not: for a, start code,
    // b, c, end code, the mark runs from 1 to 3.
    int32_t position = 0;
    // A mark that lost one of its codes (a deletion took it) is collapsed at the other, as a full
    // refresh leaves it.
    std::vector<std::pair<TField*, bool>> found;
    bool moved = false;
    while (reader.Next(item)) {
        if (!item.IsCode || IsCharacterCode(item.Entry.Code)) {
            ++position;
            continue;
        }
        if (!IsMarkerCode(item.Entry.Code))
            continue;
        TField* mark = MarkOfHandle(item.Entry.Value);
        if (!mark)
            continue;
        const bool start = item.Entry.Code == pcMarkStart;
        TTextPos& place = start ? mark->Range.Start : mark->Range.End;
        moved |= place.Par != par || place.Offset != position;
        MakePos(par, position, place);
        found.emplace_back(mark, start);
    }
    // Plain names rather than a structured binding: clang 14 (the fuzz build) cannot capture one.
    for (const auto& entry : found) {
        TField* const mark = entry.first;
        const bool start = entry.second;
        // With both codes in this paragraph, the loop above has already set both ends.
        const bool both = std::any_of(found.begin(), found.end(),
            [&](const auto& other) { return other.first == mark && other.second != start; });
        if (both)
            continue;
        const TTextPos& other = start ? mark->Range.End : mark->Range.Start;
        // The other end claims this paragraph, yet no code for it was found here, so it is lost.
        // An end in another paragraph is left alone, as its code was not looked for.
        if (other.Par == par) {
            const TTextPos& from = start ? mark->Range.Start : mark->Range.End;
            moved |= !PositionsEqual(other, from);
            (start ? mark->Range.End : mark->Range.Start) = from;
        }
    }
    if (moved)
        NoteMarkRangesChanged();
}

void BringMarksUpToDate(TDoc& doc)
{
    UpdateMarks(doc);
}

void ForgetMark(TDoc& doc, const TField& mark)
{
    if (doc.BookmarkPanelItem == &mark)
        doc.BookmarkPanelItem = nullptr;
    if (doc.IndexPanelItem == &mark)
        doc.IndexPanelItem = nullptr;
}

} // namespace vel
