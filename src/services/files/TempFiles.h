// The program's temporary files. Each running instance keeps them in a folder of its own, "run-…"
// inside the user's private temp folder (mode 0700, see platform/Files.h) or inside the "Temp" folder
// beside a portable copy. The instance holds an advisory lock on that folder for its whole run, so
// the clean-up at exit removes its own folder and the folders of killed instances, and never the
// files of an instance that still runs. Names are unpredictable: "~Vel" + random characters +
// extension, created exclusively (mode 0600) so nobody can plant or predict one.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

inline constexpr std::string_view kTempPrefix = "~Vel";
inline constexpr std::string_view kTempPrefixNoTilde = "Vel";
// The set-up program an update check downloads into the temp folder.
inline constexpr std::string_view kDownloadedSetupName = "Velmoria Word Processor Setup.exe";

enum TTempKind : int { tkTmp = 0, tkSafeCopy = 1, tkRtf = 2, tkBmp = 3 };
// ".tmp", ".vad" (Safe Copies), ".rtf", ".bmp".
std::string_view TempKindExtension(int kind);

// The folder that holds the instance folders: the private temp folder, or <program folder>/Temp in a
// portable copy (created private). When it cannot be made the user data folder is used.
fs::path TempBaseFolder();
// This instance's temp folder, ending with "/"; made and locked on first use.
fs::path GetTempFolder();
// Forgets this instance's folder and drops its lock without removing it (the next use makes a new
// one); the engine's teardown calls it.
void ReleaseInstanceTempFolder();
// The folder GetTempFolder made for this instance, or an empty path while none is made.
fs::path InstanceTempFolder();
// Removes a folder that was this instance's (InstanceTempFolder taken before the engine's teardown
// released it): the tools, benchmarks and fuzz targets leave no folder behind. Anything but a private
// instance folder of this user is left alone.
void RemoveInstanceTempFolder(const fs::path& folder);
// The temp folders of instances that ended without cleaning up (their lock is free).
std::vector<fs::path> AbandonedInstanceFolders();

// Creates a new empty file with an unpredictable name prefix + random + suffix in the temp folder
// and returns its path. Throws std::system_error when no file can be created.
fs::path MakeUniqueTempName(std::string_view prefix, std::string_view suffix);
// "~Vel…" + extension.
fs::path NewTempFileNameExt(std::string_view extension);
fs::path NewTempFileName(int kind);
// "Vel…" + extension: a name the clean-up leaves alone.
fs::path NewTempFileNameNoTilde(std::string_view extension);
// Creates a new private folder "~Vel…" and returns it with a trailing "/".
fs::path NewTempFolder();

// A file of that name in the temp folder either opens for reading or can be created (and is
// removed again). Names with a folder part are refused.
bool TempFileUsable(std::string_view name);

// At exit: removes this instance's temp folder, and the folders of instances that ended without
// cleaning up unless they hold Safe Copies (the next start offers those). Folders of instances that
// still run are never touched; only folders owned by this user are, and links inside are removed,
// never followed. Returns the number of folders removed.
int CleanUpTempFiles();

} // namespace vel
