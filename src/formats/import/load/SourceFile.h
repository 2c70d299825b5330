// Opening the file a document is loaded from. A writable document keeps its file open and holds an
// advisory lock on it, so a second instance (or another program that honours the locks) sees the file
// as in use; a locked file can be opened from a temporary copy instead.
#pragma once

#include <filesystem>

namespace vel {

struct TDocLoadState;

// How opening a file for a document went.
enum class TOpenResult { Opened, InUse, AccessDenied, Failed };

// Opens a file for reading (and for writing unless `readOnly`) and takes the advisory lock that goes
// with it: exclusive for writing, shared for reading. A lock another open file holds (flock) or another
// process holds (fcntl) gives InUse. The descriptor is returned in `fd`.
TOpenResult OpenLockedFile(const std::filesystem::path& file, bool readOnly, int& fd);

// Opens the options' file as the load method does, asking the user where needed: the copy question
// for a file in use, the retry question when it cannot be opened. False when nothing was opened (the
// user has been told or has cancelled).
bool OpenSourceFile(TDocLoadState& state);

// Copies the source file to a new temporary file and remembers that the copy is deleted at the end.
bool MakeTempCopy(TDocLoadState& state);

} // namespace vel
