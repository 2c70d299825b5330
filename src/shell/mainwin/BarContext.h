// The main window's decisions about its bars, without the bars: which of the 32 command bars the
// current context shows (the context mask), and when the auto-hidden tool band hides.
#pragma once

#include "platform/graphics/Geometry.h"

#include <cstdint>

namespace vel {

class TDoc;

// The context bars 10-29 come and go with what the selection holds.
inline constexpr uint32_t kContextBarsMask = 0x3FFFFC00;
inline constexpr uint32_t kAllBandBarsMask = 0x7FFFFFFF;
inline constexpr int kClassicToolbar = 7;

enum TBarBit : int {
    bbContextActions = 10,
    bbHyperlinks = 11,
    bbTablesOfContents = 12,
    bbIndexes = 13,
    bbProject = 14,
    bbHeaderFooter = 15,
    bbBulletList = 16,
    bbNumberedList = 17,
    bbSideBySide = 18,
    bbTable = 19,
    bbShapes = 20,
    bbHorizontalRules = 21,
    bbFirstMarkList = 22,
    bbSecondMarkList = 23,
    bbBothMarkLists = 24,
    bbCommand15640 = 25,
    bbSpotlight = 26,
    bbSplitView = 27,
    bbObjectsAtCaret = 28,
    bbPrintPreview = 29,
    bbDocBar = 31,
};

// What the context mask is made from.
struct TBarContext {
    bool classicToolbars = false;
    bool customizing = false;
    bool customizingShowsAll = false;
    bool projectOpen = false;
    bool docBarEmbedded = false; // shown inside the band (and not hidden for a single document)
    bool hasTargetDoc = false;
    bool editingHeaderFooter = false;
    bool bulletList = false;
    bool numberedList = false;
    bool sideBySide = false;
    bool selectionInOneTable = false;
    bool shapesSelected = false;
    bool shapeBarForbidden = false;
    bool rulesSelected = false;
    bool hyperlinks = false;
    bool tablesOfContents = false;
    bool indexes = false;
    bool firstMarkList = false;
    bool secondMarkList = false;
    bool command15640Enabled = false;
    bool spotlight = false;
    bool splitView = false;
    bool printPreview = false;
    bool command4546or4547Enabled = false;
    bool objectsAtCaret = false;
    uint32_t switchedOff = 0; // bars the user switched off
};

// The mask of shown command bars.
uint32_t CommandBarMask(const TBarContext& context);
// The context of a target document (the document parts of the context; the rest stays as given).
void FillDocBarContext(TDoc& doc, TBarContext& context);

// Whether the band hides when the mouse is away from it.
bool IsAutoHideBand(bool customizing, int toolbarState, bool fullScreen, int32_t fullScreenGui);

// Band positions.
enum TBandPosition : int { bpTop = 0, bpLeft = 1, bpRight = 2 };

// What decides whether the auto-hidden band is hidden now.
struct TAutoHideState {
    bool customizing = false;
    bool forcedShown = false; // a command's button was shown until the next bars update
    bool startingUp = false;
    bool appActive = true;
    bool mainWindowEnabled = true;
    bool docDragging = false;
    int position = bpTop;
    TPoint cursor {}; // main window client coordinates
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t dragX = 4; // the drag distances of the interface metrics
    int32_t dragY = 4;
    int32_t frameX = 4;
    int32_t menuHeight = 20;
    bool fullScreenSideRule = false; // full screen, auto-hide band, band visible, menu shown
    bool bandExists = false;
    bool bandVisible = false;
    TRect bandRect {};
    bool bandPopupOpen = false;
};
// The margin around the band's hot zones.
inline constexpr int32_t kAutoHideMargin = 10;
bool MustHideBand(const TAutoHideState& state);

} // namespace vel
