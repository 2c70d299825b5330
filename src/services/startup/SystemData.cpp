/*
 * Keeps small start-up settings as keyed records in one byte string, and uses them for the
 * interface scale and for moving the user data folder. LoadSystemData creates the shared object
 * and must run before CheckDataFolder, which does nothing without it. Write changes only the bytes
 * in memory; Save puts them on disk. SetBytes cuts the block to whole records, and Find relies on
 * that when it steps by the stored lengths.
 */
#include "services/startup/SystemData.h"

#include "platform/ByteOrder.h"
#include "platform/Files.h"
#include "platform/Rounding.h"
#include "services/folders/AppFolders.h"
#include "services/folders/FolderTree.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace vel {

namespace {

constexpr size_t kHeaderSize = 8;
constexpr int kMinUiScale = 100;
constexpr int kMaxUiScale = 150;

std::unique_ptr<TSysData> gSysData;
int gUiScale = kMinUiScale;

// The length of the whole leading records of a block.
size_t WholeRecordsLength(const std::string& bytes)
{
    size_t at = 0;
    while (at + kHeaderSize <= bytes.size()) {
        const auto length = int32_t(ReadLe32(bytes, at + 4));
        // Comparing with the bytes that remain avoids an overflowing sum. With 20 bytes, a first
        // record of length 4 ends at 12; a second header there claiming 5 has 0 left, so 12 is
        // returned.
        if (length < 0 || uint64_t(length) > bytes.size() - at - kHeaderSize)
            break;
        at += kHeaderSize + size_t(length);
    }
    return at;
}

} // namespace

TSysData::TSysData(fs::path file)
    : file_(std::move(file))
{
}

void TSysData::SetBytes(std::string bytes)
{
    bytes.resize(WholeRecordsLength(bytes));
    bytes_ = std::move(bytes);
}

void TSysData::Load()
{
    std::string bytes;
    std::error_code ec;
    // A failed read is treated as an empty file, so each key then reads as missing.
    if (!ReadFileBytes(file_, bytes, ec))
        bytes.clear();
    SetBytes(std::move(bytes));
}

std::optional<TSysData::TRecord> TSysData::Find(uint8_t key) const
{
    size_t at = 0;
    while (at + kHeaderSize <= bytes_.size()) {
        const uint32_t length = ReadLe32(bytes_, at + 4);
        // Only the low byte is compared: a stored key of 0x0106 is found as 6.
        if ((ReadLe32(bytes_, at) & 0xFF) == key)
            return TRecord { at, length };
        at += kHeaderSize + length;
    }
    return std::nullopt;
}

std::string TSysData::Read(uint8_t key) const
{
    const auto record = Find(key);
    return record ? bytes_.substr(record->offset + kHeaderSize, record->length) : std::string();
}

void TSysData::Write(uint8_t key, std::string_view value)
{
    if (const auto record = Find(key)) {
        if (record->length == value.size()) {
            bytes_.replace(record->offset + kHeaderSize, value.size(), value);
            return;
        }
        bytes_.erase(record->offset, kHeaderSize + record->length);
    }
    AppendLe32(bytes_, key);
    AppendLe32(bytes_, uint32_t(value.size()));
    bytes_ += value;
}

bool TSysData::Save(TDateTime now)
{
    // The stamp is the raw memory of the date-time, in the machine's own byte order.
    std::string stamp(sizeof(now), '\0');
    std::memcpy(stamp.data(), &now, sizeof(now));
    Write(sdkLastSaved, stamp);
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    return WriteFileAtomic(file_, bytes_, ec);
}

int UiScaleFromText(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "125" gives 125, while "125%" stops early and gives 100. A
    // value out of range, such as "200", also gives 100 and is not clamped to 150.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return kMinUiScale;
    return value >= kMinUiScale && value <= kMaxUiScale ? value : kMinUiScale;
}

void LoadSystemData()
{
    gSysData = std::make_unique<TSysData>(GetAppFolder(afUserAppData) / kSystemDataFileName);
    gSysData->Load();
    // The scale is read only here, so writing the key later has no effect on drawing until the
    // next load.
    gUiScale = UiScaleFromText(gSysData->Read(sdkUiScale));
}

TSysData* SystemData()
{
    return gSysData.get();
}

void FreeSystemData()
{
    gSysData.reset();
    gUiScale = kMinUiScale;
}

int UiScalePercent()
{
    return gUiScale;
}

int32_t ScaleByUiScale(int32_t value, int capPercent)
{
    // The cap can only lower the scale: at 150 with a cap of 125, a value of 40 becomes 50.
    const int percent = capPercent > 0 ? std::min(gUiScale, capPercent) : gUiScale;
    if (percent == 100)
        return value;
    return MulDiv(value, percent, 100);
}

bool CheckDataFolder(
    bool uninstalling, const std::function<int()>& countInstances, IDataFolderMoveDialog& dialog)
{
    TSysData* data = SystemData();
    if (!data)
        return false;
    const std::string current = data->Read(sdkDataFolder);
    TFolderSetup setup = FolderSetup();
    setup.recordedDataFolder = fs::path(current);
    SetFolderSetup(setup);
    // Checked after the recorded folder is set, so an uninstalling run also knows where the data
    // lies, but moves nothing.
    if (uninstalling)
        return false;
    const std::string requested = data->Read(sdkRequestedDataFolder);
    // An empty `countInstances` counts as no other instance. Returning here leaves both keys
    // unchanged, so the request is still there at the next start.
    if (requested == current || (countInstances && countInstances() > 0))
        return false;
    const fs::path from = GetDefaultDataFolder(fs::path(current));
    const fs::path to = GetDefaultDataFolder(fs::path(requested));
    std::error_code ec;
    const bool holdsFiles = fs::is_directory(from, ec) && !fs::is_empty(from, ec);
    // An old folder that is missing or empty raises no question; only the recorded folder changes.
    if (holdsFiles) {
        // Cancelling keeps the request, so the user is asked again at a later start.
        const std::optional<TDataFolderMove> choice = dialog.Ask(from, to);
        if (!choice)
            return false;
        if (choice->action != TDataFolderMove::Leave
            && !CopyFolderTree(from, to, choice->overwrite, choice->action == TDataFolderMove::Move))
            return false;
    }
    // Recorded only after the copy has succeeded, so a failed one leaves the old folder in use.
    // The choice Leave copies nothing but still switches to the new folder.
    data->Write(sdkDataFolder, requested);
    data->Save();
    setup.recordedDataFolder = fs::path(requested);
    SetFolderSetup(setup);
    return true;
}

} // namespace vel
