#include "core/Velcore.h"

#include "containers/zip/ZipPackSource.h"
#include "document/doc/Doc.h"
#include "document/layout/flow/HiddenPars.h"
#include "document/layout/pageview/PageView.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "document/paint/view/PaintState.h"
#include "document/services/DocServices.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"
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
    };
}

} // namespace vel
