// The histories of files and folders (recent documents, recently closed documents, folders of
// documents and pictures, inserted files and pictures) and the two per-document record lists kept by
// file name (e-book metadata and writing statistics). All live for the whole run: the settings load
// them and save them, menus, file dialogs and commands add to them and show them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

class TSettingsStorage;

enum TFileListKind : uint8_t { flkFiles = 0, flkFolders = 1 };

// A history of files or folders, newest first. A locked list neither grows nor shrinks.
class TFileList {
public:
    explicit TFileList(TFileListKind kind)
        : kind_(kind)
    {
    }
    TFileListKind Kind() const { return kind_; }
    bool locked = false;
    std::vector<fs::path> entries;

    // Reads "1", "2", ... of the section up to the first missing or empty key; folder lists also read
    // "Locked".
    void Load(TSettingsStorage& store, std::string_view section);
    void Save(TSettingsStorage& store, std::string_view section) const;
    // Unless locked: an equal entry is removed (paths are compared as they are: this system's file
    // names are case-sensitive), the path goes on top and the list is trimmed to the history length.
    void AddRecent(const fs::path& path);
    // Unless locked: first, when obsolete entries leave the histories by themselves (the option), the
    // missing ones are removed; then the list is cut to the maximum (-1: the history length). True
    // when the number of entries changed.
    bool Trim(int maximum = -1);
    // Removes files that do not exist, and folders that do not exist unless they lie on a removable
    // drive (its medium may just be out).
    void RemoveMissing();
    bool Remove(const fs::path& path);

private:
    TFileListKind kind_;
};

struct TFileLists {
    TFileList docPaths { flkFolders };
    TFileList picPaths { flkFolders };
    TFileList recentDocs { flkFiles };
    TFileList recentlyClosed { flkFiles }; // not stored
    TFileList insertDocs { flkFiles };
    TFileList insertPics { flkFiles };
};
TFileLists& FileLists();

// The stored lists are read from and written to the settings file by save-all and load-all (after
// section LoadSave; `flags` say which lists to write). Nothing happens before the lists are set up.
void LoadFileLists(TSettingsStorage& store);
void SaveFileLists(TSettingsStorage& store, int flags);

// A per-document record list: file name (in memory expanded, as stored in the settings) to bytes.
using TDocHistory = std::map<fs::path, std::string>;
enum TDocHistoryKind : uint8_t { dhEbookMeta = 0, dhWritingData = 1 };
// The fixed size of a writing-statistics record; its third 32-bit field is the day it was last updated.
inline constexpr size_t kWritingDataRecordSize = 12;
// Days after which a writing-statistics record is dropped at the next save.
inline constexpr int32_t kWritingDataMaxAgeDays = 181;

// Decodes the hexadecimal value of EbookMeta or WritingData; a malformed block gives an empty list.
TDocHistory DecodeDocHistory(std::string_view hex, TDocHistoryKind kind);
// Encodes a list in order (names prefix-compressed against the previous entry); "" when empty.
std::string EncodeDocHistory(const TDocHistory& list, TDocHistoryKind kind);
// Before saving: removes entries whose file no longer exists (except the clip bank's, whose file
// is named `keepName`) and, from writing statistics, records last updated `kWritingDataMaxAgeDays` or
// more days before `today`.
void PruneDocHistory(TDocHistory& list, TDocHistoryKind kind, int32_t today, std::string_view keepName);

struct TDocHistories {
    TDocHistory ebookMeta;
    TDocHistory writingData;
};
TDocHistories& DocHistories();

} // namespace vel
