/*
 * Places the document's pages in the window and keeps the measurements that scrolling asks for.
 * ArrangePages lays the pages out in rows of equally wide slots, gives each page it places a pixel
 * rectangle and stores row tops, the view's extent and a placeholder rectangle in the document's
 * TDocLayoutState. The visible-page functions only read that state, so they answer for the latest
 * arrangement. Two cached inputs feed it: the largest page sizes from ScalePageMetrics and, in
 * draft views, the widths from GetDraftWidths. ResetPageLayout renews the first, invalidates the
 * second and drops the pages.
 */
#include "document/layout/pageview/PageView.h"

#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/flow/ShapePlacement.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/layout/view/ViewUnits.h"
#include "document/pages/Section.h"
#include "document/pictures/Shape.h"
#include "document/tables/TableRow.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace vel {

namespace {

bool IsComplete(const TDoc& doc)
{
    return doc.Flag(TModeFlag::PaginationComplete);
}

// Sections that start a new page layout: the first and every one after a non-continuous break (the
// kind of the break that closes the section before).
template <class F> void ForPageStartingSections(const TDoc& doc, F&& f)
{
    for (size_t i = 0; i < doc.Sections.size(); ++i) {
        const TSection& s = *doc.Sections[i];
        if (i == 0 || doc.Sections[i - 1]->SectionFormat.BreakKind != sbContinuous)
            f(s);
    }
}

// The height a page shows in the view (twips), cutting it to its content when white space is hidden.
int32_t SlotHeightTwips(TDoc& doc, TPage& page, bool lastOfComplete)
{
    const TPageViewOptions& o = PageViewOptions();
    if (doc.ViewMode == TViewMode::PrintLayout) {
        // Print preview shows full pages even when white space is hidden.
        if (o.ShowWhiteSpace || doc.PrintPreview)
            return page.Height();
        // Header and footer content goes first, so that the page is judged empty or not by its
        // remaining content alone.
        if (page.HeaderArea)
            RemoveAndRelease(page.HeaderArea);
        if (page.FooterArea)
            RemoveAndRelease(page.FooterArea);
        page.Shapes.erase(
            std::remove_if(page.Shapes.begin(), page.Shapes.end(),
                [](const TPlacedShape& s) { return s.Shape && s.Shape->PlacedStory == stHeadersFooters; }),
            page.Shapes.end());
        // A negative height marks a page with nothing to show. ArrangePages takes it over as
        // pixels without scaling, and it adds nothing to its row's height.
        if (page.Children.empty() || page.IsEmptyTree())
            return -2;
        const TBox& first = *page.Children.front();
        const TBox& last = *page.Children.back();
        const int32_t cut = std::max(0, first.Rect.top + first.Inset.top - 100);
        int32_t bottom = std::min(page.Height(), last.Rect.bottom - last.Inset.bottom + 100);
        // The end of a finished document shows its last page down to the paper's lower edge.
        if (lastOfComplete)
            bottom = page.Height();
        const int32_t shift = cut - page.ViewOffset;
        if (shift != 0) {
            for (TBox* child : page.Children) {
                child->Rect.top -= shift;
                child->Rect.bottom -= shift;
            }
            for (TPlacedShape& s : page.Shapes)
                if (s.Shape) {
                    s.Shape->Rect.top -= shift;
                    s.Shape->Rect.bottom -= shift;
                }
            page.ViewOffset = cut;
        }
        RefreshShapeRects(page);
        return bottom - cut;
    }
    // Draft views have no paper: the height runs from the top of the first box's content to the
    // bottom of the last one's, or further down when a shape reaches below it.
    if (page.Children.empty())
        return 0;
    const TBox& first = *page.Children.front();
    const TBox& last = *page.Children.back();
    int32_t bottom = last.Rect.bottom - last.Inset.bottom;
    for (const TPlacedShape& s : page.Shapes)
        if (s.Shape)
            bottom = std::max(bottom, s.Shape->Rect.bottom);
    return bottom - (first.Rect.top + first.Inset.top);
}

} // namespace

