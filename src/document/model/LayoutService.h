// ILayoutService: what the model, the document and the painters ask of the layout, which sits above
// them: lines are the layout's records, and the page layout and zoom of a document are its state.
// An engine service (services/EngineServices.h); the layout implements it.
#pragma once

#include <cstdint>

namespace vel {

class TDoc;
class TLine;

class ILayoutService {
public:
    virtual ~ILayoutService() = default;
    // A paragraph that is freed gives its lines back.
    virtual void ReleaseLine(TLine* line) = 0;
    // A line that is freed leaves the box that shows it.
    virtual void DetachLineFromBox(TLine& line) = 0;
    // Forgets the document's pages and measures its largest page again.
    virtual void ResetPageLayout(TDoc& doc) = 0;
    // Sets the zoom and the resolutions laid out at it (and, unless the document is being built,
    // arranges its pages and repaints).
    virtual void SetZoom(TDoc& doc, int32_t percent) = 0;
    // Arranges the document's pages in its window.
    virtual void ArrangePages(TDoc& doc) = 0;
};

} // namespace vel
