#include "shell/dispatcher/DocSettings.h"

#include "services/folders/AppFolders.h"
#include "services/settings/ConfigMan.h"

namespace vel {

namespace {

// The purpose index of the folder in which documents are opened and saved.
constexpr size_t kDocumentsPurpose = 1;
// General FlagsDOff bit 18: read-only documents may be edited.
constexpr int32_t kDOffEditReadOnly = 1 << 18;

} // namespace

int32_t TDocSettings::NewTextEncoding() const
{
    return GetConfigMan().LoadSave().txtEncoding;
}

std::u16string TDocSettings::UserName() const
{
    TConfigMan& cm = GetConfigMan();
    const std::u16string& name = cm.General().usrName;
    return name.empty() ? cm.context.systemUserName : name;
}

std::filesystem::path TDocSettings::NewDocumentsFolder() const
{
    TConfigMan& cm = GetConfigMan();
    const auto& paths = cm.LoadSave().paths;
    if (paths.size() > kDocumentsPurpose && !paths[kDocumentsPurpose].empty())
        return std::filesystem::path(paths[kDocumentsPurpose]);
    return DefaultFolderOfPurpose(int(kDocumentsPurpose), cm.context);
}

std::filesystem::path TDocSettings::DefaultTableFileName() const
{
    return GetDefaultTableFileName();
}

bool TDocSettings::ReadOnlyRefusalOff() const
{
    return (GetConfigMan().General().flagsDOff & kDOffEditReadOnly) != 0;
}

} // namespace vel
