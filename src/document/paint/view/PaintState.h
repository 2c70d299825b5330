// The painting state a document keeps beside its model: the pending repaint request, the painting
// lock and the missed paint, the four highlight regions and the change region of a paint, the
// highlight style and the Spotlight range. One of the document's extensions, so that the model does
// not carry the painter's fields.
#pragma once

#include "document/fields/MarksByParagraph.h"
#include "document/model/CompoundFragment.h"
#include "document/model/TextPos.h"
#include "platform/graphics/Region.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vel {

class TDoc;

inline constexpr int kHighlightLayerCount = 4;

struct TDocPaintState {
    // Repaint request: pending, with a deadline in tick milliseconds (0 or less: the next idle pass).
    bool RepaintPending = false;
    int64_t RepaintDeadline = 0;
    bool PaintingLocked = false;
    bool MissedPaint = false;
    bool NoRulerRefresh = false;
    bool PaintedOnce = false;
    bool RepaintAtNextCaretMove = false;
    // The regions of one paint (empty outside it).
    std::array<TRegion, kHighlightLayerCount> Highlights;
    int ActiveLayer = 0; // the layer AddHighlightRect joins to
    bool LayerSwapped = false;
    TRegion ShapeOutlines;
    TRegion Changes;
    bool SelectionChangeMode = false;
    // The area a paint must cover (the window's invalid area); lines and boxes outside are skipped.
    TRegion UpdateRegion;
    bool HasUpdateRegion = false;
    // A paint of the view into the service bitmap (for the window) runs, not one onto another canvas.
    bool WindowPaint = false;
    // The rectangle of the surface the paint may touch (device pixels).
    TRect SurfaceClip { 0, 0, 0x3FFFFFFF, 0x3FFFFFFF };
    // The pass set the box painter hands to the lines (7, or 1, 2 and 4 in turn).
    uint8_t PassByte = 0;
    // Highlight style (3 and 5 are framed).
    uint8_t HighlightStyle = 0;
    // Spotlight: the range of the last paint.
    TTextRange SpotlightRange {};
    // The input method's composition string while one is shown in the text: its first character and
    // its length (the editing code sets it as it types the string in).
    bool Composing = false;
    TTextPos CompositionStart {};
    int32_t CompositionLength = 0;
    // The table under the mouse (by its first paragraph; -1 none): its handles are shown.
    int32_t HoveredTablePar = -1;
    // While the mouse drags a border of the hovered table: columns (true) or rows.
    bool TableDragActive = false;
    bool TableDragColumns = false;
    // Shapes highlighted because their anchor paragraph was selected at the last paint; a selection
    // change repaints their pages whole.
    std::vector<uint32_t> HighlightedShapes;
    // Placeholder bookmarks of multi-range overtyping are marked with a red bar while it runs.
    bool ShowOvertypeHolders = false;
    // Selection layer 1, the secondary range list; layer 2, the single-range mark: its range list,
    // the mark's range and its state (kMarkLayerShown while it is drawn).
    TCompoundFragment SecondaryRanges;
    TCompoundFragment MarkRanges;
    TTextRange MarkRange {};
    int32_t MarkState = 0;
    // The selection kept aside while layer 2 is swapped in.
    TCompoundFragment SwappedSelection;
    // While a view paint runs (the document cannot change under it): whether the marks may be taken
    // by paragraph, and the index of them, made when a painted line first asks.
    bool MarksIndexable = false;
    std::unique_ptr<TMarksByParagraph> PaintMarks;
};

// The state of a document (made on first use, freed with the document).
TDocPaintState& DocPaintState(const TDoc& doc);

// TDoc.Repaint: paints now unless painting is locked; while a command runs (mode flag 121) the
// request is deferred to the next idle pass instead. The rulers are repainted after unless that is
// suppressed.
void Repaint(TDoc& doc);
// TDoc.RepaintLater: asks the idle loop to paint once `delayMs` have passed (0 or less: at the next
// idle pass). A later request replaces the deadline of an earlier one.
void RepaintLater(TDoc& doc, int32_t delayMs);
// The idle loop's part: paints when a request is pending and its deadline has come; true when it
// painted.
bool ServeRepaintRequest(TDoc& doc);

// TDoc.AddHighlightRect and its forms: the rectangle, grown by 2 pixels each way under a framed
// highlight style unless another layer is swapped in, clipped to `clip`, joined to the active layer.
void AddHighlightRect(TDoc& doc, TRect rect, const TRect& clip);
void AddChangedRect(TDoc& doc, const TRect& rect, const TRect& clip);

} // namespace vel