TPageViewOptions& PageViewOptions()
{
    // One set of options serves all documents; a change made through the reference shows up at the
    // next arrangement.
    static TPageViewOptions options;
    return options;
}

TDocLayoutState& DocLayout(const TDoc& doc)
{
    // The state can be changed even through a const document, which lets read-only queries share
    // what ArrangePages stores.
    return doc.Extension<TDocLayoutState>();
}

void ForgetDocLayout(const TDoc& doc)
{
    doc.DropExtension<TDocLayoutState>();
}

TRect GetViewRect(const TDoc& doc)
{
    // Without a window the rectangle has no size and lies at the scroll position.
    const int32_t w = doc.Form ? doc.Form->ClientWidth() : 0, h = doc.Form ? doc.Form->ClientHeight() : 0;
    return TRect::FromBox(doc.ScrollPos[0], doc.ScrollPos[1], w, h);
}

void DropPages(TDoc& doc)
{
    TruncatePages(doc, 0);
    // The flag has to fall together with the pages, or ArrangePages would take the missing pages
    // for a finished document.
    doc.SetFlag(TModeFlag::PaginationComplete, false);
}

void ResetPageLayout(TDoc& doc)
{
    ScalePageMetrics(doc);
    DropPages(doc);
    ClearDraftWidths(doc);
}

void ScalePageMetrics(TDoc& doc)
{
    // The choice of sections to measure is only as good as their ranges, so stale ranges are
    // renewed first.
    if (doc.Flag(TModeFlag::SectionRangesStale))
        UpdateSectionRanges(doc);
    auto& m = doc.MaxPageMetrics;
    // The values below only grow, so they start from zero; otherwise a large section that was
    // removed would still count. Zero in slot 5 also tells ArrangePages that nothing was measured
    // yet.
    m.fill(0);
    ForPageStartingSections(doc, [&](const TSection& s) {
        const TPageParams& p = s.PageSetup;
        // Each slot takes its own maximum, so width and height may come from different sections:
        // 12240 x 15840 together with 15840 x 12240 gives 15840 for both. Slots 3 and 4 hold
        // pixels at 96 per inch, slots 5 and 6 pixels in the document's own scale.
        m[0] = std::max(m[0], p.PageWidth);
        m[1] = std::max(m[1], p.PageWidth - p.LeftMargin - p.RightMargin);
        m[2] = std::max(m[2], p.PageHeight);
        m[3] = std::max(m[3], vel::TwipsToPixels(p.PageWidth, 96));
        m[4] = std::max(m[4], vel::TwipsToPixels(p.PageHeight, 96));
        m[5] = std::max(m[5], TwipsToPixelsX(doc, p.PageWidth));
        m[6] = std::max(m[6], TwipsToPixels(doc, p.PageHeight));
        m[7] = std::max(m[7], p.TextWidth);
    });
}

void ClearDraftWidths(TDoc& doc)
{
    // Only the flag is lowered. The old widths stay, because GetDraftWidths compares the new ones
    // with them to notice a change.
    DocLayout(doc).DraftWidthsValid = false;
}

int32_t DraftSideMargin(const TDoc& doc)
{
    // The 360 twips taken off are the inner part of the margin, which grows with the scale while
    // the base does not. With a base of 40 and 96 pixels per inch this is 20 + 24 - 24 = 20
    // pixels.
    const int32_t base = PageViewOptions().DraftMarginBase / 2 + 24;
    return std::max(0, base - TwipsToPixelsX(doc, 360));
}

namespace {

// The text width of a document wrapped to its window, in twips, for the window's width now.
int32_t WindowTextWidth(const TDoc& doc)
{
    // The 720 twips are the 360 of both sides, which ArrangePages adds again for the view's width.
    // A window of 1000 pixels with margins of 20 leaves 960, or 14400 twips at 96 pixels per inch,
    // and so 13680 of text. The window must exist; callers check that.
    return PixelsToTwips(doc, doc.Form->ClientWidth() - 2 * DraftSideMargin(doc)) - 720;
}

} // namespace

