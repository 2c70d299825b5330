/*
 * Builds the names of backup copies and reads them back: one half puts a time stamp before the
 * extension, the other recognises the stamp and takes it off again. Both rely on the same
 * 14-character form, so the format string, the shape and kBackupSuffixLength must change together.
 */
#include "services/files/BackupNames.h"

#include "services/files/FileRoutines.h"
#include "services/folders/FolderTree.h"

#include <algorithm>
#include <cstdio>

namespace vel {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// " YY-MM-DD HHMM"
bool IsTimeSuffix(std::string_view s)
{
    // A 9 stands for any digit; the other characters must match exactly. Only the form is tested,
    // so " 24-13-45 9999" passes too.
    static constexpr std::string_view kShape = " 99-99-99 9999";
    if (s.size() != kShape.size())
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (kShape[i] == '9' ? !IsDigit(s[i]) : s[i] != kShape[i])
            return false;
    }
    return true;
}

} // namespace

fs::path MakeBackupFileName(const fs::path& name, TDateTime time)
{
    const TDateTimeParts p = DecodeDateTime(time);
    char suffix[32];
    // Two digits with leading zeros keep the length fixed; 2024 becomes 24, so the century is
    // lost.
    std::snprintf(
        suffix, sizeof suffix, " %.2d-%.2d-%.2d %.2d%.2d", p.year % 100, p.month, p.day, p.hour, p.minute);
    fs::path result = name;
    // Only the last extension is split off: "a.tar.gz" becomes "a.tar 24-03-05 1012.gz".
    result.replace_filename(name.stem().string() + suffix + name.extension().string());
    return result;
}

fs::path MakeBackupFileName(const fs::path& name, const fs::path& sourceFile)
{
    return MakeBackupFileName(name, GetFileModifiedTime(sourceFile));
}

bool IsBackupCopyName(const fs::path& file)
{
    const std::string stem = file.stem().string();
    // The length test must come first, since the unsigned subtraction would wrap for a shorter
    // stem.
    return stem.size() >= kBackupSuffixLength
        && IsTimeSuffix(std::string_view(stem).substr(stem.size() - kBackupSuffixLength));
}

std::vector<TBackupEntry> SortBackupFiles(const std::vector<fs::path>& copies)
{
    std::vector<TBackupEntry> entries;
    for (const auto& file : copies) {
        const std::string stem = file.stem().string();
        const std::string_view suffix = stem.size() >= kBackupSuffixLength
            ? std::string_view(stem).substr(stem.size() - kBackupSuffixLength)
            : std::string_view();
        if (!IsTimeSuffix(suffix))
            continue;
        TBackupEntry entry;
        entry.file = file;
        // Copied because the view points into stem, which ends with this pass of the loop.
        entry.suffix = std::string(suffix);
        entry.path = file;
        entry.path.replace_filename(
            stem.substr(0, stem.size() - kBackupSuffixLength) + file.extension().string());
        entries.push_back(std::move(entry));
    }
    // With fixed widths and the year first, comparing suffixes as text gives time order: "
    // 24-03-05 1012" comes before " 24-11-01 0900".
    std::stable_sort(entries.begin(), entries.end(), [](const TBackupEntry& a, const TBackupEntry& b) {
        if (a.path != b.path)
            return a.path < b.path;
        return a.suffix < b.suffix;
    });
    return entries;
}

} // namespace vel
