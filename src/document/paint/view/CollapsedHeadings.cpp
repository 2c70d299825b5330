/*
 * Turns the collapsed property of headings into a list of hidden paragraph pairs and answers from
 * it which paragraphs are visible. Setting the property only marks the list stale; the next query
 * that reaches UpdateCollapsedRanges rebuilds it and tells the view service. The other queries
 * search that list, and a note paragraph is judged by the paragraph holding its reference. The
 * state sits in static maps keyed by document address and stays there until ForgetDocCollapseState
 * erases it.
 */
#include "document/paint/view/CollapsedHeadings.h"

#include "document/paint/lines/CollapseButton.h"

#include "document/doc/Doc.h"
#include "document/fields/MarkRanges.h"
#include "document/interfaces/ViewServices.h"
#include "document/paint/view/PaintState.h"
#include "services/EngineServices.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>
#include <unordered_map>

namespace vel {

namespace {

std::unordered_map<const TDoc*, TCollapseState>& States()
{
    static std::unordered_map<const TDoc*, TCollapseState> states;
    return states;
}

bool InTable(const TDoc& doc, int32_t par)
{
    return doc.ParAt(par)->Format.Get(ppInTable) > 0;
}

int32_t MainCount(const TDoc& doc)
{
    return doc.StoryCounts[stMain];
}

// The paragraph of the note reference of a note paragraph, -1 when there is none.
int32_t NoteReferencePar(const TDoc& doc, int32_t par)
{
    const int story = doc.StoryOfPar(par);
    if (story != stFootnotes && story != stEndnotes)
        return -1;
    TField* text = NoteTextMarkAt(doc, par);
    if (!text || !text->Partner)
        return -1;
    return text->Partner->Range.Start.Par;
}

} // namespace

void SetHeadingCollapsed(TDoc& doc, int32_t par, bool collapsed)
{
    doc.ParAt(par)->Format.Set(ppCollapsed, collapsed ? 1 : 0);
    doc.SetFlag(TModeFlag::CollapsedRangesStale, true);
}

TCollapseState& DocCollapseState(const TDoc& doc)
{
    TCollapseState& s = States()[&doc];
    // An address can be reused by a later document, so a differing serial number discards the old
    // ranges and find hits; Built is then false and the next query rebuilds.
    if (s.Serial != doc.SerialNumber()) {
        s = TCollapseState {};
        s.Serial = doc.SerialNumber();
    }
    return s;
}

// The heading under the mouse, per document window.
std::unordered_map<const TDoc*, int32_t>& HoveredHeadings()
{
    static std::unordered_map<const TDoc*, int32_t> hovered;
    return hovered;
}

int32_t HoveredHeading(const TDoc& doc)
{
    const auto it = HoveredHeadings().find(&doc);
    return it == HoveredHeadings().end() ? -1 : it->second;
}

void SetHoveredHeading(const TDoc& doc, int32_t par)
{
    if (par < 0)
        HoveredHeadings().erase(&doc);
    else
        HoveredHeadings()[&doc] = par;
}

void ForgetDocCollapseState(const TDoc& doc)
{
    States().erase(&doc);
    HoveredHeadings().erase(&doc);
}

int32_t OutlineLevelOf(const TDoc& doc, int32_t par)
{
    int32_t level = doc.ParAt(par)->Format.Get(ppOutlineLevel);
    return level >= 0 && level <= 8 ? level : 9;
}

bool IsCollapsibleHeading(TDoc& doc, int32_t par)
{
    // The last main paragraph is excluded because the test below reads par + 1.
    if (GetConfigMan().Edit().colH == 2 || par < 0 || par >= MainCount(doc) - 1)
        return false;
    if (InTable(doc, par))
        return false;
    const int32_t level = OutlineLevelOf(doc, par);
    // A heading needs something to hide: level 1 before body text (9) qualifies, level 2 before
    // another level 2 does not. A table right after it counts whatever the levels inside, as
    // UpdateCollapsedRanges hides tables whole.
    return level < OutlineLevelOf(doc, par + 1) || (level < 9 && InTable(doc, par + 1));
}

std::vector<int32_t> CollapsibleHeadingsIn(
    TDoc& doc, int32_t first, int32_t last, bool collapsed, bool firstOnly)
{
    std::vector<int32_t> headings;
    last = std::min(last, MainCount(doc) - 1);
    for (int32_t p = std::max(first, 0); p <= last; ++p) {
        if ((doc.ParAt(p)->Format.Get(ppCollapsed) > 0) != collapsed || !IsCollapsibleHeading(doc, p))
            continue;
        headings.push_back(p);
        if (firstOnly)
            break;
    }
    return headings;
}

int32_t UpdateCollapsedRanges(TDoc& doc)
{
    TCollapseState& s = DocCollapseState(doc);
    if (s.Built && !doc.Flag(TModeFlag::CollapsedRangesStale))
        return int32_t(s.CollapsedRanges.size() / 2);
    // Flag and Built are settled before the services are called below, so a query made from inside
    // those calls gets the finished list instead of starting another rebuild.
    doc.SetFlag(TModeFlag::CollapsedRangesStale, false);
    s.Built = true;
    s.CollapsedRanges.clear();
    const int32_t n = MainCount(doc);
    int32_t i = 0;
    while (i < n) {
        const TPar* heading = doc.ParAt(i);
        const int32_t level = OutlineLevelOf(doc, i);
        if (heading->Format.Get(ppCollapsed) <= 0 || level > 8 || InTable(doc, i)) {
            ++i;
            continue;
        }
        // a is the last paragraph known to belong to the block, j the next one to test. With a
        // collapsed level 1 heading at 4, body text at 5 and 6 and another level 1 at 7, the scan
        // stops at j = 7 and stores the pair (5, 6).
        int32_t a = i;
        int32_t j = a + 1;
        while (j < n) {
            if (InTable(doc, j))
                a = std::max(j, doc.LastParOfTable(j));
            else if (OutlineLevelOf(doc, j) <= level)
                break;
            else
                a = j;
            j = a + 1;
        }
        if (j - i > 1) {
            s.CollapsedRanges.push_back(i + 1);
            s.CollapsedRanges.push_back(std::min(a, n - 1));
        }
        // Resuming after the block skips collapsed headings inside it, which keeps the pairs
        // disjoint and ascending; an inner heading gets its own pair once the outer one is
        // expanded.
        i = j;
    }
    EngineService<IViewService>().HiddenBlocksChanged(doc);
    RefreshFindHighlights(doc);
    return int32_t(s.CollapsedRanges.size() / 2);
}

void FindCollapsedRange(TDoc& doc, int32_t par, int32_t& first, int32_t& last)
{
    first = -1;
    last = -1;
    if (!doc.Form || UpdateCollapsedRanges(doc) == 0)
        return;
    const auto& r = DocCollapseState(doc).CollapsedRanges;
    for (size_t k = 0; k + 1 < r.size(); k += 2) {
        // Pairs ascend, so the search can end early: with (5, 6) and (10, 12), paragraph 8 passes
        // the first pair and stops here at the second.
        if (par < r[k])
            return;
        if (par <= r[k + 1]) {
            first = r[k];
            last = r[k + 1];
            return;
        }
    }
}

bool IsInCollapsedNote(TDoc& doc, int32_t par)
{
    if (!doc.Form || UpdateCollapsedRanges(doc) == 0)
        return false;
    const int32_t ref = NoteReferencePar(doc, par);
    if (ref < 0)
        return false;
    int32_t first, last;
    FindCollapsedRange(doc, ref, first, last);
    return first >= 0;
}

bool IsParHidden(TDoc& doc, int32_t par)
{
    if (doc.IsInMergedCell(par))
        return true;
    int32_t first, last;
    FindCollapsedRange(doc, par, first, last);
    return first >= 0 || IsInCollapsedNote(doc, par);
}

int32_t GetVisiblePar(TDoc& doc, int32_t par)
{
    int32_t first, last;
    FindCollapsedRange(doc, par, first, last);
    if (first >= 0)
        return first - 1;
    // A hidden note has no collapsed heading right before it to fall back on, so the walk goes
    // back one paragraph at a time until it leaves the hidden notes.
    while (par > 0 && IsInCollapsedNote(doc, par))
        --par;
    return par;
}

TTextPos MoveToVisiblePar(TDoc& doc, const TTextPos& pos)
{
    TTextPos out = pos;
    const int32_t visible = GetVisiblePar(doc, pos.Par);
    if (visible != pos.Par) {
        out.Par = visible;
        out.Offset = doc.ParAt(visible)->CharCount;
    }
    return out;
}

void ToggleHeadingCollapsed(TDoc& doc, const TTextPos& heading)
{
    TPar* par = doc.ParAt(heading.Par);
    if (!par)
        return;
    SetHeadingCollapsed(doc, heading.Par, par->Format.Get(ppCollapsed) <= 0);
    EngineService<IViewService>().RelayoutAfterToggle(doc, heading.Page);
}

bool ExpandCollapsedInRanges(TDoc& doc, const TCompoundFragment& ranges)
{
    if (UpdateCollapsedRanges(doc) == 0 || ranges.Count() == 0)
        return false;
    bool changed = false;
    for (int32_t k = ranges.Count() - 1; k >= 0; --k) {
        const TTextRange& range = ranges[k];
        for (int32_t p = range.End.Par; p >= range.Start.Par && p >= 0; --p) {
            // Repeat until p is visible: a block may lie inside an enclosing one.
            for (int guard = 0; guard < 64; ++guard) {
                int32_t first, last, headingPar = -1;
                FindCollapsedRange(doc, p, first, last);
                if (first >= 0)
                    headingPar = first - 1;
                else if (IsInCollapsedNote(doc, p)) {
                    FindCollapsedRange(doc, NoteReferencePar(doc, p), first, last);
                    headingPar = first - 1;
                }
                if (headingPar < 0)
                    break;
                // This marks the list stale, so the next pass of the guard loop searches a rebuilt
                // one. If heading 2 hides 3 to 9 and collapsed heading 5 inside it hides 6 and 7,
                // paragraph 6 first expands 2, then 5, and is then visible.
                SetHeadingCollapsed(doc, headingPar, false);
                changed = true;
            }
        }
    }
    if (changed) {
        EngineService<IViewService>().RelayoutAfterToggle(doc, 0);
    }
    return changed;
}

bool ShowsFindHighlights(TDoc& doc)
{
    const TCollapseState& s = DocCollapseState(doc);
    if (doc.PrintPreview || !s.FindHitsCurrent || IsFragmentEmpty(&s.FindHits))
        return false;
    return EngineService<IViewService>().FindPanelShowsHits(doc);
}

void RefreshFindHighlights(TDoc& doc)
{
    // Must be asked before the flag is cleared: ShowsFindHighlights answers false without it, and
    // no repaint would be requested to remove the outdated highlights.
    if (ShowsFindHighlights(doc))
        RepaintLater(doc, 100);
    DocCollapseState(doc).FindHitsCurrent = false;
}

} // namespace vel
