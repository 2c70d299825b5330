#include "support/TestFolders.h"

#include "services/folders/AppFolders.h"

namespace vel::test {

void PlaceFoldersUnder(const std::filesystem::path& root)
{
    TFolderSetup setup;
    setup.programFolder = root / "program";
    setup.installPrefix = root / "program";
    setup.configHome = root / "config";
    setup.dataHome = root / "data";
    SetFolderSetup(setup);
}

void RestoreDefaultFolders()
{
    SetFolderSetup(DefaultFolderSetup());
}

} // namespace vel::test
