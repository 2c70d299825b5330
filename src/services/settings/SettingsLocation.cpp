#include "services/settings/SettingsLocation.h"

#include "platform/TextConv.h"
#include "services/folders/AppFolders.h"

#include <algorithm>

namespace vel {

TSettingsSwitches ParseSettingsSwitches(const std::vector<std::string>& args)
{
    TSettingsSwitches result;
    enum { kNone, kFile, kLang } pending = kNone;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.empty())
            continue;
        std::string name = arg.substr(1);
        std::transform(
            name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        // "/" also starts a switch, but on this system it starts absolute paths too: only a known
        // switch name makes it one.
        static constexpr const char* kSwitchNames[]
            = { "p", "pt", "npd", "n", "r", "m", "dls", "dss", "fs", "ui", "sfn", "uilp" };
        const bool known
            = std::find(std::begin(kSwitchNames), std::end(kSwitchNames), name) != std::end(kSwitchNames);
        if (arg[0] == '-' || (arg[0] == '/' && known)) {
            pending = kNone;
            if (name == "dls") {
                result.noLoad = true;
            } else if (name == "dss") {
                result.noSave = true;
            } else if (name == "sfn") {
                result.settingsFile = true;
                result.settingsFileName.clear();
                pending = kFile;
            } else if (name == "uilp") {
                result.uiLangPack = true;
                result.uiLangPackName.clear();
                pending = kLang;
            }
            continue;
        }
        if (pending == kFile)
            result.settingsFileName = Utf8ToUtf16(arg);
        else if (pending == kLang)
            result.uiLangPackName = arg;
        pending = kNone;
    }
    return result;
}

TSettingsPlaces SettingsPlaces()
{
    return { UserDataFolder(), IsPortableCopy() };
}

fs::path SettingsFolder()
{
    return WithoutTrailingSeparator(GetAppFolder(afUserAppData));
}

fs::path UserDataFolder()
{
    return WithoutTrailingSeparator(GetAppFolder(afUserData));
}

fs::path GetSettingsFileName(const fs::path& name)
{
    if (!name.has_parent_path())
        return SettingsFolder() / name;
    return name;
}

} // namespace vel
