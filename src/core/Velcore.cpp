#include "core/Velcore.h"

#include "formats/containers/zip/ZipPackSource.h"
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
}

} // namespace vel
