/*
 * Shows a temporary selection on a timer and later restores or keeps it, through the State, Stamp
 * and saved values of one record per document. BeginSelectionPreview stores the request, and
 * SelectionPreviewStep, called repeatedly with the current time, applies it once the delay has
 * passed. EndSelectionPreview puts the saved caret, selection and scroll position back, while
 * FinishSelectionPreview drops them.
 */
#include "editing/selection/SelectionPreview.h"

#include "document/doc/Doc.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionRepaint.h"
#include "platform/Clock.h"

namespace vel {

namespace {

// After this many steps the view is brought back to the previewed text (the user may have scrolled).
constexpr uint8_t kLastShownState = 6;

void ApplySelection(TDoc& doc, const TCompoundFragment& ranges, const TTextPos& caret)
{
    EnsureFragment(doc.Selection);
    if (IsFragmentEmpty(&ranges)) {
        doc.Caret = caret;
        Deselect(doc, ssNoBarRefresh);
        doc.Caret = caret;
        return;
    }
    // SelectRange takes only the first range, so Assign then puts the full set in place, and
    // SelectionChanged runs once it is complete.
    SelectRange(doc, ranges[0], ssReplace | ssNoSelectionChanged | ssNoBarRefresh);
    doc.Selection->Assign(ranges);
    SelectionChanged(doc);
    doc.Caret = caret;
}

} // namespace

TSelectionPreview& SelectionPreviewOf(TDoc& doc)
{
    return doc.Extension<TSelectionPreview>();
}

void BeginSelectionPreview(TDoc& doc, const TCompoundFragment& ranges)
{
    TSelectionPreview& p = SelectionPreviewOf(doc);
    TCompoundFragment fragment = ranges;
    // Text hidden under a collapsed heading shows as the heading's end.
    for (int32_t i = 0; i < fragment.Count(); ++i) {
        fragment[i].Start = MoveToVisiblePar(doc, fragment[i].Start);
        fragment[i].End = MoveToVisiblePar(doc, fragment[i].End);
    }
    // Must come before the comparison below, because p.Fragment holds a normalized fragment too.
    doc.NormalizeFragment(fragment);
    if (p.State != 0 && fragment.Equals(p.Fragment))
        return;
    p.Fragment = fragment;
    // Saves only when no preview runs. A second request arriving while the first is shown would
    // otherwise save the previewed selection as the user's own.
    if (p.State == 0) {
        p.SavedCaret = doc.Caret;
        p.SavedSelection = doc.Selection ? *doc.Selection : TCompoundFragment();
        p.SavedScrollX = doc.ScrollPos[0];
        p.SavedScrollY = doc.ScrollPos[1];
    }
    p.State = 1;
    p.Stamp = GetTickMs();
}

void BeginSelectionPreview(TDoc& doc, const TTextRange& range)
{
    TCompoundFragment ranges;
    ranges.SetRange(range);
    BeginSelectionPreview(doc, ranges);
}

bool SelectionPreviewRuns(TDoc& doc)
{
    return SelectionPreviewOf(doc).State != 0;
}

bool SelectionPreviewStep(TDoc& doc, uint64_t now)
{
    TSelectionPreview& p = SelectionPreviewOf(doc);
    // With Stamp at 1000, the first step that does anything comes at 1501.
    if (p.State == 0 || now < p.Stamp + uint64_t(kPreviewStepMs))
        return false;
    p.Stamp = now;
    if (p.State == 1) {
        p.State = 2;
        if (IsFragmentEmpty(&p.Fragment))
            return false;
        ApplySelection(doc, p.Fragment, p.Fragment[0].Start);
        if (doc.Form) {
            ScrollSelectionIntoView(doc);
            RepaintView(doc);
        }
        p.Shown = true;
        return true;
    }
    // State climbs from 2 to 6 in four quiet steps; the fifth scrolls back and restarts at 2.
    if (p.State >= kLastShownState) {
        p.State = 2;
        if (doc.Form)
            ScrollSelectionIntoView(doc);
        return true;
    }
    ++p.State;
    return false;
}

void EndSelectionPreview(TDoc& doc)
{
    TSelectionPreview& p = SelectionPreviewOf(doc);
    // A new request sets State back to 1 while the old text is still selected; Shown remembers
    // that there is something to undo.
    if (p.State > 1 || p.Shown) {
        ApplySelection(doc, p.SavedSelection, p.SavedCaret);
        if (doc.Form) {
            ScrollTo(doc, p.SavedScrollX, p.SavedScrollY);
            RepaintView(doc);
        }
    }
    // The reset comes last because ApplySelection and ScrollTo read the saved values from p.
    p = TSelectionPreview();
}

void FinishSelectionPreview(TDoc& doc, bool collapse)
{
    TSelectionPreview& p = SelectionPreviewOf(doc);
    const bool shown = p.State > 1 || p.Shown;
    p = TSelectionPreview();
    if (shown && collapse && doc.Selection && doc.Selection->Count() > 0) {
        // Copied before Deselect, which may change the selection it is read from.
        const TTextPos start = (*doc.Selection)[0].Start;
        Deselect(doc, 0);
        doc.Caret = start;
    }
}

} // namespace vel
