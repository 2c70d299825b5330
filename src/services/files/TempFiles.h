// The program's temporary files. They live in the user's private temp folder (mode 0700, see
// platform/Files.h), or in the "Temp" folder beside a portable copy, and have unpredictable names:
// "~Vel" + random characters + extension, created exclusively (mode 0600) so nobody can plant or
// predict one. Every such entry is removed by the clean-up when no other instance runs.
#pragma once

#include <filesystem>
#include <string_view>

namespace vel {

namespace fs = std::filesystem;

inline constexpr std::string_view kTempPrefix = "~Vel";
inline constexpr std::string_view kTempPrefixNoTilde = "Vel";
// The set-up program an update check downloads into the temp folder.
inline constexpr std::string_view kDownloadedSetupName = "Velmoria Word Processor Setup.exe";

enum TTempKind : int { tkTmp = 0, tkSafeCopy = 1, tkRtf = 2, tkBmp = 3 };
// ".tmp", ".vad" (Safe Copies), ".rtf", ".bmp".
std::string_view TempKindExtension(int kind);

// The temp folder, ending with "/": the private temp folder, or <program folder>/Temp in a portable
// copy (created private). When it cannot be made the user data folder is used.
fs::path GetTempFolder();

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

// Removes every entry of the temp folder whose name begins with "~Vel" (folders with their
// contents) and the downloaded set-up program, unless another instance runs. Only entries owned by
// this user inside our own temp folder are touched; links are removed, never followed. Returns the
// number of entries removed.
int CleanUpTempFiles(bool otherInstanceRunning);

} // namespace vel
