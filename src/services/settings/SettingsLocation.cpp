/*
 * Turns parsed start-up switches into a settings record and resolves the folders against which a
 * bare settings file name is completed.
 */
#include "services/settings/SettingsLocation.h"

#include "platform/TextConv.h"
#include "services/folders/AppFolders.h"
#include "services/startup/CommandLine.h"

namespace vel {

TSettingsSwitches SettingsSwitchesOf(const TCommandLine& line)
{
    TSettingsSwitches result;
    result.noLoad = line.Has(csDontLoadSettings);
    result.noSave = line.Has(csDontSaveSettings);
    // Presence is kept apart from the value, since an empty name alone would not show whether the
    // switch was given.
    result.settingsFile = line.Has(csSettingsFileName);
    result.settingsFileName = Utf8ToUtf16(line.SwitchValue(csSettingsFileName, ""));
    result.uiLangPack = line.Has(csUiLangPack);
    result.uiLangPackName = line.SwitchValue(csUiLangPack, "");
    return result;
}

TSettingsSwitches ParseSettingsSwitches(const std::vector<std::string>& args)
{
    return SettingsSwitchesOf(ParseCommandLine(args));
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
    // Any folder part counts, not just an absolute path: "my.ini" goes to the settings folder, but
    // "./my.ini" has the parent "." and stays relative.
    if (!name.has_parent_path())
        return SettingsFolder() / name;
    return name;
}

} // namespace vel
