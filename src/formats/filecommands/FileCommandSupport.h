// Helpers the file commands share: the document's mode flags they read, the user's save options, the
// lock on the document's file, backup copies of a document and the message boxes of file names.
#pragma once

#include "document/doc/ModeFlags.h"

#include "formats/export/save/DocSave.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace vel {

class TDoc;
enum class TMessageKind : uint8_t;

// The user's options for writing documents (compact RTF, the caret position).
TSaveSettings UserSaveSettings();
// Loading and saving run quietly (batch work): no progress, no questions.
bool RunningQuietly();

// True when `file` is an existing file that may not be written: it has no write permission at all,
// or none for this user.
bool IsReadOnlyFile(const std::filesystem::path& file);
// For a read-only file, tells the user that it cannot be saved over and why, and answers true.
bool RefuseReadOnlyFile(const std::filesystem::path& file);
// True (after saying so) when the document's file is still being read: nothing of it is saved.
bool RefuseDocBeingRead(const TDoc& doc);

// Writes the main text to `target` through the save method; the result is a TSaveCommandResult.
// A read-only target is refused (RefuseReadOnlyFile) and left as it is.
int WriteDocumentFile(TDoc& doc, const std::filesystem::path& target, int32_t format, uint8_t flags,
    const TSaveSettings& settings);

// Closes and reopens the lock on the document's file (not for read-only documents, documents opened
// from a copy and files on removable drives); records the file's size.
void RelockDocumentFile(TDoc& doc);
// A backup copy of `file` before it is replaced, named after the document's file (flag 16 of the
// backup routine: after `file` itself). False when the user cancelled after a failed copy.
bool MakeDocBackupCopy(TDoc& doc, const std::filesystem::path& file, unsigned flags);

// Whether `file` lies in `folder` or below it (by path components: "/tmp2/x" is not in "/tmp").
bool IsInsideFolder(const std::filesystem::path& file, const std::filesystem::path& folder);
// The same file name (names on this system are case-sensitive).
bool SameFileName(const std::filesystem::path& a, const std::filesystem::path& b);

// Message boxes with a file name.
void ShowFileMessage(int textId, const std::filesystem::path& file, TMessageKind kind);

} // namespace vel
