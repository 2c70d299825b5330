#include "services/files/BackupCopies.h"

#include "platform/TextConv.h"
#include "services/DateTime.h"
#include "services/MessageBox.h"
#include "services/files/BackupNames.h"
#include "services/files/FileRoutines.h"
#include "services/folders/FolderTree.h"
#include "services/settings/ConfigMan.h"
#include "services/texts/UiTexts.h"

#include <algorithm>
#include <array>
#include <map>
#include <system_error>

namespace vel {

namespace {

constexpr int kTextBackupFailed = 288;
constexpr int32_t kFlagMakeBackups = 0x10;
constexpr int32_t kFlagFolderPerDocument = 0x20;
constexpr int32_t kFlagDeleteOld = 0x4000;
// A destination path of this many characters or more gets a shorter name.
constexpr size_t kMaxBackupPathLength = 256;

constexpr std::array<int, 10> kCopiesKept = { 1, 2, 3, 4, 6, 10, 20, 30, 50, 0 };
constexpr std::array<int, 17> kIntervalMinutes
    = { 1, 2, 5, 10, 15, 20, 30, 45, 60, 120, 180, 240, 300, 360, 540, 720, 1440 };

// Copies are grouped by their document's file name, whatever its letter case.
std::string GroupKey(const fs::path& name)
{
    std::string key = name.filename().string();
    std::transform(
        key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return key;
}

// The time of a copy's suffix " YY-MM-DD HHMM".
TDateTime SuffixTime(const std::string& suffix)
{
    TDateTimeParts parts;
    parts.year = 2000 + std::stoi(suffix.substr(1, 2));
    parts.month = std::stoi(suffix.substr(4, 2));
    parts.day = std::stoi(suffix.substr(7, 2));
    parts.hour = std::stoi(suffix.substr(10, 2));
    parts.minute = std::stoi(suffix.substr(12, 2));
    TDateTime value = 0;
    EncodeDateTime(parts, value);
    return value;
}

// Drops the copies older than the age limit (to the trash).
void DeleteOldCopies(std::vector<fs::path>& files, int32_t days)
{
    const TDateTime limit = Now() - double(days);
    std::erase_if(files, [&](const fs::path& file) {
        // Only the program's own copies grow old here; any other file is the user's.
        if (!IsBackupCopyName(file) || GetFileModifiedTime(file) >= limit)
            return false;
        RecycleFile(file);
        return true;
    });
}

// The copy's file name: the base name with the time suffix before the extension, the base name
// shortened (ending in "...") while the whole path would be too long. The suffix itself always stays,
// so a shortened copy is still recognised as a copy when the folder is tidied.
fs::path BackupDestination(const fs::path& folder, const fs::path& baseName, const fs::path& source)
{
    const fs::path full = folder / MakeBackupFileName(baseName.filename(), source);
    if (full.string().size() < kMaxBackupPathLength)
        return full;
    const std::string extension = baseName.filename().extension().string();
    const std::string suffix = full.stem().string().substr(full.stem().string().size() - kBackupSuffixLength);
    std::u16string stem = Utf8ToUtf16(baseName.filename().stem().string());
    fs::path candidate = full;
    while (!stem.empty() && candidate.string().size() >= kMaxBackupPathLength) {
        stem.pop_back();
        if (!stem.empty() && stem.back() >= 0xD800 && stem.back() <= 0xDBFF)
            stem.pop_back(); // never half a character
        while (!stem.empty() && stem.back() == u'.')
            stem.pop_back();
        candidate = folder / (Utf16ToUtf8(stem) + "..." + suffix + extension);
    }
    return candidate;
}

bool CopyOrMove(const fs::path& source, const fs::path& destination, bool move)
{
    // Another instance tidying the same backup folder removes a document folder while it is empty,
    // which it is between our making it and our copy landing in it: a copy that finds its folder gone
    // makes it again. Any other failure is the caller's to report.
    constexpr int kFolderTries = 50;
    std::error_code ec;
    for (int attempt = 0; attempt < kFolderTries; ++attempt) {
        ec.clear();
        fs::create_directories(destination.parent_path(), ec);
        if (move) {
            fs::rename(source, destination, ec);
            if (!ec)
                return true;
            // Another file system: copy, then remove the source.
            ec.clear();
        }
        fs::copy_file(source, destination, fs::copy_options::overwrite_existing, ec);
        if (!ec) {
            if (move)
                fs::remove(source, ec);
            return true;
        }
        std::error_code gone;
        if (ec != std::errc::no_such_file_or_directory || !fs::exists(source, gone))
            return false;
    }
    return false;
}

} // namespace

TBackupSettings TBackupSettings::Current()
{
    const TLoadSaveOptions& options = GetConfigMan().LoadSave();
    TBackupSettings settings;
    settings.MakeBackups = (options.flags & kFlagMakeBackups) != 0;
    settings.FolderPerDocument = (options.flags & kFlagFolderPerDocument) != 0;
    settings.DeleteOld = (options.flags & kFlagDeleteOld) != 0;
    settings.Days = options.backupAutoRemoveAfter;
    settings.CopiesIndex = options.backupMaxFiles;
    settings.IntervalIndex = options.backupMinDiff;
    settings.Folder = options.backupFolder;
    return settings;
}

int TBackupSettings::CopiesKept() const
{
    return kCopiesKept[size_t(std::clamp(CopiesIndex, 0, int32_t(kCopiesKept.size()) - 1))];
}

int TBackupSettings::IntervalMinutes() const
{
    return kIntervalMinutes[size_t(std::clamp(IntervalIndex, 0, int32_t(kIntervalMinutes.size()) - 1))];
}

TBackupOutcome MakeBackupCopy(const fs::path& source, const fs::path& baseName, unsigned flags)
{
    return MakeBackupCopy(TBackupSettings::Current(), source, baseName, flags);
}

TBackupOutcome MakeBackupCopy(
    const TBackupSettings& settings, const fs::path& source, const fs::path& baseName, unsigned flags)
{
    TBackupOutcome outcome;
    if (!settings.MakeBackups && !(flags & (bkEvenWhenOff | bkTidyOnly)))
        return outcome;
    if (settings.Folder.empty())
        return outcome;
    std::error_code ec;
    bool planned = !(flags & bkTidyOnly) && !source.empty() && fs::is_regular_file(source, ec);
    if (planned)
        fs::create_directories(settings.Folder, ec);

    std::vector<fs::path> files;
    ListFilesRecursive(settings.Folder, ".*", files, lfHidden);
    if (settings.DeleteOld)
        DeleteOldCopies(files, settings.Days);
    const std::vector<TBackupEntry> sorted = SortBackupFiles(files);

    const fs::path ownName = (flags & bkOwnName) ? source.filename() : baseName.filename();
    const std::string ownKey = GroupKey(ownName);
    std::map<std::string, std::vector<TBackupEntry>> groups;
    for (const TBackupEntry& entry : sorted)
        groups[GroupKey(entry.path)].push_back(entry);

    const int kept = settings.CopiesKept();
    if (planned && !(flags & bkNoIntervalTest)) {
        auto own = groups.find(ownKey);
        if (own != groups.end() && !own->second.empty()) {
            std::vector<TBackupEntry>& copies = own->second;
            std::stable_sort(copies.begin(), copies.end(),
                [](const TBackupEntry& a, const TBackupEntry& b) { return a.suffix < b.suffix; });
            const TDateTime newest = SuffixTime(copies.back().suffix);
            const double minutes = (GetFileModifiedTime(source) - newest) * 24.0 * 60.0;
            if (minutes < double(settings.IntervalMinutes()))
                planned = false;
        }
    }
    if (kept != 0) {
        for (auto& [key, copies] : groups) {
            std::stable_sort(copies.begin(), copies.end(),
                [](const TBackupEntry& a, const TBackupEntry& b) { return a.suffix < b.suffix; });
            // This document's group makes room for the copy about to be made.
            const size_t limit = size_t(key == ownKey && planned ? kept - 1 : kept);
            for (size_t i = 0; copies.size() - i > limit; ++i)
                RecycleFile(copies[i].file);
        }
    }
    RemoveEmptySubfolders(settings.Folder);
    if (!planned)
        return outcome;

    fs::path folder = settings.Folder;
    if (settings.FolderPerDocument && kept != 0)
        folder /= ownName;
    const fs::path destination = BackupDestination(folder, ownName, source);
    const bool move = (flags & bkMoveSource) != 0;
    while (!CopyOrMove(source, destination, move)) {
        if (flags & bkQuiet) {
            outcome.Ok = false;
            return outcome;
        }
        const std::string text = FormatText(UiText(kTextBackupFailed), destination.string());
        if (ShowMessageBox(text, TMessageKind::Error, mbCancelRetry) != mrRetry) {
            outcome.Ok = false;
            return outcome;
        }
    }
    outcome.Copy = destination;
    return outcome;
}

} // namespace vel
