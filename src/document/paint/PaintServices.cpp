/*
 * Connects the engine's paint and view interfaces to the functions that do the work.
 * TViewPaintService forwards to the view painters, and THeadlessView stands in for a window by
 * changing the document or calling the layout and proofing services. Neither object holds state;
 * both become reachable once ProvidePaintServices has stored them in the service set.
 */
#include "document/paint/PaintServices.h"

#include "document/doc/Doc.h"
#include "document/interfaces/ProofingServices.h"
#include "document/layout/LayoutServices.h"
#include "document/model/LayoutService.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "document/paint/view/PaintState.h"
#include "document/paint/view/ViewPainter.h"
#include "platform/graphics/CairoCanvas.h"
#include "services/EngineServices.h"

namespace vel {

namespace {

class TViewPaintService final : public IPaintService {
public:
    // The `vel::` is needed: inside the class the plain name finds this member, not the free
    // function.
    void Repaint(TDoc& doc) override { vel::Repaint(doc); }
    int32_t CollapsedBlockCount(TDoc& doc) override { return UpdateCollapsedRanges(doc); }
    void FindCollapsedRange(TDoc& doc, int32_t par, int32_t& first, int32_t& last) override
    {
        vel::FindCollapsedRange(doc, par, first, last);
    }
    bool IsInCollapsedNote(TDoc& doc, int32_t par) override { return vel::IsInCollapsedNote(doc, par); }
    void DocumentFreed(const TDoc& doc) override { ForgetDocViewState(doc); }
};

} // namespace

void THeadlessView::ReformatAll(TDoc& doc)
{
    EngineService<ILayoutService>().ResetPageLayout(doc);
}

void THeadlessView::HiddenBlocksChanged(TDoc& doc)
{
    EngineService<IProofingService>().RestartSpellcheckIfStarted(doc);
}

void THeadlessView::RelayoutAfterToggle(TDoc& doc, int32_t /*fromPage*/)
{
    RepaintLater(doc, 0);
}

bool THeadlessView::FindPanelShowsHits(const TDoc& /*doc*/)
{
    return false;
}

void THeadlessView::TakeOverViewState(TDoc& doc, TViewMode viewMode, uint8_t zoomMode, int32_t zoom)
{
    doc.ViewMode = viewMode;
    if (zoom != doc.Zoom || zoomMode != doc.ZoomMode) {
        // The zoom mode is stored before SetZoom, so the layout already sees the new mode. When
        // zoom and mode are both unchanged, the layout is not called at all.
        doc.ZoomMode = zoomMode;
        EngineService<ILayoutService>().SetZoom(doc, zoom);
    }
}

void THeadlessView::RelayoutWindow(TDoc& /*doc*/) { }

void THeadlessView::PaintViewInto(TDoc& doc, TBitmap& bitmap)
{
    TCairoCanvas canvas(bitmap);
    PaintDoc(doc, &canvas);
    // Completes the drawing in the bitmap before the canvas goes out of scope.
    canvas.Flush();
}

void THeadlessView::SetCaret(TDoc& doc, const TTextPos& caret)
{
    doc.Caret = caret;
}

void ProvidePaintServices(TEngineServices& services)
{
    ProvideLayoutServices(services);
    // Static, because the service set keeps plain pointers to both objects after this function
    // returns.
    static TViewPaintService paint;
    static THeadlessView view;
    services.Paint = &paint;
    services.View = &view;
}

} // namespace vel
