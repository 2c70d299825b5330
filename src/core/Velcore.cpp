#include "core/Velcore.h"

#include "containers/zip/ZipPackSource.h"
#include "core/dispatcher/DocSettings.h"
#include "core/docwindow/DocFormLayout.h"
#include "document/doc/Doc.h"
#include "document/fields/LocaleDates.h"
#include "document/layout/flow/HiddenPars.h"
#include "document/layout/pageview/PageView.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "document/paint/view/PaintState.h"
#include "document/paint/view/SplitView.h"
#include "document/paint/view/ViewPainter.h"
#include "document/services/DocServices.h"
#include "editing/typing/FastNavigation.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"
#include "platform/graphics/CairoCanvas.h"
#include "services/texts/LanguagePack.h"

namespace vel {

const char* VelcoreVersion()
{
    return "0.1.0";
}

void ConnectEngineServices()
{
    SetLanguagePackOpener(OpenZipLanguagePack);
    InstallDocLoader();
    static TDocSaver saver;
    DocServices().Saver = &saver;
    static TDocSettings settings;
    DocServices().Settings = &settings;
    static TLocaleDateFormats dates;
    SetDateFormatService(&dates);
    // Layout passes over what collapsed headings hide; the view keeps the collapsed blocks.
    THiddenParQueries& hidden = HiddenParQueries();
    hidden.CollapsedBlockCount = &UpdateCollapsedRanges;
    hidden.FindCollapsedRange = &FindCollapsedRange;
    hidden.IsInCollapsedNote = &IsInCollapsedNote;
}

void ConnectDocumentHooks()
{
    DocEngineHooks().DocumentFreed = [](const TDoc& doc) {
        ForgetDocViewState(doc);
        ForgetDocLayout(doc);
        ForgetFastNavDocument(doc);
    };
    // A zoom or view change lays the pages out again for the window and repaints it; a new view mode
    // reformats everything and the window arranges its parts for it.
    TViewHooks& view = ViewHooks();
    view.ArrangePages = [](TDoc& doc) { ArrangePages(doc); };
    view.Repaint = [](TDoc& doc) { Repaint(doc); };
    view.ReformatAll = [](TDoc& doc) {
        ReformatDoc(doc);
        if (doc.Form)
            doc.Form->Relayout();
    };
    TSplitViewHooks& split = SplitViewHooks();
    split.RelayoutWindow = [](TDoc& doc) {
        if (doc.Form)
            doc.Form->Relayout();
    };
    split.PaintViewInto = [](TDoc& doc, TBitmap& bitmap) {
        TCairoCanvas canvas(bitmap);
        PaintDoc(doc, &canvas);
        canvas.Flush();
    };
}

} // namespace vel
