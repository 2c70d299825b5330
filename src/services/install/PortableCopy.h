// Making a portable copy of an installed Velmoria: the executable, the user's data folder, the help
// pages and the settings, copied into one folder that holds its own "Velmoria.ini" (which makes the
// copy portable when it starts there).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

// One step of a copy: a file from `source` to `dest`, or, with an empty source, the folder `dest`.
struct TCopyPair {
    fs::path source;
    fs::path dest;
};

// The destination as typed: trimmed, made absolute (against `base`), without a trailing "/"; empty
// text gives `fallback`. A folder name that is a system program folder or the home folder itself
// gets "Velmoria" appended, so the copy never spreads over a folder's other files.
fs::path NormalizeInstallDestination(std::string_view text, const fs::path& base, const fs::path& fallback);

// Why a portable copy cannot go to this folder, or "" when it can: inside the system's program
// folders, or inside the data folder that is copied into it (the copy would copy itself).
std::string PortableDestinationProblem(const fs::path& dest, const fs::path& userData);

// The steps: the executable into the destination, the user data folder's tree into it, the help
// pages into its "help" folder. (The settings file is written by the caller.)
std::vector<TCopyPair> PortableCopyList(
    const fs::path& exe, const fs::path& userData, const fs::path& helpRoot, const fs::path& dest);

// Makes the destination folder (and the folders above it); false when it is not a folder afterwards.
bool CreateInstallFolder(const fs::path& dest);

enum class TCopyAnswer { Abort, Retry, Ignore };

// Runs the steps in order. A missing source is passed over; a failed copy asks `onError` (Abort ends
// the copy with false, Retry tries again, Ignore goes on without the file). `progress` hears the
// number of steps done and returns false to stop (the user aborted).
bool RunCopyList(const std::vector<TCopyPair>& list,
    const std::function<TCopyAnswer(const fs::path&)>& onError, const std::function<bool(size_t)>& progress);

// Writes the settings in use as the settings file beside the copied program, which is what makes the
// copy portable; false when it could not be written.
bool WritePortableSettings(const fs::path& dest);

} // namespace vel
