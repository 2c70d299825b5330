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
// The page index of an anchor that is not relative to a page.
inline constexpr int32_t kNoAnchorPage = int32_t(0x80000000u);

// A point of the document that a zoom change keeps at a point of the window: X and Y in document
// pixels at the current zoom (relative to the page's view rectangle when Page names one), and where
// in the window (client pixels) it is to stay.
struct TZoomAnchor {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Page = kNoAnchorPage;
    int32_t WindowX = 0;
    int32_t WindowY = 0;
};

// Sets the zoom (the fitting zoom when the document has a window and is not rendering for output),
// the applied zoom, the zoomed resolutions and the pages' pixel sizes; with an anchor the view then
// scrolls so that the anchor's document point lies at its window point again.
void SetZoomAnchored(
    TDoc& doc, int32_t percent, const TZoomAnchor* anchor, const TViewWindow* window = nullptr);
// The anchor keeping a document point (document pixels) where it now shows in the window, relative to
// the visible page holding it.
TZoomAnchor ZoomAnchorAt(const TDoc& doc, int32_t x, int32_t y);
// SetZoomAnchored without an anchor.
void SetZoom(TDoc& doc, int32_t percent, const TViewWindow* window = nullptr);
// Page pictures and exports show pages at their real size: 100 %, fitted to no window.
void SetActualSize(TDoc& doc);
// Stores the mode and reformats the document; nothing when unchanged.
void SetViewMode(TDoc& doc, TViewMode mode);

// Lays the document out in another view mode for a while (an index needs page numbers, a web page
// measures against one long draft page): the view mode and scroll position are saved, the screen
// held (flags pushed until the end) and every line and page dropped. Nothing when one is active.
void BeginTemporaryViewMode(TDoc& doc, TViewMode mode);
// Ends it: with `restore` the saved mode comes back with its lines, pages and scroll position;
// without, the temporary mode stays as the document's view mode. Nothing unless one is active.
void EndTemporaryViewMode(TDoc& doc, bool restore);
bool IsTemporaryViewModeActive(const TDoc& doc);

// While the Spotlight settings are being chosen, no document window shows its Spotlight.
void SuspendSpotlight(bool suspended);
bool IsSpotlightSuspended();
// Spotlight: on for the document, not in print preview and not suspended.
bool IsSpotlightActive(const TDoc& doc);
// Spotlight keeps the current line in the middle of the window.
bool IsSpotlightCentring(const TDoc& doc);
// When Spotlight centres the line: the next caret move repaints the spotlight and centres its line.
void RequestSpotlightUpdate(TDoc& doc);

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
