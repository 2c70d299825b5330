// What the document, the layout and the painters ask of the view above them: repainting, the blocks
// that collapsed headings hide, and the document window's part in zoom, view-mode and split-view
// changes. Both are engine services (services/EngineServices.h): the painters implement IPaintService,
// the document window implements IViewService (until it exists, THeadlessView does).
#pragma once

#include "document/doc/ViewMode.h"

#include <cstdint>

namespace vel {

class TBitmap;
class TDoc;
struct TTextPos;

class IPaintService {
public:
    virtual ~IPaintService() = default;
    // Paints the document's window now unless painting is held.
    virtual void Repaint(TDoc& doc) = 0;
    // The number of blocks that collapsed headings hide, after bringing them up to date.
    virtual int32_t CollapsedBlockCount(TDoc& doc) = 0;
    // The block (first and last hidden paragraph) holding the paragraph; first = -1 when none.
    virtual void FindCollapsedRange(TDoc& doc, int32_t par, int32_t& first, int32_t& last) = 0;
    // A footnote or endnote paragraph whose reference lies in a collapsed block.
    virtual bool IsInCollapsedNote(TDoc& doc, int32_t par) = 0;
    // The document is being freed: the view drops what it keeps about it.
    virtual void DocumentFreed(const TDoc& doc) = 0;
};

class IViewService {
public:
    virtual ~IViewService() = default;
    // The view mode changed: everything is laid out again.
    virtual void ReformatAll(TDoc& doc) = 0;
    // The blocks that collapsed headings hide changed.
    virtual void HiddenBlocksChanged(TDoc& doc) = 0;
    // A heading was collapsed or expanded: the window lays out again from the page.
    virtual void RelayoutAfterToggle(TDoc& doc, int32_t fromPage) = 0;
    // Whether the find panel shows its hits (then the view highlights them).
    virtual bool FindPanelShowsHits(const TDoc& doc) = 0;
    // Split view: the live pane takes over the other pane's view mode and zoom.
    virtual void TakeOverViewState(TDoc& doc, TViewMode viewMode, uint8_t zoomMode, int32_t zoom) = 0;
    // Split view: the window arranges its parts again.
    virtual void RelayoutWindow(TDoc& doc) = 0;
    // Split view: the view of the live pane painted into the bitmap (window pixels).
    virtual void PaintViewInto(TDoc& doc, TBitmap& bitmap) = 0;
    // Split view: the live pane's caret moves to the position.
    virtual void SetCaret(TDoc& doc, const TTextPos& caret) = 0;
};

} // namespace vel
