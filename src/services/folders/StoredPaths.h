// Paths as the program stores them in settings, project files and the previous run's list, in a
// form that survives a move:
//   "%"  + rest  the rest is relative to the user data folder;
//   "%%" + rest  the rest (beginning with "/") lies below the mount point of the medium the program
//                runs from, so a portable copy on a stick finds its files when the stick is
//                mounted elsewhere;
//   anything else: an ordinary full path.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vel {

namespace fs = std::filesystem;

struct TStoredPathContext {
    fs::path userDataFolder; // GetAppFolder(afUserData)
    fs::path programMountRoot; // the mount point of the program's medium
    bool programOnRemovable = false;
    bool noProgramRelativeForm = false; // set while the installer writes an installed copy's settings
    bool portable = false;
};

// The context of this run: the folders, the program's mount point and medium, and the flag below.
TStoredPathContext CurrentStoredPathContext();
// While set, no "%%" form is written (the installer sets it for the settings of an installed copy).
void SetNoProgramRelativeStoredPaths(bool on);

std::string EncodeStoredPath(const fs::path& path, const TStoredPathContext& context);
fs::path DecodeStoredPath(std::string_view text, const TStoredPathContext& context);
std::string EncodeStoredPath(const fs::path& path);
fs::path DecodeStoredPath(std::string_view text);

// In a portable copy only: a path that does not lie below the program's mount point, whose file is
// missing, but whose counterpart below the program's mount point exists (the same path with its
// leading mount-point components replaced) becomes that counterpart. True when it was changed.
bool RemapPortableDrive(fs::path& path, const TStoredPathContext& context);
bool RemapPortableDrive(fs::path& path);

} // namespace vel
