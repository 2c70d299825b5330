// Where things go on the bars, worked out without any window: the items of a command bar in rows,
// the visible bars along the band (with scrolling and the Help toolbar at the far end), and the tabs
// of the Document Bar. The widgets only apply these numbers.
#pragma once

#include "commands/toolbars/ToolbarMetrics.h"
#include "platform/graphics/Geometry.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vel {

// ---- Items of one bar ----

enum class TBarItemKind : uint8_t { Button, SplitButton, Separator, Combo, RowBreak, HiddenRowBreak };

struct TBarItem {
    TBarItemKind kind = TBarItemKind::Button;
    int32_t comboWidth = 0; // combo boxes only
};

struct TPlacedItem {
    int index = 0; // position in the list
    TRect rect; // the control (a split button's arrow sits right after it)
    int32_t arrowWidth = 0;
};

struct TBarLayoutResult {
    std::vector<TPlacedItem> placed;
    int firstOverflow = -1; // the first list position that went to the extension; -1 when all fit
    int rowsUsed = 0;
    int32_t height = 0;
};

struct TBarLayoutInput {
    std::vector<TBarItem> items;
    int32_t width = 0;
    int maxRows = 1; // kUnlimitedRows for no limit
    bool hasExtension = false;
    bool isExtension = false;
    bool sideBand = false;
};
inline constexpr int kUnlimitedRows = 1 << 20;

TBarLayoutResult LayoutBar(const TBarLayoutInput& input, const TToolbarMetrics& m);

// The smallest width of a toolbar: its widest item plus two gaps plus 2 pixels.
int32_t MinimumToolbarWidth(const std::vector<TBarItem>& items, const TToolbarMetrics& m);

// ---- The band ----

struct TBandInput {
    std::array<int32_t, 32> extents {}; // each bar's length along the band
    uint32_t visible = 0;
    int32_t length = 0; // the band's length
    int32_t frame = 1; // F: neighbouring bars overlap by it
    int32_t scrollButton = 24; // the scroll buttons' length
    bool side = false;
    int firstShown = 0;
    int ensureVisible = -1;
    int helpToolbar = 30; // right-aligned in the top position
};

struct TBandResult {
    bool scrolling = false;
    int firstShown = 0;
    bool backEnabled = false;
    bool forwardEnabled = false;
    std::array<bool, 32> shown {};
    std::array<int32_t, 32> position {};
    std::array<int32_t, 32> extent {};
    int32_t helpShift = 0; // how far the Help toolbar's buttons move right
};

TBandResult ArrangeBand(const TBandInput& input);

// ---- The Document Bar ----

enum TDocBarPosition : int { dbpEmbedded = 0, dbpTop = 1, dbpBottom = 2, dbpLeft = 3, dbpRight = 4 };

struct TDocBarInput {
    int documents = 0;
    int active = 0;
    int32_t width = 0;
    int32_t height = 0;
    int rows = 1; // top or bottom
    int position = dbpBottom;
    bool centered = false;
    int firstShown = 0;
    bool bringActiveIntoView = true;
    // At the left or right: the tabs stand on end in `rows` columns along the bar's height.
    bool vertical = false;
    // Embedded in the tool bands (and its overflow bar): the band's button size, gap and frame.
    int32_t button = 0;
    int32_t gap = 0;
    int32_t frame = 1;
    // The overflow bar: a last line with the "More..." tab when not all documents fit.
    bool moreTab = false;
    // Embedded: room kept free at the bar's end (its chevron) that the tabs share no part of.
    int32_t reserve = 0;
};

struct TDocBarResult {
    std::vector<TRect> tabs; // one per document; empty rectangles for hidden tabs
    int firstShown = 0;
    bool scrolling = false;
    TRect back, forward;
    bool backEnabled = false, forwardEnabled = false;
    int32_t barExtent = 0; // height at the top or bottom, width at the sides
    int placed = 0; // embedded: how many documents, from the first, got a tab
    TRect more; // the overflow bar's "More..." tab, when shown
    int tabsPerRow = 1; // embedded: the grid's columns
};

// Dimensions at 96 DPI.
inline constexpr int32_t kDocBarRowHeight96 = 26;
inline constexpr int32_t kDocBarTabWidth96 = 80;
inline constexpr int32_t kDocBarNarrowTabWidth96 = 60;
inline constexpr int32_t kDocBarMaxTabWidth96 = 160;
inline constexpr int32_t kDocBarScrollWidth96 = 32;
inline constexpr int32_t kDocBarCaptionMargin96 = 35;
inline constexpr int32_t kDocBarEmbeddedTabWidth96 = 120;
inline constexpr int32_t kDocBarSmallestSize96 = 60;

TDocBarResult LayoutDocBar(const TDocBarInput& input);
// The rows a drag of the bar's inner edge gives: `size` is the distance from the far edge.
int DocBarRowsForSize(int32_t size);

} // namespace vel
