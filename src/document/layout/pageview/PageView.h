// The page view: how the laid-out pages are arranged in the document window (rows of pages, gaps,
// centring, book layout, hidden white space between pages, the draft strip), the scroll extent,
// which pages are visible, and the page-size maxima the zoom modes need.
#pragma once

#include "document/layout/view/Zoom.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <vector>

namespace vel {

class TDoc;

// The user's options the arrangement follows.
struct TPageViewOptions {
    int32_t PageGap = 12; // pixels between pages and around them
    int32_t DraftMarginBase = 24; // the shared width the draft side margin derives from, pixels
    int32_t VerticalRulerWidth = 0; // pixels
    bool OnePagePerRow = false;
    bool FirstPageOnRight = false; // book layout in two-pages mode
    bool CentrePages = true;
    bool CentreDraft = false;
    bool ShowWhiteSpace = true; // white space between pages (page tops and bottoms, headers)
    bool KeepWrapCache = false;
    bool SpotlightCentring = true; // Spotlight keeps the current line in the middle of the window
    int PreferredCaretPosition = 0; // 0 none, 1 top, 2 centre, 3 bottom
};
TPageViewOptions& PageViewOptions();

// The layout state a document keeps beside its pages (one of its extensions).
struct TDocLayoutState {
    int32_t ViewWidth = 0;
    int32_t ViewHeight = 0;
    int32_t PagesPerRow = 1;
    bool BookLayout = false;
    std::vector<int32_t> RowTops;
    // Each row's height, beside RowTops: an arrangement after pages were added at the end resumes at
    // the last row instead of placing every page again.
    std::vector<int32_t> RowHeights;
    // What the last arrangement was made for (window, page metrics, view options) and how many slots
    // it placed; a later arrangement for the same may keep the rows before its first changed page.
    std::vector<int32_t> ArrangedFor;
    int32_t ArrangedSlots = 0;
    std::vector<TRect> SlotRects; // pixel rectangles of slots without a built page, by page index
    int32_t LastSlot = -1;
    bool DraftWidthsValid = false;
    bool DraftWidthsChanged = false;
    int32_t DraftContentWidth = 0;
    int32_t DraftTextWidth = 0;
    int32_t CompletedPageCount = 0;
    bool BuiltBeyondFirst = false;
    bool ViewWidthChanged = false;
    int32_t ScrollPageX = 0; // scroll-bar pages
    int32_t ScrollPageY = 0;
    // The anchor icon of the selected floating shapes, in view pixels, when a page shows it.
    bool AnchorIconShown = false;
    TRect AnchorIconRect {};
    // While a shape is dragged: the paragraph under the drag, -1 otherwise.
    int32_t DragAnchorPar = -1;
    // Above 0 while the document is laid out for printing or export (hidden text takes no room).
    int32_t OutputLayoutDepth = 0;
};
TDocLayoutState& DocLayout(const TDoc& doc);
// Drops the state; the next DocLayout starts from a fresh one.
void ForgetDocLayout(const TDoc& doc);

// Places the pages in the view (rows, pixel rectangles, view extent, scroll bars). Pages before
// `unchangedPages` are known to be as they were at the last arrangement: when the window and the
// view options are the same too, their rows are kept.
void ArrangePages(TDoc& doc, int32_t unchangedPages = 0);
TRect GetViewRect(const TDoc& doc);
void DropPages(TDoc& doc);
void ResetPageLayout(TDoc& doc);
void ScalePageMetrics(TDoc& doc);
void GetDraftWidths(TDoc& doc, int32_t& contentWidth, int32_t& textWidth);
void ClearDraftWidths(TDoc& doc);
// True when the document wraps its text to the window and its lines were wrapped for another width
// than the window has now (the window was resized, a ruler or scroll bar came or went).
bool WrapWidthOutdated(TDoc& doc);
int32_t DraftSideMargin(const TDoc& doc);

int32_t GetFirstVisiblePage(const TDoc& doc);
int32_t GetLastVisiblePage(const TDoc& doc);
int32_t GetMostVisiblePage(const TDoc& doc);
TRect GetPageViewRect(const TDoc& doc, int32_t index);

} // namespace vel
