// View modes, the zoom with its fitting modes, and the rules of scrolling: how the document changes
// these settings and what it keeps while doing so. The page arrangement, repainting and the window
// itself belong to the view painter and the document window, which these routines reach through the
// engine services.
#pragma once

#include "document/doc/ViewMode.h"

#include <cstdint>

namespace vel {

class TDoc;

inline constexpr int32_t kMinZoom = 10;
inline constexpr int32_t kMaxZoom = 500;

enum TZoomMode : uint8_t { zmPercent = 0, zmPageWidth = 1, zmTextWidth = 2, zmWholePage = 3, zmTwoPages = 4 };

// What the fitting zoom modes need of the document window.
struct TViewWindow {
    int32_t ClientWidth = 0;
    int32_t ClientHeight = 0;
    // The margin around the page view (twice the interface's base spacing), pixels.
    int32_t PageViewMargin = 16;
};

// The zoom the zoom mode asks for with the window, clamped to 10..500 (the current zoom when the mode
// does not fit or there is no window).
int32_t ComputeFitZoom(TDoc& doc, const TViewWindow* window);
// Sets the zoom (the fitting zoom when the document has a window and is not rendering for output),
// the applied zoom and the zoomed resolutions.
void SetZoom(TDoc& doc, int32_t percent, const TViewWindow* window = nullptr);
// Page pictures and exports show pages at their real size: 100 %, fitted to no window.
void SetActualSize(TDoc& doc);
// Stores the mode and reformats the document; nothing when unchanged.
void SetViewMode(TDoc& doc, TViewMode mode);

// The print preview zoom the settings keep.
struct TPreviewSettings {
    int32_t Zoom = 100;
    uint8_t ZoomMode = zmWholePage;
};
TPreviewSettings& PreviewSettings();
// Entering saves the view mode, zoom, zoom mode and scroll position and shows Print Layout at the
// preview zoom; leaving brings them back.
void SetPrintPreview(TDoc& doc, bool on, const TViewWindow* window = nullptr);

// The scroll position clamped to the scroll extent less the window.
struct TScrollPoint {
    int32_t X = 0;
    int32_t Y = 0;
};
TScrollPoint ClampScrollPos(
    TScrollPoint point, int32_t scrollWidth, int32_t scrollHeight, const TViewWindow& window);
// Whether a scroll from the current position to `to` may move the window's pixels (a short move along
// one axis) rather than repaint: no more than 17/20 of the window's size, no Spotlight, no split view.
bool ScrollMovesPixels(
    const TScrollPoint& from, const TScrollPoint& to, const TViewWindow& window, bool spotlightOrSplit);

} // namespace vel