bool WrapWidthOutdated(TDoc& doc)
{
    if (doc.ViewMode != TViewMode::DraftWrap || !doc.Form)
        return false;
    const TDocLayoutState& st = DocLayout(doc);
    // Widths that are not valid are never outdated, since the next GetDraftWidths computes them
    // anyway.
    return st.DraftWidthsValid && st.DraftTextWidth != WindowTextWidth(doc);
}

void GetDraftWidths(TDoc& doc, int32_t& contentWidth, int32_t& textWidth)
{
    TDocLayoutState& st = DocLayout(doc);
    if (!st.DraftWidthsValid) {
        int32_t text = 0;
        // Text wraps to the window only in the wrapping draft view with a window; otherwise the
        // widest text column among the page-starting sections counts.
        if (doc.ViewMode == TViewMode::DraftWrap && doc.Form)
            text = WindowTextWidth(doc);
        else
            ForPageStartingSections(
                doc, [&](const TSection& s) { text = std::max(text, s.PageSetup.TextWidth); });
        int32_t content = text;
        for (const auto& row : doc.Rows) {
            const TRowFormat& f = row->Format;
            const int32_t n = UsableCellCount(f);
            if (n == 0)
                continue;
            // The right edge of the last usable cell, with an unset edge taken as 0. A row
            // starting left of the text needs that part too: right 10000 and left -200 need 10200
            // twips.
            const int32_t right = f.Cells[n - 1].Right == kUnset32 ? 0 : f.Cells[n - 1].Right;
            content = std::max(content, right - std::min(0, f.Left));
        }
        for (const auto& shape : doc.Shapes)
            if (shape && !shape->IsHorizontalRule())
                content = std::max(content, shape->Rect.Width());
        // The flag is only raised here, never lowered, so a change is not lost when the widths are
        // computed again before someone reads it.
        if (content != st.DraftContentWidth || text != st.DraftTextWidth)
            st.DraftWidthsChanged = true;
        st.DraftContentWidth = content;
        st.DraftTextWidth = text;
        st.DraftWidthsValid = true;
    }
    contentWidth = st.DraftContentWidth;
    textWidth = st.DraftTextWidth;
}

