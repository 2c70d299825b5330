// The engine services that the painters answer: repainting and the blocks collapsed headings hide
// (IPaintService), and THeadlessView, the document window's part while the program has no window
// (IViewService).
#pragma once

#include "document/interfaces/ViewServices.h"

namespace vel {

struct TEngineServices;

// The view without a window: what a window would show is kept in the document and painted where the
// engine paints (page images, the split view's other pane); nothing waits for a screen.
class THeadlessView final : public IViewService {
public:
    // Lays the document out again from its first page.
    void ReformatAll(TDoc& doc) override;
    // Restarts the background spell check, which passes over hidden paragraphs.
    void HiddenBlocksChanged(TDoc& doc) override;
    // Asks for the view to be painted at the next idle pass.
    void RelayoutAfterToggle(TDoc& doc, int32_t fromPage) override;
    // There is no find panel without a window.
    bool FindPanelShowsHits(const TDoc& doc) override;
    // Sets the view mode, and the zoom mode and zoom through the layout.
    void TakeOverViewState(TDoc& doc, TViewMode viewMode, uint8_t zoomMode, int32_t zoom) override;
    // A window without parts has nothing to arrange.
    void RelayoutWindow(TDoc& doc) override;
    // Paints the view onto the bitmap as the window would show it.
    void PaintViewInto(TDoc& doc, TBitmap& bitmap) override;
    // Moves the document's caret.
    void SetCaret(TDoc& doc, const TTextPos& caret) override;
};

// Sets the members of the set that this layer implements (and those of the layers below it).
void ProvidePaintServices(TEngineServices& services);

} // namespace vel
