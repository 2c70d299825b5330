/*
 * Collects the text ranges of the notes a line refers to, and tests for one special kind of body
 * line. The ranges build up in a compound fragment that keeps at least one range, so a single
 * empty range stands for "no notes".
 */
#include "document/layout/flow/LineQueries.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/lines/Line.h"
#include "document/model/ParContent.h"

namespace vel {

void CollectNoteRanges(const TLine& line, int kind, TCompoundFragment& fragment)
{
    if (!line.Par)
        return;
    const TMemory& content = line.Par->Content;
    size_t from = size_t(line.ContentOffset);
    // The first line reads from offset 0, so marks before its own content offset are not missed.
    if (line.Index == 0)
        from = 0;
    const size_t to = std::min(content.Size(), size_t(line.ContentOffset + line.ContentLength));
    TContentReader reader(content.Data(), to, from);
    TContentItem item;
    while (reader.Next(item)) {
        if (!item.IsCode || item.Entry.Code != pcMarkEnd)
            continue;
        const TField* ref = MarkOfHandle(TMarkHandle(item.Entry.Value));
        if (!ref || ref->Kind != mkNoteReference || !ref->Partner)
            continue;
        const TField* text = ref->Partner;
        // Kind 1 takes notes with bit 0 set, any other kind those with it clear.
        if ((text->NoteFlags & 1) != (kind == 1 ? 1 : 0))
            continue;
        const TTextRange& r = text->Range;
        // Adjoining notes merge into one range: if the last ends at paragraph 7, offset 12, with
        // CharCount 12, a note starting at paragraph 8, offset 0 extends it.
        const bool any = HasNoteRanges(fragment);
        const TPar* lastPar = any && line.Par->Doc ? line.Par->Doc->ParAt(fragment.Last().End.Par) : nullptr;
        if (any && PositionsEqual(fragment.Last().End, r.Start))
            fragment.Last().End = r.End;
        else if (lastPar && fragment.Last().End.Par + 1 == r.Start.Par && r.Start.Offset == 0
            && fragment.Last().End.Offset >= lastPar->CharCount)
            fragment.Last().End = r.End;
        else
            AddNoteRange(fragment, r);
    }
}

bool HasNoteRanges(const TCompoundFragment& fragment)
{
    return fragment.Count() > 1 || !IsRangeEmpty(fragment.GetRange(0));
}

void ClearNoteRanges(TCompoundFragment& fragment)
{
    fragment.SetCount(1);
    fragment.GetRange(0) = TTextRange {};
}

void AddNoteRange(TCompoundFragment& fragment, const TTextRange& range)
{
    if (IsRangeEmpty(range))
        return;
    // The first range overwrites the empty placeholder; appending would leave that placeholder in
    // front as the first range.
    if (HasNoteRanges(fragment))
        fragment.AppendRange(range);
    else
        fragment.GetRange(0) = range;
}

void DropFirstNoteRange(TCompoundFragment& fragment)
{
    if (fragment.Count() > 1)
        fragment.DeleteRange(0);
    else
        ClearNoteRanges(fragment);
}

bool IsBlankBodyLine(const TLine& line, TBox& box)
{
    if (!(line.Flags & lfPageSizedObject) || !line.Par || !box.Doc)
        return false;
    const int32_t index = line.Par->GetIndex();
    if (box.Doc->StoryOfPar(index) != stMain || box.Doc->IsParInTable(index))
        return false;
    // Beyond the main-story and table checks, the enclosing column box must exist and have
    // kNoColumn as its column.
    const TBox* column = GetColumnBox(&box);
    return column && column->Column == kNoColumn;
}

} // namespace vel