// `unchangedPages` counts the leading pages that are as they were at the last arrangement; 0
// places every row anew. Without a window nothing happens.
void ArrangePages(TDoc& doc, int32_t unchangedPages)
{
    if (!doc.Form)
        return;
    TDocLayoutState& st = DocLayout(doc);
    const TPageViewOptions& o = PageViewOptions();
    const int32_t clientW = doc.Form->ClientWidth(), clientH = doc.Form->ClientHeight();
    if (doc.MaxPageMetrics[5] == 0)
        ScalePageMetrics(doc);
    const int32_t maxW = doc.MaxPageMetrics[5], maxH = doc.MaxPageMetrics[6];
    const int32_t gap = o.PageGap;
    const bool print = doc.ViewMode == TViewMode::PrintLayout;
    const bool complete = IsComplete(doc);
    const int32_t pages = PageCount(doc);

    int32_t perRow = 1;
    if (print && !(o.OnePagePerRow && doc.ZoomMode != zmTwoPages)) {
        if (doc.ZoomMode == zmTwoPages)
            perRow = 2;
        else if (doc.ZoomMode == zmPercent)
            perRow = std::max(1, std::min(std::max(pages, 1), (clientW - gap) / std::max(1, maxW + gap)));
    }
    st.PagesPerRow = perRow;
    st.BookLayout = print && doc.ZoomMode == zmTwoPages && o.FirstPageOnRight;
    // In book layout an empty slot comes first, so that page 0 lands on the right; slot numbers
    // are then one ahead of page indexes.
    const int32_t lead = st.BookLayout ? 1 : 0;
    const int32_t slots = pages + lead;

    int32_t viewW;
    if (print)
        viewW = gap + (maxW + gap) * perRow;
    else {
        int32_t content = 0, text = 0;
        GetDraftWidths(doc, content, text);
        viewW = TwipsToPixelsX(doc, content + 720) + 2 * DraftSideMargin(doc);
    }
    viewW = std::max(viewW, clientW);
    st.ViewWidthChanged = viewW != st.ViewWidth;
    st.ViewWidth = viewW;

    // Room above the first line lets it scroll to the preferred caret position. spaceBelow is the
    // counterpart for the last line: where one takes a tenth of the window, the other takes nine
    // tenths.
    auto spaceAbove = [&]() {
        if (IsSpotlightCentring(doc))
            return clientH / 2;
        switch (o.PreferredCaretPosition) {
        case 1:
            return print ? 0 : clientH / 10;
        case 2:
            return clientH / 2;
        case 3:
            return clientH * 9 / 10;
        default:
            return 0;
        }
    };
    const bool hidden = print && !o.ShowWhiteSpace && !doc.PrintPreview;
    const int32_t prevViewH = st.ViewHeight;
    // The values that decide where a row lies. A new setting that moves rows or pages must be
    // added here, or rows kept from before will stand in the wrong place.
    const std::vector<int32_t> arrangedFor { clientW, clientH, maxW, maxH, gap, perRow, lead, viewW,
        int32_t(doc.ViewMode), int32_t(doc.ZoomMode), doc.AppliedZoom, hidden ? 1 : 0, spaceAbove(),
        o.CentrePages ? 1 : 0, o.CentreDraft ? 1 : 0, o.VerticalRulerWidth,
        doc.ParCount() > 0 && doc.IsParInTable(0) ? 1 : 0 };
    // The rows before the first changed page stay when nothing else changed; the last kept row is
    // placed again, as a page after it may join it (and the old last page may have had its own
    // height as the end of the document).
    int32_t resumeRow = 0;
    if (unchangedPages > 0 && arrangedFor == st.ArrangedFor && st.RowHeights.size() == st.RowTops.size()) {
        // With two pages per row, no lead slot, 5 unchanged pages and 8 arranged slots this gives
        // 4, so resumeRow is 2: rows 0 and 1 stay, and placing resumes at slot 4.
        const int32_t keptSlots = std::min(unchangedPages + lead, st.ArrangedSlots) - 1;
        resumeRow = std::clamp(keptSlots / perRow, 0, int32_t(st.RowTops.size()));
    }
    st.ArrangedFor = arrangedFor;
    const int32_t firstSlot = resumeRow * perRow;

    int32_t rowTop = spaceAbove();
    int32_t rowHeight = 0;
    if (resumeRow > 0) {
        // The last kept row's top and height are what startRow continues from.
        rowTop = st.RowTops[size_t(resumeRow - 1)];
        rowHeight = st.RowHeights[size_t(resumeRow - 1)];
        st.RowTops.resize(size_t(resumeRow));
        st.RowHeights.resize(size_t(resumeRow));
        st.SlotRects.resize(size_t(std::max(slots, 1)));
        // Placeholder rectangles are indexed by page, not by slot, hence the lead taken off; those
        // from the resumed page on are cleared.
        std::fill(st.SlotRects.begin()
                + std::min<ptrdiff_t>(std::max(0, firstSlot - lead), ptrdiff_t(st.SlotRects.size())),
            st.SlotRects.end(), TRect {});
        if (st.LastSlot >= firstSlot - lead)
            st.LastSlot = -1;
    } else {
        st.RowTops.clear();
        st.RowHeights.clear();
        st.SlotRects.assign(size_t(std::max(slots, 1)), TRect {});
        st.LastSlot = -1;
    }
    int32_t x = 0;
    bool stop = false;
    auto startRow = [&](bool first) {
        // rowHeight still belongs to the row before, so it must be used here before it is set to
        // zero. Only print rows have a gap between them; draft pages follow each other directly.
        if (!first)
            rowTop += rowHeight + (print ? gap : 0);
        else if (print)
            rowTop += gap + (hidden ? 2 + 3 : 0);
        else {
            rowTop += gap;
            if (doc.ParCount() > 0 && doc.IsParInTable(0))
                rowTop += gap;
        }
        rowHeight = 0;
        const int32_t rowWidth = print ? perRow * (maxW + gap) - gap : viewW - 2 * DraftSideMargin(doc);
        if (print)
            x = o.CentrePages ? std::max(gap, (viewW - rowWidth) / 2) : gap;
        else
            x = (doc.ViewMode == TViewMode::DraftWrap || o.CentreDraft) ? std::max(0, (viewW - rowWidth) / 2)
                                                                        : DraftSideMargin(doc);
        st.RowTops.push_back(rowTop);
        st.RowHeights.push_back(0);
    };

    // Without pages and without a lead slot one placeholder is still placed, so that
    // GetPageViewRect has a rectangle to return.
    const int32_t total = slots == 0 ? 1 : slots;
    int32_t slot = firstSlot;
    for (; slot < total && !stop; ++slot) {
        if (slot % perRow == 0) {
            startRow(slot == 0);
            // While pagination is still running, placing ends at the first row that starts below
            // the old extent. The loop tests `stop` only after the body, so that row's first slot
            // is still placed, and ArrangedSlots records how far it got, which limits the next
            // resume.
            if (!complete && slot > 0 && prevViewH > 0 && rowTop > prevViewH)
                stop = true;
        }
        const int32_t index = slot - lead;
        TPage* page = index >= 0 ? PageAt(doc, index) : nullptr;
        int32_t hTw;
        if (page)
            hTw = SlotHeightTwips(doc, *page, complete && index == pages - 1);
        else
            hTw = doc.Sections.empty() ? 15840 : doc.Sections.front()->PageSetup.PageHeight;
        int32_t hPx = hTw > 0 ? TwipsToPixels(doc, hTw) : hTw;
        if (!print && hPx > 0)
            --hPx;
        if (page) {
            UpdatePixelGeometry(*page);
            const int32_t w = TwipsToPixelsX(doc, page->Width());
            int32_t px = x;
            // In a single column, a page narrower than the widest one is centred by its own width.
            // A window of 1000 with a ruler of 20 and a page of 816 gives (980 - 816) / 2 = 82.
            if (perRow == 1 && print && w < maxW && w < clientW - o.VerticalRulerWidth)
                px = (clientW - o.VerticalRulerWidth - w) / 2;
            page->PixelRect = TRect::FromBox(px, rowTop, w, hPx);
        } else if (index >= 0) {
            st.SlotRects[size_t(index)] = TRect::FromBox(x, rowTop, maxW, hPx);
            st.LastSlot = index;
        }
        rowHeight = std::max(rowHeight, hPx);
        st.RowHeights.back() = rowHeight;
        // The step is the widest page, not this one, so the columns line up from row to row.
        x += maxW + gap;
    }
    st.ArrangedSlots = slot;
    if (pages == 0)
        rowHeight = std::max(rowHeight,
            TwipsToPixels(doc, doc.Sections.empty() ? 15840 : doc.Sections.front()->PageSetup.PageHeight));

    auto spaceBelow = [&]() {
        if (IsSpotlightCentring(doc))
            return clientH / 2;
        switch (o.PreferredCaretPosition) {
        case 1:
            return clientH * 9 / 10;
        case 2:
            return clientH / 2;
        case 3:
            return print ? 0 : clientH / 10;
        default:
            return 0;
        }
    };
    const int32_t lastTop = st.RowTops.empty() ? 0 : st.RowTops.back();
    int32_t viewH = lastTop + rowHeight + gap + (hidden ? 5 : 0) + spaceBelow();
    viewH = std::max(viewH, clientH);
    // The extent does not shrink while pages are still missing, or the scroll position would be
    // pulled up below for text that is yet to be laid out.
    if (!complete)
        viewH = std::max(viewH, prevViewH);
    st.ViewHeight = viewH;

    // The scroll position stays inside the new extent; the window scrolls with it unless scrolling is
    // suppressed, holding its screen updates while it does.
    const int32_t limitedX = std::clamp(doc.ScrollPos[0], 0, std::max(0, viewW - clientW));
    const int32_t limitedY = std::clamp(doc.ScrollPos[1], 0, std::max(0, viewH - clientH));
    if ((limitedX != doc.ScrollPos[0] || limitedY != doc.ScrollPos[1]) && !doc.Flag(TModeFlag::NoScrolling)) {
        doc.ScrollPos[0] = limitedX;
        doc.ScrollPos[1] = limitedY;
        doc.PushFlagSet(TModeFlag::HoldScreenUpdates);
        doc.Form->SetScrollPosition(limitedX, limitedY);
        doc.PopFlag();
    }
    st.ScrollPageX = clientW * 9 / 10;
    // Where whole pages are shown, a scroll step is one row of pages; otherwise it is nine tenths
    // of the window, so that some of the old view stays visible.
    st.ScrollPageY = (print && (doc.ZoomMode == zmWholePage || doc.ZoomMode == zmTwoPages))
        ? maxH + gap
        : clientH * 9 / 10;
    doc.Form->SetScrollBars(viewW, viewH, st.ScrollPageX, st.ScrollPageY);
    doc.Form->UpdateCaret();
    if (st.ViewWidthChanged)
        doc.Form->ViewWidthChanged();
}

