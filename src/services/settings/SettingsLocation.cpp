#include "services/settings/SettingsLocation.h"

#include "platform/TextConv.h"
#include "services/settings/SettingsStorage.h"

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace vel {

namespace {

TSettingsPlaces& Places()
{
    static TSettingsPlaces places;
    return places;
}

fs::path HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

} // namespace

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

fs::path ProgramFolder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : exe.parent_path();
}

TSettingsPlaces FindSettingsPlaces(const fs::path& programFolder)
{
    TSettingsPlaces places;
    std::error_code ec;
    if (!programFolder.empty() && fs::is_regular_file(programFolder / kSettingsFileName, ec)) {
        places.portable = true;
        places.userDataFolder = programFolder;
        return places;
    }
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative value.
    const fs::path base
        = (xdg && *xdg && fs::path(xdg).is_absolute()) ? fs::path(xdg) : HomeFolder() / ".config";
    places.userDataFolder = base / "velmoria";
    return places;
}

const TSettingsPlaces& SettingsPlaces()
{
    return Places();
}

void SetSettingsPlaces(const TSettingsPlaces& places)
{
    Places() = places;
    SetStoredPathUserFolder(places.userDataFolder);
}

fs::path GetSettingsFileName(const fs::path& name)
{
    if (!name.has_parent_path())
        return UserDataFolder() / name;
    return name;
}

} // namespace vel
