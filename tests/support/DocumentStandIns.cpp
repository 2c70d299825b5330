#include "support/DocumentStandIns.h"

#include "document/descriptions/FormatServices.h"
#include "document/doc/Doc.h"
#include "document/interfaces/EditingServices.h"
#include "document/interfaces/ExportServices.h"
#include "document/interfaces/HeadlessServices.h"
#include "document/interfaces/ImportServices.h"
#include "document/interfaces/ViewServices.h"
#include "document/layout/lines/MeasureState.h"
#include "document/model/LayoutService.h"
#include "document/model/ModelFontServices.h"
#include "support/NoFontRegistry.h"
#include "support/TestServices.h"

#include <stdexcept>

namespace vel::test {

namespace {

// No layout: a document's zoom is only its fields; there are no pages and no lines.
class TNoLayout final : public ILayoutService {
public:
    // Nothing here creates a line, so a call means the test depends on a real layout; throwing
    // fails it there instead of hiding that.
    void ReleaseLine(TLine*) override { throw std::logic_error("a line without a layout"); }
    void DetachLineFromBox(TLine&) override { throw std::logic_error("a line without a layout"); }
    void ResetPageLayout(TDoc&) override { }
    // Both fields change together: after SetZoom(doc, 150) the wanted and the applied zoom are
    // 150, with no difference left for a later layout to settle. The percentage is not limited to
    // a range.
    void SetZoom(TDoc& doc, int32_t percent) override { doc.Zoom = doc.AppliedZoom = percent; }
    void ArrangePages(TDoc&) override { }
};

// Without the editing engine the fields of headers and footers keep the results they were read with.
class TNoPageFields final : public IPageFieldService {
public:
    void UpdatePageFields(TDoc&, int32_t, const TTextRange&) override { }
};

// No painter: nothing is painted, and no heading hides anything.
class TNoPainter final : public IPaintService {
public:
    void Repaint(TDoc&) override { }
    int32_t CollapsedBlockCount(TDoc&) override { return 0; }
    // Both ends become -1, an index no paragraph can have, which agrees with the count of 0 above.
    void FindCollapsedRange(TDoc&, int32_t, int32_t& first, int32_t& last) override { first = last = -1; }
    bool IsInCollapsedNote(TDoc&, int32_t) override { return false; }
};

// No view: the document's fields take what a window would show.
class TNoView final : public IViewService {
public:
    void ReformatAll(TDoc&) override { }
    void HiddenBlocksChanged(TDoc&) override { }
    void RelayoutAfterToggle(TDoc&, int32_t) override { }
    bool FindPanelShowsHits(const TDoc&) override { return false; }
    void TakeOverViewState(TDoc& doc, TViewMode viewMode, uint8_t zoomMode, int32_t zoom) override
    {
        doc.ViewMode = viewMode;
        doc.ZoomMode = zoomMode;
        // Goes through the installed service, so a test program that has replaced Layout gets its
        // own SetZoom called. The two modes are stored first, so that service already finds them
        // in the document.
        EngineService<ILayoutService>().SetZoom(doc, zoom);
    }
    void RelayoutWindow(TDoc&) override { }
    void PaintViewInto(TDoc&, TBitmap&) override { }
    void SetCaret(TDoc& doc, const TTextPos& caret) override { doc.Caret = caret; }
};

class TNoListNumbering final : public IListNumbering {
public:
    void RenumberLists(TDoc&) override { }
};

// Test programs below the editing layer run no editing commands.
class TNoExecutor final : public ICommandExecutor {
public:
    void DocumentFreed(const TDoc&) override { }
};

class TNoLoader final : public IDocLoader {
public:
    bool Load(TDoc&, TDocOpeningOptions& options) override
    {
        // Failure is reported twice, by the format -1 and by the result, so a caller checking
        // either one sees it. The document is left untouched.
        options.Format = -1;
        return false;
    }
};

class TNoSaver final : public IDocSaver {
public:
    int Save(TDoc&, TDocSavingOptions&) override { return -1; }
    void CloseFileHandle(TDoc&) override { }
    void ActivateWindow(TDoc&) override { }
};

} // namespace

void ProvideDocumentStandIns(TEngineServices& services)
{
    ProvideServiceStandIns(services);
    ProvideHeadlessServices(services);
    static TNoFontRegistry fonts;
    static TNoLayout layout;
    static TNoPainter paint;
    static TNoView view;
    static TNoListNumbering lists;
    static TNoExecutor executor;
    static TNoPageFields pageFields;
    // The interface class itself is instantiated, so its own base implementations give the
    // answers.
    static IFormatServices formatNames;
    static TNoLoader loader;
    static TNoSaver saver;
    static TNoHyphenation hyphenation;
    services.ModelFonts = &fonts;
    services.Layout = &layout;
    services.Paint = &paint;
    services.View = &view;
    services.PageFields = &pageFields;
    services.ListNumbering = &lists;
    services.Executor = &executor;
    services.FormatNames = &formatNames;
    services.Loader = &loader;
    services.Saver = &saver;
    services.Hyphenator = &hyphenation;
}

} // namespace vel::test