namespace {

// The row whose top is at most y and whose next row's top is at least y; -1 when none.
int32_t RowAt(const TDocLayoutState& st, int32_t y)
{
    const auto& tops = st.RowTops;
    // A position above the first row counts as row 0, so -1 comes back only when there are no
    // rows. With tops 10, 900 and 1790, y = 950 finds 1790 as the first greater top and gives row
    // 1.
    if (tops.empty() || tops.front() > y)
        return tops.empty() ? -1 : 0;
    const auto it = std::upper_bound(tops.begin(), tops.end(), y);
    return int32_t(it - tops.begin()) - 1;
}

} // namespace

int32_t GetFirstVisiblePage(const TDoc& doc)
{
    const TDocLayoutState& st = DocLayout(doc);
    const int32_t row = RowAt(st, doc.ScrollPos[1]);
    if (row < 0)
        return 0;
    // Turns the row's first slot into a page index. In book layout with two per row, row 1 gives 2
    // - 1 = 1, and row 0 is held at 0.
    return std::max(0, row * st.PagesPerRow - (st.BookLayout ? 1 : 0));
}

int32_t GetLastVisiblePage(const TDoc& doc)
{
    const TDocLayoutState& st = DocLayout(doc);
    int32_t row = RowAt(st, doc.ScrollPos[1]);
    if (row < 0)
        return 0;
    const int32_t bottom = doc.ScrollPos[1] + (doc.Form ? doc.Form->ClientHeight() : 0);
    while (size_t(row + 1) < st.RowTops.size() && st.RowTops[size_t(row + 1)] < bottom)
        ++row;
    // The index belongs to the row's last slot, filled or not: with 5 pages, two per row and row 2
    // visible, it is 5 although the last page is 4.
    return std::max(0, (row + 1) * st.PagesPerRow - 1 - (st.BookLayout ? 1 : 0));
}

