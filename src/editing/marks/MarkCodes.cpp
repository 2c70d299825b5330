#include "editing/marks/MarkCodes.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "editing/content/NoteStories.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkSteps.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/SubOperation.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace vel {

namespace {

// A mark-code index that places a code after every mark code standing at its position.
constexpr int32_t kAfterAllCodes = 0x3FFFFFFF;

enum TCodeAction { caGoesWithText, caTakeOutAndBack, caDeleteMark };

struct TCodeFound {
    TField* Mark = nullptr;
    bool End = false;
    TTextPos At {};
};

struct TInside {
    bool Start = false;
    bool End = false;
};

// Bookmarks and index entries both mark places that inserted text should not move.
bool CountsAsBookmark(const TField& mark)
{
    return mark.Kind == mkBookmark || (mark.Kind == mkField && mark.FieldType == ftIndexEntry);
}

// The codes standing from `start` to `end` (both ends included), in text order; each one refreshes
// that end of its mark's range.
std::vector<TCodeFound> CollectMarkCodes(TDoc& doc, const TTextPos& start, const TTextPos& end)
{
    std::vector<TCodeFound> codes;
    ForEachMarkCode(doc, std::max(start.Par, 0), std::min(end.Par, doc.ParCount() - 1),
        [&](const TTextPos& at, uint32_t handle, bool isEnd) {
            if (ComparePositions(at, start) < 0 || ComparePositions(at, end) > 0)
                return;
            TField* mark = MarkOfHandle(handle);
            if (!mark)
                return;
            (isEnd ? mark->Range.End : mark->Range.Start) = at;
            codes.push_back({ mark, isEnd, at });
        });
    return codes;
}

TCodeAction ShapeAnchorAction(TDoc& doc, const TField& mark, const TTextPos& start, const TTextPos& end)
{
    const TMarkState& state = MarkState(doc);
    const bool empty = PositionsEqual(start, end);
    if ((empty && !state.KeepBookmarks) || state.DeleteShapeAnchors)
        return caGoesWithText;
    const TPar* endPar = doc.ParAt(end.Par);
    if (mark.Range.Start.Par == start.Par && start.Offset == 0 && mark.Range.End.Par == end.Par && endPar
        && endPar->CharCount <= 1)
        return caGoesWithText;
    return caTakeOutAndBack;
}

TCodeAction InsertionAction(TDoc& doc, const TField& mark, bool isEnd, const TInside& inside)
{
    const bool keep = MarkState(doc).KeepBookmarks;
    const bool bookmark = CountsAsBookmark(mark);
    if (isEnd && !(bookmark && keep && inside.Start && inside.End))
        return caGoesWithText;
    if (!isEnd && bookmark && !keep)
        return caGoesWithText;
    switch (mark.Kind) {
    case mkField:
    case mkNoteReference:
    case mkNoteNumber:
        return caTakeOutAndBack;
    case mkBookmark:
    case mkDropCap:
        return keep ? caTakeOutAndBack : caGoesWithText;
    default:
        return caGoesWithText;
    }
}

// A mark with both ends inside the range whose codes would be taken out and put back goes as a whole
// when it stands at an end of the range.
TCodeAction WholeMarkAction(TDoc& doc, const TField& mark, const TTextPos& start, const TTextPos& end)
{
    const bool empty = PositionsEqual(mark.Range.Start, mark.Range.End);
    const bool atStart = PositionsEqual(mark.Range.Start, start);
    const bool atEnd = PositionsEqual(mark.Range.End, end);
    if (empty && !(atStart && start.Offset == 0 && start.Par != end.Par))
        return caTakeOutAndBack;
    if (atStart && atEnd)
        return MarkState(doc).KeepReplacedMark ? caTakeOutAndBack : caDeleteMark;
    if (atStart != atEnd)
        return caDeleteMark;
    return caTakeOutAndBack;
}

void DeleteWholeMark(TDoc& doc, TField& mark)
{
    auto step = TInsDelFieldOperation::CreateFor(doc, &mark, 1);
    step->Parts = 3;
    step->StartPar = mark.Range.Start.Par;
    step->StartOffset = mark.Range.Start.Offset;
    step->EndPar = mark.Range.End.Par;
    step->EndOffset = mark.Range.End.Offset;
    ExecuteStep(std::move(step));
}

// Where a saved end code goes back: not at the very start of a paragraph after the story's first,
// which would make the mark reach into a paragraph it does not cover.
TTextPos PlaceForEndCode(TDoc& doc, const TField& mark, TTextPos at)
{
    if (at.Offset != 0)
        return at;
    const int32_t count = doc.ParCount();
    const bool beyond = at.Par >= count;
    if (!beyond) {
        const int story = doc.StoryOfPar(at.Par);
        if (at.Par <= doc.FirstParOfStory(story))
            return at;
        if (mark.Kind == mkBookmark && mark.Range.Start.Par == at.Par && mark.Range.Start.Offset == 0)
            return at;
        if ((mark.Kind == mkField && mark.FieldType == ftIndexEntry) || mark.Kind == mkShapeAnchor)
            return at;
    }
    const int32_t before = std::min(at.Par, count) - 1;
    if (before < 0)
        return at;
    return TTextPos { before, std::max(doc.ParAt(before)->CharCount - 1, 0), 0, 0 };
}

} // namespace

