/*
 * Computes positions and sizes for items, bars and document tabs from plain numbers; no state is
 * kept between calls. LayoutBar fills rows from left to right and reports where the overflow
 * begins. ArrangeBand first decides whether the bars must scroll, then settles the first bar, then
 * hands out positions from there. LayoutDocBar branches by position: the embedded grid has its own
 * helper, a vertical side bar is laid out as a top bar and transposed, and the rest is worked out
 * in place. Scroll positions come in as wishes and go back corrected.
 */
#include "commands/toolbars/BarLayout.h"

#include <algorithm>

namespace vel {

namespace {

// A separator is as wide as a split button's arrow, and row breaks take no width. LayoutBar and
// MinimumToolbarWidth both measure through here, so wrapping and minimum width agree.
int32_t ItemWidth(const TBarItem& item, const TToolbarMetrics& m)
{
    switch (item.kind) {
    case TBarItemKind::Separator:
        return m.arrow;
    case TBarItemKind::Combo:
        return item.comboWidth;
    case TBarItemKind::SplitButton:
        return m.button + m.arrow;
    case TBarItemKind::RowBreak:
    case TBarItemKind::HiddenRowBreak:
        return 0;
    case TBarItemKind::Button:
        break;
    }
    return m.button;
}

} // namespace

TBarLayoutResult LayoutBar(const TBarLayoutInput& in, const TToolbarMetrics& m)
{
    TBarLayoutResult out;
    const int32_t start = m.frame;
    int32_t x = start;
    int row = 0;
    // A single-row bar with no extension has nowhere to send its overflow, so its items stay in
    // the row even past the bar's width.
    const bool oneUnlimitedRow = !in.hasExtension && !in.isExtension && in.maxRows == 1;
    const int32_t top = in.sideBand ? m.frame : 0;
    const int32_t rowGap = in.isExtension && !in.sideBand ? 0 : m.gap;
    size_t i = 0;
    while (i < in.items.size()) {
        const TBarItem& item = in.items[i];
        // On the last row a break is skipped and the items after it carry on in the same row.
        // Elsewhere each break moves down one row, so two in a row leave an empty one.
        if (item.kind == TBarItemKind::HiddenRowBreak || item.kind == TBarItemKind::RowBreak) {
            // A row break is a control only while customising; either starts a new row here.
            if (row + 1 >= in.maxRows) {
                ++i;
                continue;
            }
            x = start;
            ++row;
            ++i;
            continue;
        }
        const int32_t w = ItemWidth(item, m);
        const int32_t cell = w + 2 * m.gap;
        // The first item of a row is accepted whatever its width. This also ends the retry below:
        // an item moved to a new row is placed there at once.
        const bool fits = x == start || x + cell <= in.width - start || oneUnlimitedRow;
        if (fits) {
            TPlacedItem placed;
            placed.index = int(i);
            const int32_t y = top + rowGap + row * (m.button + m.gap);
            const int32_t controlWidth = item.kind == TBarItemKind::SplitButton ? m.button : w;
            placed.rect = TRect::FromBox(x + m.gap, y, controlWidth, m.button);
            placed.arrowWidth = item.kind == TBarItemKind::SplitButton ? m.arrow : 0;
            out.placed.push_back(placed);
            // Neighbours share one gap, so x moves on by the width plus a single gap. With a gap
            // of 2 and a button of 24, a cell is 28 but the next one starts 26 further on.
            x += cell - m.gap;
            ++i;
            continue;
        }
        // The index stays put, so the same item is tried again at the start of the next row.
        if (row + 1 < in.maxRows) {
            x = start;
            ++row;
            continue;
        }
        // Everything from this item on is left out, even a later item narrow enough to fit, so the
        // order of the list is kept.
        out.firstOverflow = int(i);
        break;
    }
    out.rowsUsed = out.placed.empty() ? row : row + 1;
    // An ordinary bar with a row limit reserves all its rows, filled or not. Extensions and
    // unlimited bars are only as high as the rows they use, which is 0 for an empty list.
    int rows = in.isExtension || in.maxRows == kUnlimitedRows ? out.rowsUsed : in.maxRows;
    if (rows == 0)
        out.height = 0;
    else if (in.sideBand)
        out.height = rows * (m.button + m.gap) + m.gap + 2 * m.frame;
    else if (in.isExtension)
        out.height = rows * (m.button + m.gap) + m.frame;
    else
        out.height = rows * (m.button + m.gap) + m.gap;
    return out;
}

int32_t MinimumToolbarWidth(const std::vector<TBarItem>& items, const TToolbarMetrics& m)
{
    int32_t widest = 0;
    for (const TBarItem& item : items)
        widest = std::max(widest, ItemWidth(item, m));
    // With a frame of 1 this is exactly what the fit test in LayoutBar asks for: frame + width + 2
    // gaps <= bar width - frame.
    return widest + 2 * m.gap + 2;
}

TBandResult ArrangeBand(const TBandInput& in)
{
    TBandResult out;
    // The range check comes before the shift, so an index of -1, as in an unset ensureVisible,
    // simply counts as not visible.
    auto visible = [&](int j) { return j >= 0 && j < 32 && (in.visible >> j & 1u); };
    auto extent = [&](int j) { return std::min(in.extents[size_t(j)], in.length); };
    // Neighbouring bars overlap by one frame, so each adds its extent less the frame, and one
    // frame is counted at the start. Extents of 100 and 50 with a frame of 1 give 149.
    int32_t total = in.frame;
    int count = 0;
    int firstVisible = -1;
    for (int j = 0; j < 32; ++j)
        if (visible(j)) {
            total += extent(j) - in.frame;
            ++count;
            if (firstVisible < 0)
                firstVisible = j;
        }
    int first = std::max(in.firstShown, std::max(firstVisible, 0));
    out.scrolling = count > 1 && in.length < total;
    int32_t d = 0;
    int32_t available = in.length;
    if (out.scrolling) {
        // Room is kept for a scroll button at both ends, even when only one of them is enabled.
        d = (in.side ? in.frame : 0) + in.scrollButton;
        available = std::max<int32_t>(0, in.length - 2 * d);
        while (first > 0 && !visible(first))
            --first;
        if (!visible(first)) // nothing visible before it: the next visible one
            while (first < 31 && !visible(first))
                ++first;
        auto fitsFrom = [&](int from, int target) {
            int32_t pos = 0;
            for (int j = from; j <= target; ++j)
                if (visible(j))
                    pos += extent(j) - in.frame;
            return pos + in.frame <= available;
        };
        // Scrolls as little as possible: a bar before the first becomes the first, otherwise the
        // earliest start that shows the target whole is taken. With no overlap, bars of 100, 250
        // available and first 0, bar 3 gives a first of 2, as two bars fit and three do not.
        if (visible(in.ensureVisible)) {
            int chosen = -1;
            if (in.ensureVisible >= first) {
                for (int from = first; from <= in.ensureVisible && chosen < 0; ++from)
                    if (visible(from) && fitsFrom(from, in.ensureVisible))
                        chosen = from;
                if (chosen < 0)
                    chosen = in.ensureVisible; // wider than the band: shown from its start
            } else {
                chosen = in.ensureVisible;
            }
            first = chosen;
        }
        // The length of all visible bars from the first to the last. The loop below uses it to
        // fill free room at the end, and forwardEnabled to see whether something is still cut off.
        int32_t f = in.frame;
        for (int j = first; j < 32; ++j)
            if (visible(j))
                f += extent(j) - in.frame;
        // Move back while the previous visible bar fits as well; stop at the first that does not.
        while (first > 0 && f < available) {
            int previous = first - 1;
            while (previous >= 0 && !visible(previous))
                --previous;
            if (previous < 0 || f + extent(previous) - in.frame > available)
                break;
            first = previous;
            f += extent(previous) - in.frame;
        }
        for (int j = 0; j < first; ++j)
            if (visible(j))
                out.backEnabled = true;
        out.forwardEnabled = available < f;
    } else {
        first = 0;
    }
    out.firstShown = first;
    // Positions start after the leading scroll button, so the limit is shifted by the same d.
    const int32_t limit = d + available;
    int32_t pos = d;
    bool firstPlaced = true;
    for (int j = 0; j < 32; ++j) {
        if (!visible(j) || j < first)
            continue;
        const int32_t e = extent(j);
        // A bar longer than the whole band still shows from its start when it is the first one.
        if (pos + e > limit && !firstPlaced) {
            // Moving pos to the limit keeps out later bars as well; a short one would otherwise
            // slip in after the gap.
            pos = limit;
            continue;
        }
        firstPlaced = false;
        out.shown[size_t(j)] = true;
        out.position[size_t(j)] = pos;
        out.extent[size_t(j)] = e;
        if (j == in.helpToolbar && !in.side && !out.scrolling) {
            // The spare room is added to the bar's own extent, so no hole shows before it. With a
            // length of 500 and a total of 300 it grows by 200, and bars after it move along by as
            // much.
            const int32_t spare = std::max<int32_t>(0, available - total);
            out.extent[size_t(j)] = e + spare;
            out.helpShift = spare;
            pos += spare;
        }
        pos += e - in.frame;
    }
    return out;
}

namespace {

// Embedded in the tool bands, and its overflow bar: a grid of equal tabs, as many a row as the
// embedded width allows.
TDocBarResult LayoutEmbeddedDocBar(const TDocBarInput& in, int n)
{
    TDocBarResult out;
    out.tabs.assign(size_t(n), TRect {});
    const int32_t button = std::max<int32_t>(1, in.button);
    const int32_t gap = std::max<int32_t>(0, in.gap);
    const int32_t inner
        = std::max<int32_t>(1, in.width - std::max(0, in.reserve) - 2 * std::max<int32_t>(0, gap - in.frame));
    // The columns come from the full width, before the reserve is taken off, so a reserve narrows
    // the tabs instead of costing a column. With a scaled tab of 120, a width of 500 gives 4
    // columns; an inner width of 478 makes each 119 wide.
    const int perRow = std::max(1, int(in.width / std::max(1, ScaleToolbar(kDocBarEmbeddedTabWidth96))));
    const int32_t tabWidth = std::max<int32_t>(1, inner / perRow);
    const int rows = std::max(1, in.rows);
    int capacity = perRow * rows;
    // The "More..." tab takes a line of its own when even the overflow bar cannot show them all.
    const bool more = in.moreTab && n > capacity;
    out.placed = std::min(n, capacity);
    const int32_t left = std::max<int32_t>(0, gap - in.frame);
    for (int i = 0; i < out.placed; ++i)
        out.tabs[size_t(i)] = TRect::FromBox(
            left + (i % perRow) * tabWidth, gap + (i / perRow) * (button + gap), tabWidth, button);
    // Rounds up to whole rows. Without documents this is 0 and the bar is one gap high.
    const int usedRows = (out.placed + perRow - 1) / perRow + (more ? 1 : 0);
    if (more)
        out.more = TRect::FromBox(left, gap + (usedRows - 1) * (button + gap), tabWidth, button);
    out.tabsPerRow = perRow;
    out.barExtent = usedRows * (button + gap) + gap;
    return out;
}

// The tab rectangles turned over: x and y swap (a layout along the width becomes one along the
// height).
TRect Transposed(const TRect& r)
{
    return TRect { r.top, r.left, r.bottom, r.right };
}

} // namespace

int DocBarRowsForSize(int32_t size)
{
    const int32_t m = ScaleToolbar(2);
    const int32_t row = std::max(1, ScaleToolbar(kDocBarRowHeight96));
    const int32_t inner = std::max<int32_t>(0, size - 2 * m);
    // Half a row is added to round to the nearest count. With a row of 26 and a margin of 2, a
    // size of 68 gives (64 + 13) / 26 = 2 rows and 69 gives 3.
    return std::clamp(int((inner + row / 2) / row), 1, 5);
}

TDocBarResult LayoutDocBar(const TDocBarInput& in)
{
    const int n = std::max(0, in.documents);
    if (in.position == dbpEmbedded)
        return LayoutEmbeddedDocBar(in, n);
    const bool side = in.position == dbpLeft || in.position == dbpRight;
    if (side && in.vertical) {
        // The same rows as at the top, laid along the height and turned on end.
        TDocBarInput along = in;
        // The top position makes the inner call take the branch for rows, so the recursion goes
        // one level deep. Its barExtent needs no change: the height of the rows is the width of
        // the bar on end.
        along.position = dbpTop;
        along.vertical = false;
        along.width = in.height;
        along.height = in.width;
        TDocBarResult out = LayoutDocBar(along);
        for (TRect& r : out.tabs)
            if (!r.IsEmpty())
                r = Transposed(r);
        out.back = Transposed(out.back);
        out.forward = Transposed(out.forward);
        return out;
    }
    TDocBarResult out;
    out.placed = n;
    // Indices match the documents throughout; a tab scrolled out of sight keeps its empty
    // rectangle.
    out.tabs.assign(size_t(n), TRect {});
    const int32_t m = ScaleToolbar(2);
    const int32_t frame = std::max(1, ScaleToolbar(1));
    const int32_t t = m + frame;
    const int32_t rowHeight = std::max(1, ScaleToolbar(kDocBarRowHeight96));
    const int32_t scrollWidth = ScaleToolbar(kDocBarScrollWidth96);
    const int rows = std::clamp(in.rows, 1, 5);
    int first = std::clamp(in.firstShown, 0, std::max(0, n - 1));
    if (!side) {
        // Set before the return for no documents, so an empty bar keeps its height.
        out.barExtent = t + rows * rowHeight + m;
        if (n == 0)
            return out;
        const int perRow = (n + rows - 1) / rows;
        const int32_t available = std::max<int32_t>(1, in.width - 2 * m);
        int columns = 1;
        int32_t tabWidth = 0;
        int32_t offset = 0;
        int32_t left = m;
        if (perRow * ScaleToolbar(kDocBarTabWidth96) < available) {
            tabWidth = std::min(ScaleToolbar(kDocBarMaxTabWidth96), available / perRow);
            // tabWidth is at most available / perRow, so there are at least perRow columns and
            // every tab fits. With 1000 available, 10 documents, 2 rows and a largest tab of 160,
            // there are 6 columns, stretched to 166 to fill the row.
            columns = std::max(1, std::min(n, int(available / std::max(1, tabWidth))));
            if (columns < n)
                tabWidth = available / columns;
            else if (in.centered && rows == 1)
                offset = (available - tabWidth * n) / 2;
            first = 0;
        } else {
            out.scrolling = true;
            int32_t tab = ScaleToolbar(kDocBarTabWidth96);
            // Tabs turn narrow once a row at normal width would be at least three times as long as
            // the bar.
            if (perRow * tab + 2 * m >= 3 * in.width)
                tab = ScaleToolbar(kDocBarNarrowTabWidth96);
            const int32_t inner = std::max<int32_t>(1, in.width - 2 * (m + scrollWidth));
            // At least one column, however narrow the bar: no division by zero, no negative widths.
            columns = std::max(1, int(inner / std::max(1, tab)));
            const int shownCount = std::min(n, columns * rows);
            // With fewer documents than rows, such as 2 in 3 rows, the division gives 0; the floor
            // of 1 keeps the next line from dividing by zero.
            columns = std::max(1, shownCount / rows);
            tabWidth = std::max<int32_t>(1, inner / columns);
            const int page = columns * rows;
            // Moves by single documents and only as far as needed. With a page of 6, a first of 0
            // and active 8, first becomes 3 and the tab is the last one shown.
            if (in.bringActiveIntoView && in.active >= 0 && in.active < n) {
                if (in.active < first)
                    first = in.active;
                else if (in.active >= first + page)
                    first = in.active - page + 1;
            }
            first = std::clamp(first, 0, std::max(0, n - page));
            left = scrollWidth + m;
            out.back = TRect::FromBox(0, t, scrollWidth, rows * rowHeight);
            out.forward = TRect::FromBox(
                std::max<int32_t>(0, in.width - scrollWidth), t, scrollWidth, rows * rowHeight);
            out.backEnabled = first > 0;
            out.forwardEnabled = first + page < n;
        }
        const int page = columns * rows;
        // Without scrolling, whole empty rows go to the top and the tabs sit in the lower ones.
        // With 3 rows of 5 columns and 8 documents, (15 - 8) / 5 = 1 row stays empty above.
        const int emptyRows = std::max(0, rows * columns - (n - first)) / columns;
        for (int i = first; i < std::min(n, first + page); ++i) {
            const int column = (i - first) % columns;
            const int row = (i - first) / columns + (out.scrolling ? 0 : std::min(emptyRows, rows - 1));
            out.tabs[size_t(i)]
                = TRect::FromBox(left + offset + column * tabWidth, t + row * rowHeight, tabWidth, rowHeight);
        }
        out.firstShown = first;
        return out;
    }
    // Left or right: one full-width tab per line.
    out.barExtent = in.width;
    const int32_t tabWidth = std::max<int32_t>(1, in.width - 2 * m - (in.position == dbpLeft ? 1 : 0));
    // When all lines fit, the requested firstShown is ignored and the result keeps 0.
    if (t + n * rowHeight + m < in.height) {
        const int32_t top = in.centered ? (in.height - n * rowHeight) / 2 : t;
        for (int i = 0; i < n; ++i)
            out.tabs[size_t(i)] = TRect::FromBox(m, top + i * rowHeight, tabWidth, rowHeight);
        return out;
    }
    out.scrolling = true;
    // A bar too low for even one line between its scroll buttons still shows one, so first and the
    // page size stay valid.
    const int lines = std::max(1, int((in.height - t - m - 2 * scrollWidth) / rowHeight));
    if (in.bringActiveIntoView && in.active >= 0 && in.active < n) {
        if (in.active < first)
            first = in.active;
        else if (in.active >= first + lines)
            first = in.active - lines + 1;
    }
    first = std::clamp(first, 0, std::max(0, n - lines));
    out.back = TRect::FromBox(m, t, tabWidth, scrollWidth);
    out.forward = TRect::FromBox(m, std::max<int32_t>(t, in.height - scrollWidth - m), tabWidth, scrollWidth);
    out.backEnabled = first > 0;
    out.forwardEnabled = first + lines < n;
    for (int i = first; i < std::min(n, first + lines); ++i)
        out.tabs[size_t(i)]
            = TRect::FromBox(m, t + scrollWidth + (i - first) * rowHeight, tabWidth, rowHeight);
    out.firstShown = first;
    return out;
}

} // namespace vel
