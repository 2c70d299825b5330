// Small functions on path names: trailing separators, file masks, components, and the few folder
// questions the settings and dialogs ask. Paths follow the POSIX rules: "/" separates, case matters.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

// The path with exactly one trailing "/" (an empty path stays empty; "/" stays "/").
fs::path WithTrailingSeparator(const fs::path& path);
// The path without trailing "/" (the root "/" stays itself).
fs::path WithoutTrailingSeparator(const fs::path& path);
bool EndsWithSeparator(const fs::path& path);

// folder + "/" when missing + "*" + extension (".*" gives "*.*").
std::string MakeFileMask(const fs::path& folder, std::string_view extension);

// The components first to last: "/a/b/c.txt" gives "/", "a", "b", "c.txt".
std::vector<std::string> SplitPathComponents(const fs::path& path);

// The folder exists and can be entered.
bool FolderExists(const fs::path& path);
// Creates the folder with its missing parents; false when it does not exist afterwards.
bool ForceFolders(const fs::path& path);
// No file (sub-folders not counted) is in the folder.
bool FolderHasNoFiles(const fs::path& path);

// Removes the characters a file name cannot hold on any of the systems documents travel to:
// " * / : < > ? \ |
std::string RemoveInvalidFileNameChars(std::string_view text);

} // namespace vel
