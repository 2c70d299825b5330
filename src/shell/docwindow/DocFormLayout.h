// Where the parts of a document window go: the split view's panes and splitter, the two rulers, the
// two scroll bars and the document area in which the document is drawn; and where a new window is
// placed among the others (the cascade). Plain geometry, so the window's rules can be checked
// without a window.
#pragma once

#include "document/doc/ViewMode.h"
#include "platform/graphics/Geometry.h"

#include <array>
#include <cstdint>

namespace vel {

class TDoc;

// The bar between the two panes of a split window, pixels.
inline constexpr int32_t kSplitterThickness = 4;
// A document window is never smaller than this.
inline constexpr int32_t kMinDocWindowWidth = 100;
inline constexpr int32_t kMinDocWindowHeight = 100;

struct TSplitPaneRects {
    TRect active;
    TRect splitter;
    TRect inactive;
};
// The active pane is the whole rectangle when the window is not split. Otherwise the first
// MulDiv(total - 4, share, 10000) pixels (total: the width side by side, else the height) are the
// first pane, then the splitter, then the second pane; `swapped` makes the second pane the active one.
TSplitPaneRects SplitPaneRects(const TRect& client, bool split, bool sideBySide, int32_t share, bool swapped);

// What decides which parts a document window shows.
struct TDocFormPartsInput {
    bool customizing = false; // toolbar customisation is open: no rulers, no scroll bars
    bool horizontalRuler = false; // the document's tool state
    bool verticalRuler = false;
    uint8_t scrollBars = 3; // bit 0 horizontal, bit 1 vertical
    bool fullScreen = false;
    bool fullScreenRulers = false; // full screen keeps the rulers
    bool fullScreenScrollBars = false;
    TViewMode viewMode = TViewMode::PrintLayout;
    uint8_t zoomMode = 0; // 1-4 fit the window
    bool split = false;
    bool sideBySide = false;
    bool swapped = false;
    int32_t share = 5000;
    int32_t contentWidth = 0; // how wide the document is, pixels (the horizontal bar's test)
    int32_t contentHeight = 0; // how tall the view is, pixels (the vertical bar's range)
    int32_t horizontalRulerHeight = 0;
    int32_t verticalRulerWidth = 0;
    int32_t verticalBarWidth = 16;
    int32_t horizontalBarHeight = 16;
};

struct TDocFormParts {
    bool horizontalRuler = false;
    bool verticalRuler = false;
    bool verticalBarAllowed = false; // the bar may be shown (its range decides)
    bool verticalBar = false;
    bool horizontalBar = false;
    TSplitPaneRects panes;
    TRect horizontalRulerRect;
    TRect verticalRulerRect;
    TRect horizontalBarRect;
    TRect verticalBarRect;
    TRect docArea;
};

// TDocForm.ArrangeParts: every part's visibility and place for a client rectangle.
TDocFormParts ArrangeDocFormParts(const TRect& client, const TDocFormPartsInput& input);
// TDocForm.GetDocAreaFor: the document area the rectangle gives with the parts' visibility.
TRect DocAreaFor(const TRect& client, const TDocFormPartsInput& input, bool horizontalRuler,
    bool verticalRuler, bool verticalBar, bool horizontalBar);

// The input for a document: its view, zoom, split state, tool state and extents.
TDocFormPartsInput DocFormPartsInputOf(TDoc& doc, int32_t contentHeight);

// Throws a document's layout away (lines and pages) after a change that affects all of it.
void ReformatDoc(TDoc& doc);

// The cascade of new document windows in the main window's document area.
class TCascade {
public:
    // The normal rectangle of the next window; `childCount` counts the new one. Each window moves
    // by `step` from the last; a step that would leave less than twice the minimum window size
    // starts again at the top left. Windows keep 6 pixels from the area's top left and end 12
    // pixels before its right and bottom.
    TRect Next(int childCount, int32_t clientWidth, int32_t clientHeight, int32_t step);

private:
    int32_t x_ = 0;
    int32_t y_ = 0;
};

} // namespace vel
