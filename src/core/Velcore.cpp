#include "core/Velcore.h"

#include "formats/containers/zip/ZipPackSource.h"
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
}

} // namespace vel
