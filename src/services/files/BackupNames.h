// Names of backup copies: the source's name with its last-write time (" YY-MM-DD HHMM") before the
// extension, and the sorting of a folder's copies by document and time.
#pragma once

#include "services/DateTime.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

// Length of the time suffix " %.2d-%.2d-%.2d %.2d%.2d".
inline constexpr size_t kBackupSuffixLength = 14;

// `name` with the suffix of `time` inserted before its extension ("letter.rtf" at 2024-03-05 10:12
// gives "letter 24-03-05 1012.rtf").
fs::path MakeBackupFileName(const fs::path& name, TDateTime time);
// The same with the last-write time of the source file.
fs::path MakeBackupFileName(const fs::path& name, const fs::path& sourceFile);

struct TBackupEntry {
    fs::path path; // the copy's path without its time suffix
    std::string suffix; // the 14-character time suffix
    fs::path file; // the copy as it lies on disk
};

// Whether a file's name carries the copy stamp before its extension: only such files are the
// program's copies, and only they are ever removed by the tidying of a backup folder.
bool IsBackupCopyName(const fs::path& file);

// Takes the time suffix out of every copy; files without a valid suffix are not copies of the program
// (the user's own files in a folder chosen for backups) and are left out, and left alone on disk. The
// rest is sorted by path without suffix, then by suffix (oldest first).
std::vector<TBackupEntry> SortBackupFiles(const std::vector<fs::path>& copies);

} // namespace vel