int32_t GetMostVisiblePage(const TDoc& doc)
{
    const TRect view = GetViewRect(doc);
    const int32_t first = GetFirstVisiblePage(doc), last = GetLastVisiblePage(doc);
    int32_t best = first, bestScore = 0x7FFFFFFF;
    for (int32_t i = first; i <= last; ++i) {
        const TRect r = GetPageViewRect(doc, i);
        // The score adds the distances of the page's top and bottom from the view's. For a view of
        // 1000..1800, a page at 200..1100 scores 1500 and one at 1120..2020 scores 340, so the
        // second wins. On a tie the earlier page stays.
        const int32_t score = std::abs(r.top - view.top) + std::abs(r.bottom - view.bottom);
        if (score < bestScore) {
            bestScore = score;
            best = i;
            if (r.top >= view.top && r.bottom <= view.bottom)
                break;
        }
    }
    return best;
}

TRect GetPageViewRect(const TDoc& doc, int32_t index)
{
    if (const TPage* page = PageAt(doc, index))
        return page->PixelRect;
    const TDocLayoutState& st = DocLayout(doc);
    if (st.LastSlot < 0)
        return TRect {};
    // An index without a page gets the nearest placeholder; with no placeholder recorded the
    // rectangle above is empty.
    index = std::clamp(index, 0, st.LastSlot);
    return st.SlotRects[size_t(index)];
}

} // namespace vel
