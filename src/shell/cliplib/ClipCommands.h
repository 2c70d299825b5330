// What the clip commands do to documents and files, without windows: inserting a clip through the
// paste, adding the selection (or the selected picture) to the library, deleting and renaming clips,
// and checking a clip's new name. The panel, the pop-up and the dialogs call these.
#pragma once

#include <filesystem>
#include <string>

namespace vel {

class TDoc;
namespace fs = std::filesystem;

// The clip highlighted in the panel (the settings' recent clip), and setting it.
fs::path RecentClip();
void SetRecentClip(const fs::path& clip);

// Inserts the clip at the caret or over the selection as one undo step; `keepFormatting` (Ctrl
// held) keeps the clip's own formatting. False when nothing was inserted.
bool InsertClip(TDoc& doc, const fs::path& clip, bool keepFormatting = false);

// Add To Clip Library: the selection as a document clip, or the selected picture as a picture clip,
// saved into the library through the save dialog; a name outside the library is refused and the
// dialog comes again. True when a clip was written (it becomes the recent clip).
bool AddSelectionToClipLibrary(TDoc& doc);
// "Clip N.ext" with the first N that names no file in the folder.
fs::path SuggestClipFileName(const fs::path& folder, const std::string& extension);
// The folder of the clip relative to the library folder ("" for the library itself).
std::string RelativeClipFolder(const fs::path& clip);
// Whether the path lies in the library folder (or is it).
bool IsInClipLibrary(const fs::path& path);

// The reason a new name for the clip is refused, or empty when it is good.
std::string CheckClipName(const fs::path& clip, const std::u16string& name);
// Renames the clip within its folder, keeping its extension; the new path, or empty on failure
// (after "Unable to rename clip ...").
fs::path RenameClip(const fs::path& clip, const std::u16string& name);
// Moves the clip to the trash after the question; true when it is gone.
bool DeleteClip(const fs::path& clip);

} // namespace vel