void DetachMarksForDelete(TDoc& doc, TTextPos start, TTextPos end, bool insertion)
{
    TMarkState& state = MarkState(doc);
    state.Saved.emplace_back();
    UpdateMarks(doc);
    if (state.List.empty())
        return;
    if (const TPar* endPar = doc.ParAt(end.Par);
        endPar && end.Offset >= endPar->CharCount && end.Par + 1 < doc.ParCount())
        end = TTextPos { end.Par + 1, 0, 0, 0 };
    const std::vector<TCodeFound> codes = CollectMarkCodes(doc, start, end);
    std::unordered_map<TField*, TInside> inside;
    for (const TCodeFound& code : codes)
        (code.End ? inside[code.Mark].End : inside[code.Mark].Start) = true;
    std::unordered_map<TField*, TCodeAction> wholeMark;
    for (const TCodeFound& code : codes) {
        TField& mark = *code.Mark;
        const TInside in = inside[&mark];
        const bool both = in.Start && in.End;
        if (both && !PositionsEqual(mark.Range.Start, start) && !PositionsEqual(mark.Range.End, end))
            continue;
        TCodeAction action;
        if (mark.Kind == mkShapeAnchor)
            action = ShapeAnchorAction(doc, mark, start, end);
        else if (!insertion)
            action = caTakeOutAndBack;
        else
            action = InsertionAction(doc, mark, code.End, in);
        if (action == caTakeOutAndBack && both) {
            // The decision is the mark's: both of its codes follow the first one's.
            auto [it, fresh] = wholeMark.emplace(&mark, WholeMarkAction(doc, mark, start, end));
            action = it->second;
            if (action == caDeleteMark && !fresh)
                continue; // the mark went with its first code
        }
        if (action == caTakeOutAndBack) {
            state.Saved.back().push_back({ &mark, code.End, code.At });
            MoveMarkCode(doc, mark, code.At, false, code.End);
        } else if (action == caDeleteMark) {
            inside[&mark] = TInside {};
            DeleteWholeMark(doc, mark);
        }
    }
}

void ReattachMarks(TDoc& doc, const TTextPos& start, const TTextPos& newEnd)
{
    TMarkState& state = MarkState(doc);
    if (state.Saved.empty())
        return;
    const std::vector<TSavedMarkCode> saved = std::move(state.Saved.back());
    state.Saved.pop_back();
    for (const TSavedMarkCode& code : saved) {
        TTextPos at = PositionsEqual(code.At, start) ? start : newEnd;
        if (code.End)
            at = PlaceForEndCode(doc, *code.Mark, at);
        MoveMarkCode(doc, *code.Mark, at, true, code.End);
    }
    CurrentPostActions(doc).NewCaret = doc.Caret;
    if (state.Saved.empty())
        ReorderNoteStories(doc);
}

bool MarksDetached(TDoc& doc)
{
    return !MarkState(doc).Saved.empty();
}

void MoveMarkCode(TDoc& doc, TField& mark, const TTextPos& at, bool insert, bool end)
{
    auto step = TInsDelFieldOperation::CreateFor(doc, &mark, insert ? 0 : 1);
    step->Options |= 1; // the document keeps owning the mark
    step->Parts = end ? 2 : 1;
    const TTextPos& startPos = end ? mark.Range.Start : at;
    const TTextPos& endPos = end ? at : mark.Range.End;
    step->StartPar = startPos.Par;
    step->StartOffset = startPos.Offset;
    step->EndPar = endPos.Par;
    step->EndOffset = endPos.Offset;
    step->StartCodeIndex = kAfterAllCodes;
    step->EndCodeIndex = kAfterAllCodes;
    ExecuteStep(std::move(step));
}

TField* InsertMarkCodes(
    TDoc& doc, std::unique_ptr<TField> mark, const TTextRange& range, TCodePlace start, TCodePlace end)
{
    TField* raw = mark.get();
    auto step = TInsDelFieldOperation::CreateFor(doc, raw, 0);
    step->TakeMark(std::move(mark));
    step->Parts = 3;
    step->StartPar = range.Start.Par;
    step->StartOffset = range.Start.Offset;
    step->EndPar = range.End.Par;
    step->EndOffset = range.End.Offset;
    step->StartCodeIndex = start == TCodePlace::AfterOthers ? kAfterAllCodes : 0;
    step->EndCodeIndex = end == TCodePlace::AfterOthers ? kAfterAllCodes : 0;
    ExecuteStep(std::move(step));
    return raw;
}

TField* InsertMarkOverRange(TDoc& doc, std::unique_ptr<TField> mark, const TTextRange& range)
{
    return InsertMarkCodes(doc, std::move(mark), range, TCodePlace::BeforeOthers, TCodePlace::AfterOthers);
}

void ForEachMarkCode(TDoc& doc, int32_t firstPar, int32_t lastPar,
    const std::function<void(const TTextPos& at, uint32_t handle, bool isEnd)>& visit)
{
    for (int32_t p = std::max(firstPar, 0); p <= lastPar && p < doc.ParCount(); ++p) {
        TPar& par = *doc.ParAt(p);
        // A paragraph not analysed yet is read for its marks directly: analysing every paragraph of a
        // long document only to learn which hold marks costs several times more, and the first page
        // of a document just opened (its header's page fields) waits for it.
        if ((par.Flags & pfAnalyzed) && !(par.Flags & pfHasMarkers))
            continue;
        TContentReader reader(par.Content);
        TContentItem item;
        int32_t position = 0;
        while (reader.Next(item)) {
            if (!item.IsCode || IsCharacterCode(item.Entry.Code))
                ++position;
            else if (IsMarkerCode(item.Entry.Code))
                visit(TTextPos { p, position, 0, 0 }, item.Entry.Value, item.Entry.Code == pcMarkEnd);
        }
    }
}

} // namespace vel
