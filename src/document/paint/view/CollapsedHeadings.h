// Collapsed headings: a heading whose collapsed property is set hides the paragraphs after it up to
// the next heading of the same or a higher rank (tables inside the block go with it). The hidden
// blocks are kept as pairs of paragraph indexes that layout, painting, the caret and the selection
// consult; footnotes and endnotes whose reference lies in a hidden block are hidden too.
#pragma once

#include "document/model/CompoundFragment.h"
#include "document/model/TextPos.h"

#include <cstdint>
#include <vector>

namespace vel {

class TDoc;

// The state kept beside a document for collapsing and the find panel's hits (one of its extensions).
struct TCollapseState {
    std::vector<int32_t> CollapsedRanges; // (first hidden, last hidden) pairs, ascending, disjoint
    bool Built = false; // a first query always builds the list
    TCompoundFragment FindHits;
    bool FindHitsCurrent = false;
};
TCollapseState& DocCollapseState(const TDoc& doc);

// The outline level of a paragraph, 9 (body text) when unset.
int32_t OutlineLevelOf(const TDoc& doc, int32_t par);

bool IsCollapsibleHeading(TDoc& doc, int32_t par);
// The collapsible headings among paragraphs first..last of the main text whose collapsed state is
// `collapsed`; with `firstOnly`, at most the first of them.
std::vector<int32_t> CollapsibleHeadingsIn(
    TDoc& doc, int32_t first, int32_t last, bool collapsed, bool firstOnly = false);
// Rebuilds the list when it is stale (mode flag 163); answers the number of pairs.
int32_t UpdateCollapsedRanges(TDoc& doc);
// The pair holding the paragraph; first = -1 when none or the document has no window.
void FindCollapsedRange(TDoc& doc, int32_t par, int32_t& first, int32_t& last);
bool IsInCollapsedNote(TDoc& doc, int32_t par);
bool IsParHidden(TDoc& doc, int32_t par);
int32_t GetVisiblePar(TDoc& doc, int32_t par);
// The position unchanged when its paragraph is visible, else the end of the visible paragraph.
TTextPos MoveToVisiblePar(TDoc& doc, const TTextPos& pos);
void ToggleHeadingCollapsed(TDoc& doc, const TTextPos& heading);
// Sets a heading's collapsed property; the hidden blocks are found again at the next query.
void SetHeadingCollapsed(TDoc& doc, int32_t par, bool collapsed);
// Expands every collapsed heading hiding a paragraph of the ranges; true when any was expanded.
bool ExpandCollapsedInRanges(TDoc& doc, const TCompoundFragment& ranges);

bool ShowsFindHighlights(TDoc& doc);
void RefreshFindHighlights(TDoc& doc);

} // namespace vel
