// Where the settings file lives and the start-up switches that steer it.
//
// The file is "Velmoria.ini" in the user data folder: $XDG_CONFIG_HOME/velmoria (~/.config/velmoria
// when the variable is unset). A portable copy keeps its settings beside the program: when the
// program's folder holds "Velmoria.ini", that folder is the user data folder. The "-sfn" switch names
// another file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

inline constexpr const char* kSettingsFileName = "Velmoria.ini";

// The switches of the command line that concern settings and texts. Switches start with "-" or "/"
// and are compared in lower case; "sfn" and "uilp" take the next plain argument as their value (a
// value switch directly followed by another switch keeps no value).
struct TSettingsSwitches {
    bool noLoad = false; // "dls"
    bool noSave = false; // "dss"
    bool settingsFile = false; // "sfn" given
    std::u16string settingsFileName;
    bool uiLangPack = false; // "uilp" given
    std::string uiLangPackName;
};
TSettingsSwitches ParseSettingsSwitches(const std::vector<std::string>& args);

// The folder of the running program (from /proc/self/exe).
fs::path ProgramFolder();

struct TSettingsPlaces {
    fs::path userDataFolder;
    bool portable = false;
};
// Works the folders out from the environment and the program's folder.
TSettingsPlaces FindSettingsPlaces(const fs::path& programFolder);
// The folders in force (set at start-up; tests set their own).
const TSettingsPlaces& SettingsPlaces();
void SetSettingsPlaces(const TSettingsPlaces& places);
inline const fs::path& UserDataFolder()
{
    return SettingsPlaces().userDataFolder;
}

// A name without a folder part is a file in the user data folder; a name with one is kept.
fs::path GetSettingsFileName(const fs::path& name);

} // namespace vel
