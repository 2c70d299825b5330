// Split view: a document window divided into two panes showing the same document, each with its own
// selection, caret, scroll position, zoom and view mode. Only one pane is live (the document's own
// fields hold its state); the other is a picture rendered by switching the document to that pane's
// state for a moment. Switching panes exchanges the stored state with the live one.
#pragma once

#include "document/doc/Doc.h"
#include "document/model/CompoundFragment.h"
#include "platform/graphics/Bitmap.h"

#include <cstdint>
#include <memory>

namespace vel {

// The state of the pane that is not live; its ranges are that pane's selection.
class TSplitView_PaneData final : public TCompoundFragment {
public:
    TTextPos Caret {};
    int32_t ScrollPos[2] { 0, 0 };
    int32_t Zoom = 100;
    uint8_t ZoomMode = 0;
    TViewMode ViewMode = TViewMode::PrintLayout;
};

// The split view of a document (one of its extensions).
struct TSplitViewState {
    bool SplitOn = false;
    bool SideBySide = false;
    int32_t ActivePane = 0; // 0 the first pane (left or top) is live
    std::unique_ptr<TBitmap> PaneBitmap; // the inactive pane's picture, window coordinates
    // The inactive pane's state, kept from the first split on (edits keep its positions in step).
    std::unique_ptr<TSplitView_PaneData> Pane;
};
TSplitViewState& DocSplitState(const TDoc& doc);
// The inactive pane's state; null when the document was never split.
TSplitView_PaneData* InactivePaneData(const TDoc& doc);

// Program-wide view options of split view (bits of the view-options word).
inline constexpr int32_t kViewSideBySide = 0x1000;
inline constexpr int32_t kViewDimInactivePane = 0x2000;
inline constexpr int32_t kViewFollowLinksIntoNextPane = 0x4000;

// The width of the bar between the panes, in pixels.
inline constexpr int32_t kSplitBarWidth = 6;
// The two panes' rectangles in a window of the size (first = left or top).
void SplitPaneRects(
    int32_t width, int32_t height, bool sideBySide, int32_t ratio, TRect& first, TRect& second);
// The rectangle of the pane that is not live.
TRect InactivePaneRect(const TDoc& doc);

// The live state of the document as pane data.
std::unique_ptr<TSplitView_PaneData> SaveLivePane(const TDoc& doc);

void ToggleSplitView(TDoc& doc);
void SwapSplitPanes(TDoc& doc);
void SwitchSplitPane(TDoc& doc, bool keepSelection);
void PaintInactivePane(TDoc& doc);

} // namespace vel
