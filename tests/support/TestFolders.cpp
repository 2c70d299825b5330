#include "support/TestFolders.h"

#include "platform/Random.h"
#include "services/folders/AppFolders.h"

#include <cstdlib>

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

std::filesystem::path NewDocumentFolder(const std::string& prefix)
{
    namespace fs = std::filesystem;
    fs::path base = fs::current_path();
    auto temporary = [](const fs::path& p) {
        const std::string text = fs::weakly_canonical(p).string() + "/";
        const char* env = std::getenv("TMPDIR");
        for (std::string folder :
            { std::string(env && *env ? env : ""), std::string("/tmp"), std::string("/var/tmp") })
            if (!folder.empty() && text.starts_with(fs::weakly_canonical(folder).string() + "/"))
                return true;
        return false;
    };
    if (temporary(base)) {
        const char* home = std::getenv("HOME");
        base = fs::path(home && *home ? home : "/root") / ".cache" / "velmoria-tests";
    }
    const fs::path folder = base / (prefix + RandomName(10));
    fs::create_directories(folder);
    return folder;
}

} // namespace vel::test
