// Where a path's file system is mounted and what kind of medium it is. The mount point plays the
// part a drive letter plays elsewhere: a portable copy on a stick finds its files again through it
// when the stick is mounted somewhere else.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

struct TMountEntry {
    fs::path mountPoint;
    uint32_t major = 0;
    uint32_t minor = 0;
    std::string fsType;
    std::string source;
};

// Parses the lines of /proc/self/mountinfo; malformed lines are skipped.
std::vector<TMountEntry> ParseMountInfo(std::string_view text);
std::vector<TMountEntry> ReadMountTable();

// The entry whose mount point is the longest whole-component prefix of the absolute path (the last
// one listed wins, as later mounts hide earlier ones); nullptr when none.
const TMountEntry* FindMountEntry(const std::vector<TMountEntry>& mounts, const fs::path& path);
// The mount point of the path's file system, "/" when unknown.
fs::path MountRootOf(const fs::path& path);

enum class TDriveType : uint8_t {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6
};

// The kind of medium from the file-system type and the block device's "removable" attribute
// under `sysfsRoot` ("/sys" normally).
TDriveType DriveTypeOfMount(const TMountEntry& mount, const fs::path& sysfsRoot = "/sys");
TDriveType GetDriveTypeOf(const fs::path& path);

// Removable media, or a fixed disk attached through USB, FireWire or a memory-card host: a medium
// that can be carried to another machine.
bool IsRemovableMount(const TMountEntry& mount, const fs::path& sysfsRoot = "/sys");
// Cached per mount point for the rest of the run.
bool IsRemovableDrive(const fs::path& path);
void ClearRemovableDriveCache();

// Whether `prefix` is `path` or one of its ancestors, compared component by component (case
// matters: "/home/ann" is not a prefix of "/home/anna" nor of "/Home/ann").
bool PathHasPrefix(const fs::path& path, const fs::path& prefix);

} // namespace vel
