// Where the program keeps its files. Settings go under $XDG_CONFIG_HOME/velmoria, the user's data
// (templates, backups, dictionaries, clips) under $XDG_DATA_HOME/velmoria or the folder the user
// chose, files it can make again under $XDG_CACHE_HOME/velmoria, shared read-only data under <install
// prefix>/share/velmoria; a portable copy keeps all of it beside its executable. Every folder is computed
// once, kept for the run and created with its missing parents (a folder that cannot be created is still
// returned: writers report the failure); only the shared data folder of an installed copy is never created,
// the installation makes it.
#pragma once

#include "services/folders/PathNames.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace vel {

namespace fs = std::filesystem;

enum TAppFolderKind : int {
    afCommonData = 0, // <prefix>/share/velmoria (portable: program folder)
    afCommonHidden = 1, // kind 0 + "Hidden"
    afCommonPublic = 2, // kind 0 + "Public"
    afUserAppData = 3, // $XDG_CONFIG_HOME/velmoria (portable: program folder)
    afUserData = 4, // the chosen data folder, else $XDG_DATA_HOME/velmoria (portable: program folder)
    afSpellcheck = 5, // kind 4 + "Spellcheck"
};
inline constexpr int kAppFolderKinds = 6;

inline constexpr std::string_view kAppFolderName = "velmoria";

// What the folders are made from. Start-up fills it from the environment (DefaultFolderSetup) and
// the portable flag and recorded data folder it has found; tests fill it with their own folders.
struct TFolderSetup {
    bool portable = false;
    fs::path programFolder; // the folder of the executable
    fs::path installPrefix; // the prefix whose share/velmoria holds the shared data
    fs::path configHome; // $XDG_CONFIG_HOME, or ~/.config
    fs::path dataHome; // $XDG_DATA_HOME, or ~/.local/share
    fs::path recordedDataFolder; // the data folder the user chose (system data file); empty for none
    fs::path cacheHome; // $XDG_CACHE_HOME, or ~/.cache; empty: the run keeps no cache on disk
};

// From the environment: XDG base folders (relative values are ignored, as the XDG rules say), the
// home folder, the executable's folder and the prefix above its "bin" folder.
TFolderSetup DefaultFolderSetup();

// Installs a setup and forgets every cached folder. Until it is called the default setup is used.
void SetFolderSetup(const TFolderSetup& setup);
const TFolderSetup& FolderSetup();
bool IsPortableCopy();

// The folder of a kind, ending with "/". An unknown kind gives the user data folder.
fs::path GetAppFolder(int kind);
// User data folder + name.
fs::path GetDataFilePath(std::string_view name);
// The document the table commands take their default table format from: user data folder +
// "Default Table.rtf".
fs::path GetDefaultTableFileName();
// The folder of files the program can always make again (drawn toolbar images): $XDG_CACHE_HOME/velmoria
// (portable: the program folder's "cache"), created private (0700) with its missing parents, ending
// with "/"; empty when the setup has no cache folder.
fs::path GetCacheFolder();
// The given folder, or when empty the default data folder ($XDG_DATA_HOME/velmoria).
fs::path GetDefaultDataFolder(const fs::path& given = {});

} // namespace vel
