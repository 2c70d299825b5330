/*
 * Answers questions about the selection, the caret and given ranges from the document's
 * paragraphs, tables, marks and shapes. HasSelection and HasSingleRangeSelection guard queries
 * that read the first range, and several queries fall back to the caret when nothing is selected.
 * The selection-wide tests for note ends and heading styles hand their ranges to the range
 * versions. HasFloatingShapes keeps its answer in the edit state, and IsRowEndSelected relies on
 * the paragraph format held there.
 */
#include "editing/selection/SelectionQueries.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/fields/MarkRanges.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/CharClasses.h"
#include "document/paint/caret/Caret.h"
#include "document/pictures/Shape.h"
#include "editing/EditState.h"

#include <algorithm>

namespace vel {

namespace {

// An index without a paragraph gives 0, so a range built from it is empty.
int32_t SelectionQueriesParLength(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return p ? p->CharCount : 0;
}

bool IsNoteStory(int story)
{
    return story == stFootnotes || story == stEndnotes;
}

} // namespace

bool HasSelection(const TDoc& doc)
{
    return doc.Selection && !IsFragmentEmpty(doc.Selection.get());
}

bool HasSingleRangeSelection(const TDoc& doc)
{
    // Several ranges give false here even when HasSelection is true, and SelStartOrCaret then
    // answers with the caret.
    return doc.Selection && doc.Selection->Count() == 1 && !IsRangeEmpty((*doc.Selection)[0]);
}

TTextPos SelStartOrCaret(const TDoc& doc)
{
    return HasSingleRangeSelection(doc) ? (*doc.Selection)[0].Start : doc.Caret;
}

bool SelectionContainsPos(const TDoc& doc, const TTextPos& pos)
{
    return doc.Selection && FragmentContainsPos(pos, *doc.Selection);
}

int32_t FirstSelectedPar(const TDoc& doc)
{
    return HasSelection(doc) ? (*doc.Selection)[0].Start.Par : doc.Caret.Par;
}

TFragmentPtr GetSelectionOrParFragment(const TDoc& doc)
{
    if (HasSelection(doc))
        return CloneFragment(*doc.Selection);
    TFragmentPtr fragment = AcquireFragment();
    // CharCount as the end offset takes in the paragraph's last character, its end mark, as well.
    fragment->SetRange(doc.Caret.Par, 0, doc.Caret.Par, SelectionQueriesParLength(doc, doc.Caret.Par));
    return fragment;
}

int CaretStory(const TDoc& doc)
{
    return doc.StoryOfPar(doc.Caret.Par);
}

bool IsCellBlockFragment(TDoc& doc, const TCompoundFragment& ranges)
{
    if (IsFragmentEmpty(&ranges))
        return false;
    const int32_t first = ranges[0].Start.Par;
    const int32_t last = ranges.Last().End.Par;
    // Only the outer ends are tested for the table; ranges in between are not checked against it.
    if (!doc.IsParInTable(first) || !doc.IsParInTable(last) || !doc.InSameTable(first, last))
        return false;
    for (int32_t i = 0; i < ranges.Count(); ++i) {
        const TTextRange& r = ranges[i];
        // A range that spans cells passes as it is. One inside a single cell must end exactly at
        // the cell's end: if that is offset 5 of its last paragraph, a range stopping at offset 3
        // is ordinary text and the answer is false.
        if (!doc.InSameCell(r.Start.Par, r.End.Par))
            continue;
        TTextRange cell;
        doc.GetCellRange(r.Start.Par, cell);
        if (!PositionsEqual(r.End, cell.End))
            return false;
    }
    return true;
}

bool IsRowEndSelected(TDoc& doc)
{
    const TEditState& state = EditState(doc);
    // SelParFormat is a stored value, so it must already describe the present selection when this
    // is called.
    if (state.SelParFormat.Get(ppInTable) != 1 || !HasSelection(doc))
        return false;
    // True when splitting at the rows leaves nothing of the selection.
    return IsFragmentEmpty(doc.SplitFragmentAtRows(*doc.Selection).get());
}

bool IsAtRowEnd(TDoc& doc)
{
    if (!HasSelection(doc))
        return doc.IsRowEndPar(doc.Caret.Par);
    return IsRowEndSelected(doc);
}

bool IsShapeCharRange(const TDoc& doc, const TTextRange& range)
{
    // Offsets 4 to 5 pass, 4 to 6 do not; the character itself is checked only after that.
    if (range.Start.Par != range.End.Par || range.End.Offset != range.Start.Offset + 1)
        return false;
    const TPar* par = doc.ParAt(range.Start.Par);
    return par && par->GetChar(range.Start.Offset) == scObject;
}

bool IsShapeCharSelected(const TDoc& doc)
{
    return doc.Selection && doc.Selection->Count() == 1 && IsShapeCharRange(doc, (*doc.Selection)[0]);
}

TShape* ShapeAtPos(const TDoc& doc, int32_t par, int32_t offset)
{
    const TPar* p = doc.ParAt(par);
    if (!p || offset < 0 || offset >= p->CharCount)
        return nullptr;
    // Content is addressed in bytes while offset counts characters. The check for a code entry has
    // to come before ReadCodeEntry, since ordinary text may stand at that place.
    const size_t at = p->CharByteOffset(offset);
    if (!IsCodeEntryAt(p->Content.Data(), p->Content.Size(), at))
        return nullptr;
    const TCodeEntry e = ReadCodeEntry(p->Content.Data() + at);
    return e.Code == pcShape ? ShapeOfHandle(e.Value) : nullptr;
}

bool IsParWhollySelected(const TDoc& doc, int32_t par)
{
    if (!doc.Selection)
        return false;
    const TTextPos start { par, 0, 0, 0 };
    const TTextPos end { par, SelectionQueriesParLength(doc, par), 0, 0 };
    for (int32_t i = 0; i < doc.Selection->Count(); ++i) {
        const TTextRange& r = (*doc.Selection)[i];
        // One range has to cover the paragraph alone: 0 to 4 and 4 to 10 in a paragraph of 10
        // characters give false. An empty range never counts, so a paragraph of length 0 is not
        // covered by a caret-like range in it.
        if (!IsRangeEmpty(r) && ComparePositions(r.Start, start) <= 0 && ComparePositions(r.End, end) >= 0)
            return true;
    }
    return false;
}

bool IsWholeWordRange(const TDoc& doc, const TTextRange& range)
{
    if (IsRangeEmpty(range) || IsShapeCharRange(doc, range))
        return false;
    auto atEdge = [&](const TTextPos& pos, bool end) {
        const TPar* par = doc.ParAt(pos.Par);
        // The place before the last character is an edge too, because that character ends the
        // paragraph. With a CharCount of 6, offsets 0 and 5 are edges and 1 to 4 depend on their
        // neighbours.
        if (!par || pos.Offset <= 0 || pos.Offset >= par->CharCount - 1)
            return true;
        const char16_t before = par->GetChar(pos.Offset - 1);
        const char16_t at = par->GetChar(pos.Offset);
        // A delimiter on either side is enough. In "one two", offsets 3 and 4 pass because they
        // touch the space, while offset 5 lies inside a word and fails.
        return end ? IsDelimiterChar(at) != 0 || IsDelimiterChar(before) != 0
                   : IsDelimiterChar(before) != 0 || IsDelimiterChar(at) != 0;
    };
    return atEdge(range.Start, false) && atEdge(range.End, true);
}

bool RangeCutsTableRow(TDoc& doc, const TTextRange& range)
{
    // A range that stops short of its cell's end is plain text editing and leaves the row whole.
    // One that reaches the cell's end goes on to the row test, so selecting the whole of a middle
    // cell counts as a cut.
    if (doc.InSameCell(range.Start.Par, range.End.Par) && doc.IsParInTable(range.Start.Par)) {
        TTextRange cell;
        doc.GetCellRange(range.Start.Par, cell);
        if (ComparePositions(range.End, cell.End) < 0)
            return false;
    }
    auto cuts = [&](const TTextPos& pos) {
        if (!doc.IsParInTable(pos.Par))
            return false;
        TTextRange row;
        doc.GetRowRange(pos.Par, row);
        return !PositionsEqual(pos, row.Start) && !PositionsEqual(pos, row.End);
    };
    return cuts(range.Start) || cuts(range.End);
}

bool RangeHitsNoteEnd(const TDoc& doc, const TTextRange& range)
{
    // Comparing the stories first spares the walk over all marks for ranges that have neither end
    // in a note.
    if (!IsNoteStory(doc.StoryOfPar(range.Start.Par)) && !IsNoteStory(doc.StoryOfPar(range.End.Par)))
        return false;
    for (const auto& mark : doc.Marks) {
        if (!mark || mark->Kind != uint8_t(mkNoteText))
            continue;
        // Works on a copy, so the mark keeps its range. The end lies after the note's last
        // character, and stepping back once gives the position to look for; a mark whose end
        // cannot be stepped back is passed over.
        TTextPos last = mark->Range.End;
        if (!StepBack(doc, last))
            continue;
        if (RangeContainsPos(last, range))
            return true;
    }
    return false;
}

bool SelectionHitsNoteEnd(const TDoc& doc)
{
    if (!HasSelection(doc))
        return false;
    for (int32_t i = 0; i < doc.Selection->Count(); ++i)
        if (RangeHitsNoteEnd(doc, (*doc.Selection)[i]))
            return true;
    return false;
}

void GetNoteTexts(const TDoc& doc, std::vector<TField*>& list, int story)
{
    list.clear();
    // The list holds plain pointers into doc.Marks, which keeps ownership, so they are good only
    // while those marks exist.
    for (const auto& mark : doc.Marks)
        if (mark && mark->Kind == uint8_t(mkNoteText) && doc.StoryOfPar(mark->Range.Start.Par) == story)
            list.push_back(mark.get());
    // Marks that start at the same position keep their order from doc.Marks.
    std::stable_sort(list.begin(), list.end(), [](const TField* a, const TField* b) {
        return ComparePositions(a->Range.Start, b->Range.Start) < 0;
    });
}

bool RangesHaveHeadingStyle(const TDoc& doc, const TCompoundFragment& ranges)
{
    if (!doc.Styles)
        return false;
    for (int32_t i = 0; i < ranges.Count(); ++i) {
        // Both bounds are clamped so that ParAt is asked only for existing paragraphs: in a
        // document of 10, an end at paragraph 12 becomes 9. Offsets are ignored, so a paragraph
        // counts even if the range ends at its offset 0.
        const int32_t last = std::min(ranges[i].End.Par, doc.ParCount() - 1);
        for (int32_t p = std::max(ranges[i].Start.Par, 0); p <= last; ++p)
            if (const TStyle* style = doc.ParAt(p)->GetStyle(); style && style->IsHeading())
                return true;
    }
    return false;
}

bool SelectionHasHeadingStyle(const TDoc& doc)
{
    if (HasSelection(doc))
        return RangesHaveHeadingStyle(doc, *doc.Selection);
    TCompoundFragment caret;
    // An empty range is enough here, because the heading test looks only at paragraph numbers.
    caret.SetRange(doc.Caret.Par, 0, doc.Caret.Par, 0);
    return RangesHaveHeadingStyle(doc, caret);
}

bool HasFloatingShapes(TDoc& doc)
{
    TEditState& state = EditState(doc);
    // Code that adds, removes or rewraps a shape must see that this flag is cleared, or the old
    // answer is returned.
    if (!doc.Flag(TModeFlag::FloatingShapesCached)) {
        state.FloatingShapes = std::any_of(doc.Shapes.begin(), doc.Shapes.end(), [](const auto& shape) {
            return shape && !(shape->WorkFlags & 4) && shape->Props.WrapKind != wkInline;
        });
        doc.SetFlag(TModeFlag::FloatingShapesCached, true);
    }
    return state.FloatingShapes;
}

bool IsSelectionOutOfView(TDoc& doc)
{
    // No selection object gives false, but one without ranges gives true, since the loop then
    // finds nothing visible.
    if (!doc.Selection)
        return false;
    for (int32_t i = 0; i < doc.Selection->Count(); ++i)
        if (IsRangeVisible(doc, (*doc.Selection)[i]))
            return false;
    return true;
}

} // namespace vel
