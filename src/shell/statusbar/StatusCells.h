// The status bar's cells without the widget: their names, widths and texts, which ones hide as the
// bar narrows, which cell lies under a point, the zoom slider's mapping between track positions and
// zoom values, the hints, and the command a click on a cell runs.
#pragma once

#include "document/doc/ViewMode.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TDoc;

inline constexpr int kStatusCellCount = 21;
// The View flag that stretches the status bar under the side panels across the whole window.
inline constexpr int32_t kViewStatusBarMaximumWidth = 0x20000;

enum TStatusCell : int {
    scPagePosition = 0,
    scLinePosition = 1,
    scModified = 2,
    scInsertMode = 3,
    scStatusIcons = 4,
    scLanguage = 5,
    scSpelling = 6,
    scCharsNoSpaces = 7,
    scChars = 8,
    scWords = 9,
    scFileSize = 10,
    scWritingTime = 11,
    scWritingSpeed = 12,
    scWritingTarget = 13,
    scDraftView = 14,
    scDraftWrapView = 15,
    scPrintLayoutView = 16,
    scZoomSlider = 17,
    scZoom = 18,
    scColorMode = 19,
    scNotifications = 20,
};
inline constexpr int kNoCell = 255;

// The name the menu that switches the cell on and off shows ("Caret position (page and section)").
std::string_view StatusCellName(int cell);
// The width of a cell at a 13-pixel interface font.
int32_t StatusCellBaseWidth(int cell);
// Whether a press on the cell is taken (cell 2 only while saving is possible).
bool IsStatusCellClickable(int cell, bool saveEnabled);
// The cells that are shown without an active document.
bool IsStatusCellShownWithoutDoc(int cell);

// The cells laid out along the bar.
struct TStatusLayout {
    uint32_t hiddenMask = 0; // cells switched on but hidden now
    std::array<int32_t, kStatusCellCount> left {};
    std::array<int32_t, kStatusCellCount> right {}; // left == right for cells not shown
};
// Lays the shown cells out from the left; cells 0-14 are each followed by a separator, cells 14-20
// are pushed to the right end by the free space. While the cells do not fit, cells are hidden from
// 13 down to 0.
TStatusLayout LayoutStatusCells(uint32_t shownMask, const std::array<int32_t, kStatusCellCount>& widths,
    int32_t separator, int32_t barWidth);
// The cell under an x position (tested from 20 down to 0), or kNoCell.
int StatusCellAt(const TStatusLayout& layout, int32_t x);

// The zoom slider's track: zoom 100 at its centre, 10-100 on the left half, 100-500 on the right.
struct TZoomTrack {
    int32_t left = 0;
    int32_t width = 0;
    int32_t HalfWidth() const { return width / 2; }
    int32_t Centre() const { return left + HalfWidth(); }
};
// The thumb's centre for a zoom value.
int32_t ZoomThumbPosition(const TZoomTrack& track, int32_t zoom);
// The zoom at a position of the track: 100 within `tolerance` pixels of the centre; the left half
// snapped to 5 and at least 10, the right half snapped to 10 and at most 500.
int32_t ZoomAtTrackPosition(const TZoomTrack& track, int32_t x, int32_t tolerance);
// One step of the zoom buttons: 10 % down to 10, up to 500.
int32_t SteppedZoom(int32_t zoom, bool zoomIn);

// What the cells show of the active document and the program.
struct TStatusState {
    bool hasDoc = false;
    bool printLayout = true; // else a draft view
    TViewMode viewMode = TViewMode::PrintLayout;
    int32_t page = 1; // of the caret, 1-based
    int32_t pageCount = 1;
    bool pagesStopped = false; // pagination stopped at 1000 pages
    int32_t section = 1;
    int32_t sectionCount = 1;
    int32_t line = 1;
    int32_t column = 1;
    std::string verticalPosition; // "2.5 cm"
    bool modified = false;
    bool overtype = false;
    bool safeCopy = false;
    bool restored = false;
    bool encrypted = false;
    bool readOnly = false;
    std::string language;
    int spellingState
        = 0; // 0 disabled, 1 not started, 2 running, 3 clean, 4 misspellings, 5 unknown language
    int countSource = 0; // 0 the document, 1 the selected documents, 2 the selection
    int64_t charsNoSpaces = 0;
    int64_t chars = 0;
    int64_t words = 0;
    int64_t fileSize = -1; // -1 unknown (no file)
    int64_t editingMs = 0;
    int64_t typedChars = 0;
    int32_t zoom = 100;
    bool notifications = false;
    bool notificationsUnread = false;
    std::string writingTarget; // the progress towards the document's writing target; empty: none
};

// The text a cell shows (empty for cells drawn as icons, buttons or the slider).
std::string StatusCellText(int cell, const TStatusState& state);
// The hint over a cell; for the zoom slider, `zoomPart` is the part under the mouse (0 zoom out,
// 1 track, 2 thumb, 3 zoom in) and `zoomAtCursor` the value there.
std::string StatusCellHint(int cell, const TStatusState& state, int zoomPart = 1, int32_t zoomAtCursor = 100,
    bool hasBookmarks = false);
// The command a release on the cell runs (0 for none); `rightHalf` tells where cell 0 was clicked.
int StatusCellCommand(int cell, const TStatusState& state, bool rightHalf);

// Numbers with thousands separators ("1,234,567").
std::string WithThousands(int64_t value);

// The state of a document for the cells (the counts only when `withCounts`).
TStatusState StatusStateOfDoc(TDoc& doc, bool withCounts);

// The status bar's message mode with its nesting: the first push saves the mode and text, the last
// pop puts them back.
struct TStatusMessage {
    int mode = 0; // 0 cells, 1 progress, 2 message
    std::string text;
    bool operator==(const TStatusMessage&) const = default;
};
class TStatusMessageNesting {
public:
    void Push(const TStatusMessage& current);
    // True with the saved message when the last push was popped.
    bool Pop(TStatusMessage& restore);
    int Depth() const { return depth_; }
    void Reset() { depth_ = 0; }

private:
    int depth_ = 0;
    TStatusMessage saved_;
};

} // namespace vel
