// Where the settings file lives and the start-up switches that steer it.
//
// The file is "Velmoria.ini" in the user's config folder, $XDG_CONFIG_HOME/velmoria (~/.config/velmoria
// when the variable is unset); a portable copy keeps it beside the program. The "-sfn" switch names
// another file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

inline constexpr const char* kSettingsFileName = "Velmoria.ini";

// The switches of the command line that concern settings and texts (services/startup/CommandLine.h
// parses them).
struct TSettingsSwitches {
    bool noLoad = false; // "dls"
    bool noSave = false; // "dss"
    bool settingsFile = false; // "sfn" given
    std::u16string settingsFileName;
    bool uiLangPack = false; // "uilp" given
    std::string uiLangPackName;
};
struct TCommandLine;
TSettingsSwitches SettingsSwitchesOf(const TCommandLine& line);
TSettingsSwitches ParseSettingsSwitches(const std::vector<std::string>& args);

struct TSettingsPlaces {
    fs::path userDataFolder;
    bool portable = false;
};
// The user data folder and whether this is a portable copy (from services/folders).
TSettingsPlaces SettingsPlaces();

// The folder of the settings file: $XDG_CONFIG_HOME/velmoria, or the program's folder in a portable
// copy (services/folders decides which).
fs::path SettingsFolder();
// The user data folder (backups, favourites, clips, language packs), without a trailing separator.
fs::path UserDataFolder();

// A name without a folder part is a file in the settings folder; a name with one is kept.
fs::path GetSettingsFileName(const fs::path& name);

} // namespace vel
