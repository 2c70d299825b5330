/*
 * Sets the document's selection and brings what is taken from it up to date. The selecting
 * functions come down to SetSelection, which clamps and orders the ends, moves the anchor if
 * needed, builds the ranges, adjusts them to tables, then calls SelectionChanged and repaints.
 * SelectionChanged can itself shrink the selection by cutting out collapsed text, so the common
 * formats, the anchored shapes and the painting come after that step. The base ranges in the edit
 * state carry a selection of several ranges from one call to the next.
 */
#include "editing/selection/Selection.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "document/paint/view/PaintState.h"
#include "document/pictures/Shape.h"
#include "editing/EditServices.h"
#include "editing/EditState.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/SelectionAdjust.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/selection/SelectionRepaint.h"
#include "editing/selection/SelectionShapes.h"

#include <algorithm>
#include <vector>

namespace vel {

namespace {

int32_t SelectionParLength(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return p ? p->CharCount : 0;
}

// Whether the range is one inline shape's character.
bool IsShapeChar(const TDoc& doc, const TTextRange& range)
{
    return !IsRangeEmpty(range) && IsShapeCharRange(doc, range);
}

// Must run once the selection is final, since it compares the old ranges with doc.Selection as it
// stands. One range against one range repaints the change between them; with several ranges on
// either side a single covering range is painted instead.
void RepaintAfterSetSelection(TDoc& doc, const TCompoundFragment& old)
{
    if (doc.Flag(TModeFlag::NoRepaint))
        return;
    const TCompoundFragment& now = *doc.Selection;
    if (old.Count() == 1 && now.Count() == 1) {
        const TTextRange& o = old[0];
        const TTextRange& n = now[0];
        if (!IsRangeEmpty(o) && !IsRangeEmpty(n) && IsShapeChar(doc, o) && RangeContainsPos(o.Start, n)) {
            // The shape's handles give way to the highlight: the whole new selection is painted.
            TTextRange empty {};
            RepaintSelectionChange(doc, empty);
        } else {
            RepaintSelectionChange(doc, o);
        }
        return;
    }
    if (IsFragmentEmpty(&now)) {
        RepaintRanges(doc, old);
        return;
    }
    // The extent takes range 0 as the earliest and the last range as the latest, so both fragments
    // have to be in document order. Old ranges in paragraphs 2 and 7 and a new one in paragraph 4
    // repaint from 2 to 7.
    TTextRange extent;
    extent.Start = ComparePositions(old[0].Start, now[0].Start) <= 0 ? old[0].Start : now[0].Start;
    extent.End = ComparePositions(old.Last().End, now.Last().End) >= 0 ? old.Last().End : now.Last().End;
    RepaintRange(doc, extent);
}

void ClearFindState(TDoc& doc, TEditState& state)
{
    if (!doc.Flag(TModeFlag::FindSelectsHit)) {
        state.FindInSelection = 0;
        state.FindHitMarker = 0;
    }
}

} // namespace

void SetSelection(
    TDoc& doc, int32_t startPar, int32_t startOffset, int32_t endPar, int32_t endOffset, uint32_t flags)
{
    EnsureFragment(doc.Selection);
    TEditState& state = EditState(doc);
    CancelSameWordHighlight(doc);
    if (!doc.Flag(TModeFlag::BuildingListLabelSelection))
        doc.SetFlag(TModeFlag::ListLabelSelection, false);
    TFragmentPtr old = AcquireFragment();
    if (!(flags & (ssReplace | ssNoSelectionChanged)))
        old->Assign(*doc.Selection);

    // Only offsets in existing paragraphs are clamped here, so that the anchor test below compares
    // real positions. A paragraph number outside the document is left to ClampRangeEnds, which
    // then turns the whole range into an empty one at (0, 0).
    if (startPar >= 0 && startPar < doc.ParCount())
        startOffset = std::clamp(startOffset, 0, SelectionParLength(doc, startPar));
    if (endPar >= 0 && endPar < doc.ParCount())
        endOffset = std::clamp(endOffset, 0, SelectionParLength(doc, endPar));
    TTextPos& anchor = DocCaretState(doc).Anchor;
    const TTextPos start { startPar, startOffset, 0, 0 };
    const TTextPos end { endPar, endOffset, 0, 0 };
    // The caller may pass the start after the end, and the anchor needs that direction, so this
    // comes before ClampRangeEnds swaps them. An anchor within the new range stays. Otherwise it
    // goes to the start as passed: with start (4, 7), end (2, 0) and the anchor at (5, 0), it
    // becomes (4, 7).
    const bool forward = ComparePositions(start, end) <= 0;
    if (!HasSelection(doc) || ComparePositions(anchor, forward ? start : end) < 0
        || ComparePositions(anchor, forward ? end : start) > 0)
        MakePos(startPar, startOffset, anchor);
    ClampRangeEnds(doc, startPar, startOffset, endPar, endOffset, true);

    doc.Selection->Kind = 0;
    // ssReplace wins when both flags are given. Without ssAddRange the base ranges are emptied
    // too, so a later added range doesn't bring back an earlier selection.
    if ((flags & ssReplace) || !(flags & ssAddRange)) {
        ResetFragment(*doc.Selection);
        ResetFragment(*state.BaseRanges);
    } else {
        // Starting from the base ranges each time, and not from the current selection, lets
        // repeated calls with ssAddRange replace the range being added instead of piling up its
        // earlier states. Index 0 is a placeholder that is filled in below.
        doc.Selection->Assign(*state.BaseRanges);
        doc.Selection->InsertRange(0, TTextRange {});
    }
    TTextRange& first = (*doc.Selection)[0];
    MakeRange(startPar, startOffset, endPar, endOffset, first);
    first.Start.Line = kNoLinePreference;
    AdjustSelectionToTables(doc);
    if (IsFragmentEmpty(doc.Selection.get()))
        ResetFragment(*doc.Selection);

    // Runs after the table adjustment, whose ranges it reads, and before the repaint, because it
    // may still take collapsed text out of the selection.
    if (!(flags & ssNoSelectionChanged))
        SelectionChanged(doc);
    RepaintAfterSetSelection(doc, *old);
    ClearFindState(doc, state);
    state.OverusedHitMarker = 0;
    state.WordCountPosition = kNoLinePreference;
    if (!(flags & ssNoBarRefresh)) {
        RequestBarRefresh();
        SetStateMarker(kMarkerSelectionChanged);
        doc.ForgetPanelItems();
    }
}

void SelectRange(TDoc& doc, const TTextRange& range, uint32_t flags)
{
    SetSelection(doc, range.Start.Par, range.Start.Offset, range.End.Par, range.End.Offset, flags);
}

// SetSelection clamps the end to the paragraph's length, so a length that is too large stops after
// the paragraph mark and doesn't run into the next paragraph.
void SelectInPar(TDoc& doc, int32_t par, int32_t offset, int32_t length, uint32_t flags)
{
    SetSelection(doc, par, offset, par, offset + length, flags);
}

void SelectSpan(TDoc& doc, const TWordSpan& span, uint32_t flags)
{
    SelectInPar(doc, span.Par, span.Start, span.Length, flags);
}

void SelectAll(TDoc& doc)
{
    TTextRange range;
    GetCaretStoryRange(doc, range);
    // SetSelection keeps an anchor that already lies inside the range, so the anchor has to be set
    // after this call.
    SelectRange(doc, range, 0);
    // The selection is taken from its start to its end: keys that extend it move its end.
    DocCaretState(doc).Anchor = range.Start;
    doc.Caret = range.End;
    LocatePos(doc, doc.Caret);
}

void Deselect(TDoc& doc, uint32_t flags)
{
    // The empty range at (0, 0) takes the anchor there with it. With nothing selected the call
    // changes nothing, not even the bars.
    if (HasSelection(doc))
        SelectInPar(doc, 0, 0, 0, flags);
}

void InvertSelection(TDoc& doc)
{
    EnsureFragment(doc.Selection);
    TTextRange story;
    GetCaretStoryRange(doc, story);
    ComplementRanges(doc, *doc.Selection, story);
    SelectionChanged(doc);
    RequestBarRefresh();
    RepaintView(doc);
}

void SaveSelectionAsBase(TDoc& doc)
{
    TEditState& state = EditState(doc);
    EnsureFragment(doc.Selection);
    state.BaseRanges->Assign(*doc.Selection);
    SplitRangesAtCells(doc, *state.BaseRanges);
}

void SelectRanges(TDoc& doc, std::span<const TTextRange> ranges)
{
    // A range added to the selection joins the base ranges, not the selection: each one is saved as
    // base before the next is added, or only the last would be left.
    for (size_t i = 0; i < ranges.size(); ++i) {
        SelectRange(doc, ranges[i], i == 0 ? ssReplace : ssAddRange);
        SaveSelectionAsBase(doc);
    }
}

void SelectRanges(TDoc& doc, const TCompoundFragment& ranges)
{
    // The ranges are copied out first because the fragment may be the document's own selection,
    // which the first SetSelection overwrites.
    std::vector<TTextRange> list;
    list.reserve(size_t(ranges.Count()));
    for (int32_t i = 0; i < ranges.Count(); ++i)
        list.push_back(ranges[i]);
    SelectRanges(doc, list);
}

void CaretToSelectionStart(TDoc& doc)
{
    if (!doc.Selection)
        return;
    const TTextPos start = (*doc.Selection)[0].Start;
    MakePos(start.Par, start.Offset, DocCaretState(doc).Anchor);
    SetCaretPosLineStart(doc, start, 0);
}

void SnapAnchorToSelectionEnd(TDoc& doc)
{
    if (!HasSelection(doc))
        return;
    TTextPos& anchor = DocCaretState(doc).Anchor;
    const TCompoundFragment& sel = *doc.Selection;
    // An anchor that already stands on an end of some range is kept, so all ranges are checked
    // before any is used for snapping.
    for (int32_t i = 0; i < sel.Count(); ++i) {
        const TTextRange& r = sel[i];
        if (PositionsEqual(anchor, r.Start) || PositionsEqual(anchor, r.End))
            return;
    }
    for (int32_t i = 0; i < sel.Count(); ++i) {
        const TTextRange& r = sel[i];
        if (!RangeContainsPos(anchor, r))
            continue;
        // Distance is counted in paragraphs, or in characters when the range lies in one
        // paragraph. For a range from paragraph 2 to 10 with the anchor in 7, toStart is 5 and
        // toEnd is 3, so the anchor goes to the end. A tie goes to the start.
        int64_t toStart = anchor.Par - r.Start.Par;
        int64_t toEnd = r.End.Par - anchor.Par;
        if (r.Start.Par == r.End.Par) {
            toStart = anchor.Offset - r.Start.Offset;
            toEnd = r.End.Offset - anchor.Offset;
        }
        const TTextPos& to = toEnd < toStart ? r.End : r.Start;
        MakePos(to.Par, to.Offset, anchor);
        return;
    }
    // No range holds the anchor, so it falls back to the start of the first one.
    MakePos(sel[0].Start.Par, sel[0].Start.Offset, anchor);
}

void SelectionChanged(TDoc& doc)
{
    EnsureFragment(doc.Selection);
    TEditState& state = EditState(doc);
    if (!doc.Flag(TModeFlag::KeepSelectedShapes) && !doc.SelectedShapes.empty()) {
        doc.SelectedShapes.clear();
        RepaintLater(doc, 0);
    }
    state.AnchoredShapes.clear();
    // A shape whose anchor paragraph is wholly selected is selected with the text.
    auto& selected = doc.SelectedShapes;
    selected.erase(std::remove_if(selected.begin(), selected.end(),
                       [&](THandle handle) {
                           const TShape* shape = ShapeOfHandle(handle);
                           // A shape that can't be found or has no anchor paragraph gives -1 and
                           // stays in the list.
                           const int32_t par = shape && shape->AnchorPar ? shape->AnchorPar->GetIndex() : -1;
                           return par >= 0 && IsParWhollySelected(doc, par);
                       }),
        selected.end());
    CheckPointEditShape(doc);
    CancelSameWordHighlight(doc);

    // The copy is taken before collapsed text is cut out, and then extended over the blocks that
    // follow it: one list keeps the hidden text, the other drops it.
    state.SelectionWithCollapsed->Assign(*doc.Selection);
    if (HasSelection(doc)) {
        if (UpdateCollapsedRanges(doc) > 0) {
            ExtendRangesOverCollapsed(doc, *state.SelectionWithCollapsed);
            ExcludeCollapsedText(doc, *doc.Selection);
            // When all of the selected text was hidden, both lists go back to empty together.
            if (IsFragmentEmpty(doc.Selection.get())) {
                ResetFragment(*doc.Selection);
                ResetFragment(*state.SelectionWithCollapsed);
            }
        }
        GetCommonParFormat(doc, *doc.Selection, state.SelParFormat);
        GetCommonCharFormat(doc, *doc.Selection, state.SelCharFormat);
    } else {
        const TPar* par = doc.ParAt(doc.Caret.Par);
        state.SelParFormat = par ? par->Format : DefaultParFormat();
        if (!doc.Flag(TModeFlag::KeepTypingFormat))
            GetCharFormatAt(doc, doc.Caret, state.SelCharFormat);
    }
    ClearFindState(doc, state);
    // HasSelection is asked again because cutting out the collapsed text may have emptied the
    // selection.
    if (HasSelection(doc) && HasFloatingShapes(doc))
        CollectAnchoredShapes(doc, *doc.Selection, state.AnchoredShapes);
    state.OverusedHitMarker = 0;
    state.WordCountPosition = kNoLinePreference;
}

void CaretFormatsChanged(TDoc& doc)
{
    // A format kept from the last edit (an Enter that ended a list) belongs to the old place.
    doc.SetFlag(TModeFlag::KeepTypingFormat, false);
    // The flag has to be cleared first, or SelectionChanged would leave SelCharFormat at its old
    // value. UpdateTypingFormat comes last because at a caret it starts from SelCharFormat.
    SelectionChanged(doc);
    UpdateTypingFormat(doc, doc.Caret, 0);
}

} // namespace vel
