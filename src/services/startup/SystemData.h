// The system data file "vlm.dat" in the user's settings folder: where the user data folder is, where
// the user asked it to move, and how large the interface is drawn. It is read once at start-up and
// written by what changes those keys (the data-folder check, the Options dialog).
//
// The file is a sequence of records {key: 32 bits little-endian, of which only the low byte counts;
// length: 32 bits signed; the data}. A damaged or cut file keeps its whole leading records.
#pragma once

#include "services/DateTime.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

namespace fs = std::filesystem;

inline constexpr std::string_view kSystemDataFileName = "vlm.dat";

enum TSysDataKey : uint8_t {
    sdkLastSaved = 1, // 8 bytes: the date-time of the last save
    sdkDataFolder = 6, // the user data folder in use (UTF-8)
    sdkRequestedDataFolder = 7, // the user data folder asked for at the next start (UTF-8)
    sdkUiScale = 8, // the interface scale in percent (decimal text)
};

class TSysData {
public:
    explicit TSysData(fs::path file);

    // Reads the file; a missing file gives no records.
    void Load();
    // The data of the first record with the key, "" when none.
    std::string Read(uint8_t key) const;
    // Replaces the data in place when its length stays, else moves the record to the end.
    void Write(uint8_t key, std::string_view value);
    // Writes the time of saving (key 1), then the whole file. A failure is not reported: the file only
    // remembers conveniences.
    bool Save(TDateTime now = Now());

    const fs::path& File() const { return file_; }
    const std::string& Bytes() const { return bytes_; }
    // Takes the records of a byte block as Load takes them from the file (whole leading records).
    void SetBytes(std::string bytes);

private:
    struct TRecord {
        size_t offset; // of the record header
        uint32_t length;
    };
    std::optional<TRecord> Find(uint8_t key) const;

    fs::path file_;
    std::string bytes_;
};

// The interface scale of key 8: 100-150, and 100 when the key is missing, not a number or outside.
int UiScaleFromText(std::string_view text);

// Loads "vlm.dat" from the settings folder (process start-up) and fixes the interface scale.
void LoadSystemData();
// The loaded file (nullptr before LoadSystemData and after teardown).
TSysData* SystemData();
void FreeSystemData();
int UiScalePercent();
// value x percent / 100, unchanged at 100; `capPercent` limits the percentage used (0 = no cap).
int32_t ScaleByUiScale(int32_t value, int capPercent = 0);

// What the user decides when the data folder moves: what happens to the files of the old folder.
struct TDataFolderMove {
    enum TAction { Leave = 0, Copy = 1, Move = 2 } action = Leave;
    bool overwrite = false;
};

// Asks what to do with the old folder's files; nothing when the user cancels.
class IDataFolderMoveDialog {
public:
    virtual ~IDataFolderMoveDialog() = default;
    virtual std::optional<TDataFolderMove> Ask(const fs::path& from, const fs::path& to) = 0;
};

// The start-up's data-folder check: the recorded data folder becomes the user data folder; a move
// the user asked for in the previous run happens now, unless other instances run (it then waits for
// a start without them; `countInstances` is asked only when a move waits). Returns true when the
// folder moved.
bool CheckDataFolder(
    bool uninstalling, const std::function<int()>& countInstances, IDataFolderMoveDialog& dialog);

} // namespace vel
