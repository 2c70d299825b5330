// Backup copies: before a document's file is overwritten, the previous file is copied into the backup
// folder under its name with its last-write time (" YY-MM-DD HHMM") before the extension. The same
// routine keeps the folder in order: copies older than a number of days go to the trash, each document
// keeps at most a set number of copies, and no copy is made when the last one is younger than a
// minimum interval. It is called before saving, for files replaced by other means (the settings file,
// under its own name), and without a source to tidy the folder.
#pragma once

#include <cstdint>
#include <filesystem>

namespace vel {

namespace fs = std::filesystem;

enum TBackupFlag : unsigned {
    bkNoIntervalTest = 1, // copy even when the last copy is younger than the minimum interval
    bkMoveSource = 2, // move the source into the backup folder instead of copying it
    bkEvenWhenOff = 4, // act even when backups are switched off
    bkTidyOnly = 8, // make no copy, only tidy the folder (also when backups are off)
    bkOwnName = 16, // the source names its own copies (a file that is not a document)
    bkQuiet = 32, // a failed copy is not asked about: the caller tells the user (a timer's pass)
};

// The backup settings as the file commands read them (section LoadSave).
struct TBackupSettings {
    bool MakeBackups = false; // flag 0x10
    bool FolderPerDocument = false; // flag 0x20: a subfolder per document (when the count is limited)
    bool DeleteOld = false; // flag 0x4000
    int32_t Days = 120; // the age limit of DeleteOld
    int32_t CopiesIndex = 5; // into 1, 2, 3, 4, 6, 10, 20, 30, 50, unlimited
    int32_t IntervalIndex = 2; // into the minutes 1, 2, 5, 10, 15, 20, 30, 45, 60, 120, 180 ... 1440
    fs::path Folder;

    // The settings in force.
    static TBackupSettings Current();
    // The number of copies kept per document; 0 for no limit.
    int CopiesKept() const;
    int IntervalMinutes() const;
};

// The outcome of MakeBackupCopy.
struct TBackupOutcome {
    bool Ok = true; // false only when the user cancelled after a failed copy
    fs::path Copy; // the copy made, empty when none was made
};

// Makes a backup copy of `source` (nothing when empty or missing) grouped under `baseName` (its file
// name is what the copies are named after; with bkOwnName the source's own), then tidies the folder as
// the settings say. A failed copy asks "Error creating backup file: ..." with Retry and Cancel.
TBackupOutcome MakeBackupCopy(const fs::path& source, const fs::path& baseName, unsigned flags);
TBackupOutcome MakeBackupCopy(
    const TBackupSettings& settings, const fs::path& source, const fs::path& baseName, unsigned flags);

} // namespace vel
