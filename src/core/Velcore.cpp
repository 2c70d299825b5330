#include "core/Velcore.h"

#include "document/doc/Doc.h"
#include "document/layout/pageview/PageView.h"
#include "document/paint/lines/InlineShapes.h"
#include "document/paint/view/PaintState.h"
#include "document/services/DocServices.h"
#include "formats/containers/zip/ZipPackSource.h"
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
    InstallInlineShapeMeasurer();
    static TDocSaver saver;
    DocServices().Saver = &saver;
    DocEngineHooks().DocumentFreed = [](const TDoc& doc) {
        ForgetDocViewState(doc);
        ForgetDocLayout(doc);
    };
}

} // namespace vel
