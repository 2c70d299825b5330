// File routines shared by the whole program: the current-folder stack, file comparison and sizes,
// display forms of paths and sizes, file times. Routines that query files answer with neutral values
// (0, now, the input unchanged) instead of raising.
#pragma once

#include "services/DateTime.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace vel {

namespace fs = std::filesystem;

// The current folder, ending with "/".
fs::path GetCurrentFolder();
// Saves the current folder on a stack / makes the last saved one current again and drops it
// (nothing when the stack is empty).
void PushCurrentFolder();
void PopCurrentFolder();

// The size of the file, 0 when it cannot be opened.
int64_t FileSizeOf(const fs::path& path);
// Whether the bytes of b begin with all the bytes of a (callers compare the sizes first).
bool CompareFileBytes(const fs::path& a, const fs::path& b);
// Same size and same bytes.
bool SameFileContent(const fs::path& a, const fs::path& b);

// The size for people: below 65 535 "%s bytes"; below 16 777 215 "%s MB" for whole megabytes, else
// "%s KB"; above, "%s MB" with two decimals. Thousands are separated by blanks.
std::string FormatFileSize(int64_t size, std::string_view decimalSeparator);
std::string FormatFileSize(int64_t size); // with the locale's decimal separator
std::string FileSizeText(const fs::path& path);

// The absolute, normalised form of a path ("." and ".." resolved by name); the input when it has none.
fs::path ResolveShellPath(const fs::path& path);

// Creation (where the file system records it, else last-write) or last-write time in local time,
// to 2-second resolution as the backup names and lists show it; now when the file does not exist.
TDateTime GetFileCreatedTime(const fs::path& path);
TDateTime GetFileModifiedTime(const fs::path& path);

// Every "&" doubled (so a menu or label shows it); the one-character text "-" becomes "- " (which
// a menu would otherwise take for a separator).
std::string EscapeAmpersands(std::string_view text);

// Creates or replaces the file with the bytes; the old file stays intact when writing fails.
// Throws std::system_error on failure.
void WriteStringToFile(const fs::path& path, std::string_view bytes);

// Moves an open file descriptor to the start; true on success.
bool RewindFile(int fd);

// Why a file operation failed, in a sentence for the user: the program's own text for a full disk,
// a used-up quota, a missing permission and a read-only disk, else the system's description.
std::string FileErrorReason(const std::error_code& error);

// The width of a text in the caller's font (pixels).
using TTextWidthFn = std::function<int(std::string_view utf8)>;
// The path shortened to fit a width for a label or menu: the whole path when `full`, when
// `showFullPaths` (the user's option) or when the path is a folder (ends with "/"), else the file
// name; folders in the middle are replaced by "..." and an overlong file name loses characters from
// its middle until the text fits.
std::string ShortenPathToWidth(
    const fs::path& path, const TTextWidthFn& textWidth, int width, bool full, bool showFullPaths = false);

} // namespace vel
