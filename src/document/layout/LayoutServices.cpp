/*
 * Answers the model's layout calls by passing each one to the layout function that does the work,
 * through a single object without state of its own.
 */
#include "document/layout/LayoutServices.h"

#include "document/interfaces/DocumentServices.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/Zoom.h"
#include "document/model/LayoutService.h"
#include "services/EngineServices.h"

namespace vel {

namespace {

class TDocumentLayout final : public ILayoutService {
public:
    void ReleaseLine(TLine* line) override { ReleaseParLine(line); }
    // Without vel:: the name would find this member itself, and the call would recurse without
    // end.
    void DetachLineFromBox(TLine& line) override { vel::DetachLineFromBox(line); }
    void ResetPageLayout(TDoc& doc) override { vel::ResetPageLayout(doc); }
    void SetZoom(TDoc& doc, int32_t percent) override { vel::SetZoom(doc, percent); }
    void ArrangePages(TDoc& doc) override { vel::ArrangePages(doc); }
    void DocumentFreed(const TDoc& doc) override { ForgetDocLayout(doc); }
};

} // namespace

void ProvideLayoutServices(TEngineServices& services)
{
    // Runs first, so the Layout set below is the one that stands.
    ProvideDocumentServices(services);
    static TDocumentLayout layout;
    services.Layout = &layout;
}

} // namespace vel
