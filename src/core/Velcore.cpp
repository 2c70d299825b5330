#include "core/Velcore.h"

#include "formats/containers/zip/ZipPackSource.h"
#include "services/texts/LanguagePack.h"

namespace vel {

const char* VelcoreVersion()
{
    return "0.1.0";
}

void ConnectEngineServices()
{
    SetLanguagePackOpener(OpenZipLanguagePack);
}

} // namespace vel
