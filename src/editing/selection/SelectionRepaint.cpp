#include "editing/selection/SelectionRepaint.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/Zoom.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/PaintState.h"
#include "document/paint/view/ViewPainter.h"

#include <algorithm>
#include <limits>

namespace vel {

namespace {

// Lines that show table cell or row ends are drawn with their table's borders, which only a whole
// paint gets right.
bool HoldsTableEnds(const TDoc& doc, const TCompoundFragment& ranges)
{
    if (doc.Rows.empty())
        return false;
    for (int32_t i = 0; i < ranges.Count(); ++i) {
        const TTextRange& r = ranges[i];
        const int32_t last = std::min(r.End.Par, doc.ParCount() - 1);
        for (int32_t p = std::max(r.Start.Par, 0); p <= last; ++p) {
            const TPar& par = *doc.ParAt(p);
            const char16_t end = par.GetLastChar();
            if ((end == scCellEnd || end == scRowEnd) && (p < r.End.Par || r.End.Offset >= par.CharCount))
                return true;
        }
    }
    return false;
}

// The caret's pixel place if it stood at the position (the real caret is put back).
int32_t PixelTopOf(TDoc& doc, const TTextPos& pos)
{
    const TTextPos caret = doc.Caret;
    TTextPos at = pos;
    LocatePos(doc, at);
    doc.Caret = at;
    ComputeCaretPixelPos(doc);
    const int32_t y = DocCaretState(doc).Y;
    doc.Caret = caret;
    ComputeCaretPixelPos(doc);
    return y;
}

} // namespace

void RepaintView(TDoc& doc)
{
    if (doc.Form)
        Repaint(doc);
}

void RepaintRanges(TDoc& doc, const TCompoundFragment& ranges)
{
    if (!doc.Form || IsFragmentEmpty(&ranges))
        return;
    // While a command's steps run, its one paint at the end covers everything they asked for; the
    // post-edit update paints what changed once the layout is done.
    const bool midCommand = doc.Flag(TModeFlag::RepaintsDeferred) && !doc.Flag(TModeFlag::PostEditUpdate);
    if (midCommand || IsSpotlightActive(doc) || HoldsTableEnds(doc, ranges)) {
        Repaint(doc);
        return;
    }
    PaintDoc(doc, nullptr, &ranges);
}

void RepaintRange(TDoc& doc, const TTextRange& range)
{
    TCompoundFragment ranges;
    ranges.SetRange(range);
    RepaintRanges(doc, ranges);
}

void RepaintSelectionChange(TDoc& doc, const TTextRange& old)
{
    TTextRange extent {};
    if (doc.Selection)
        GetFragmentExtent(*doc.Selection, extent);
    TTextRange a, b;
    const int n = RangeSymmetricDifference(a, b, old, extent);
    if (n == 0)
        return;
    TCompoundFragment ranges;
    ranges.SetRange(a);
    if (n == 2)
        ranges.AppendRange(b);
    RepaintRanges(doc, ranges);
}

void ScrollToSelection(TDoc& doc)
{
    if (!doc.Form || !doc.Selection)
        return;
    doc.PushFlagSet(TModeFlag::KeepSelectedShapes);
    PaginateToEnd(doc);
    const int32_t height = doc.Form->ClientHeight();
    const int32_t top = doc.ScrollPos[1];
    const int32_t bottom = top + height;
    const TCompoundFragment& sel = *doc.Selection;
    bool scrolled = false;
    for (int32_t i = 0; i < sel.Count() && !scrolled; ++i) {
        const TTextRange& r = sel[i];
        if (IsRangeEmpty(r) || !IsRangeVisible(doc, r))
            continue;
        TTextPos last = r.End;
        StepBack(doc, last);
        TTextRange lastChar { last, r.End };
        if (!IsRangeVisible(doc, lastChar)) {
            ScrollToY(doc, top + height * 9 / 10);
            scrolled = true;
        }
    }
    if (!scrolled) {
        // The nearest range below the window, else any out of view, else the highest one.
        int32_t chosen = -1;
        int32_t best = std::numeric_limits<int32_t>::max();
        for (int pass = 0; pass < 2 && chosen < 0; ++pass)
            for (int32_t i = 0; i < sel.Count(); ++i) {
                if (IsRangeVisible(doc, sel[i]))
                    continue;
                const int32_t y = PixelTopOf(doc, sel[i].Start);
                if ((pass == 0 && y < bottom) || y >= best)
                    continue;
                best = y;
                chosen = i;
            }
        if (chosen >= 0) {
            const TTextPos caret = doc.Caret;
            TTextPos at = sel[chosen].Start;
            LocatePos(doc, at);
            doc.Caret = at;
            ComputeCaretPixelPos(doc);
            doc.PushFlagSet(TModeFlag::HoldScreenUpdates);
            ScrollToCaret(doc, 1);
            doc.PopFlag();
            doc.Caret = caret;
            ComputeCaretPixelPos(doc);
        }
    }
    doc.PopFlag();
    RepaintView(doc);
}

} // namespace vel
