// Work on whole folder trees: sizes, listings, copying, deleting, and moving files to the trash.
// Symbolic links are never followed into: a link is listed, copied or removed as the link itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

// The allocation unit of the folder's file system (4096 when it cannot be asked).
int64_t GetClusterSize(const fs::path& folder);
// The sum over all files of the tree, each size taken up to a whole number of clusters.
int64_t GetFolderSize(const fs::path& folder);

enum TListFilesFlags : unsigned {
    lfEmptySubfolders = 1, // also list a subfolder that yielded no entry (as its path with a trailing "/")
    lfHidden = 2, // include hidden entries (names beginning with ".")
};
// Files of the tree whose names end with the mask (".*" or empty: every file; the comparison
// ignores ASCII case), the entries of each subfolder before the folder's own files, names in order.
// Trees deeper than kMaxTreeDepth are not descended further.
inline constexpr int kMaxTreeDepth = 64;
void ListFilesRecursive(
    const fs::path& folder, std::string_view mask, std::vector<fs::path>& list, unsigned flags = 0);

// Removes the subfolders of the tree that hold no files (after their own empty subfolders went).
void RemoveEmptySubfolders(const fs::path& folder);

// Overwrites the whole file with zero bytes, then deletes it. False when it could not be deleted.
bool ShredFile(const fs::path& path);

// Moves the file to the trash (the freedesktop.org trash of the user, or of the file's own volume);
// deletes it outright in a portable copy, when `deleteOutright` (the user's option) is set, or when
// no trash can take it. Errors are silent; false when the file is still there.
bool RecycleFile(const fs::path& path, bool deleteOutright = false);
// Moves the file to the trash and nowhere else: when no trash takes it (or in a portable copy) it
// stays where it is. False when the file is still there.
bool MoveFileToTrash(const fs::path& path);

// Deletes every file (to the trash when asked) and subfolder, then the folder.
void DeleteFolderTree(const fs::path& folder, bool recycle);

// Copies the tree. Every entry is listed first and the list sorted; folders are created, files
// copied unless they exist at the destination and `overwrite` is off. A copy that fails asks
// "Cannot create file "%s"." with Retry and Cancel; Cancel stops the copy and gives false. When
// everything was copied and `removeSource` is set, the listed files and folders are removed
// (entries that appeared after the listing stay).
bool CopyFolderTree(const fs::path& from, const fs::path& to, bool overwrite, bool removeSource);

} // namespace vel
