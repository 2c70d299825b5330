/*
 * Turns the kernel's mount table into entries, finds the entry a path belongs to and judges its
 * medium from the file-system type and sysfs. The functions that take a path make it absolute,
 * read the table afresh and pick the entry with FindMountEntry. DriveTypeOfMount does the
 * classifying, and IsRemovableMount adds a look at the bus for disks it calls fixed. The only
 * state kept between calls is the mutex-guarded map of answers that IsRemovableDrive fills and
 * ClearRemovableDriveCache empties.
 */
#include "services/folders/Mounts.h"

#include "platform/Files.h"

#include <map>
#include <mutex>
#include <sstream>
#include <system_error>

namespace vel {

namespace {

// mountinfo escapes blanks, tabs, newlines and backslashes as \ooo.
std::string UnescapeMountField(std::string_view field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // The first digit may not exceed 3, which keeps the value within one byte (\377 is 255).
        // Anything that is not a complete escape is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3'
            && field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
            out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// Runs of blanks count as one separator, so no field is empty. The fields are views into the line
// and must not outlive its text.
std::vector<std::string_view> SplitBlanks(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// Failure gives an empty string, so callers cannot tell an unreadable file from an empty one; for
// the mount table both mean no mounts.
std::string ReadSmallFile(const fs::path& file)
{
    std::string text;
    std::error_code ec;
    if (!ReadFileBytes(file, text, ec))
        return {};
    return text;
}

// The sysfs folder of a block device, with symbolic links resolved, or empty.
fs::path BlockDeviceFolder(const TMountEntry& mount, const fs::path& sysfsRoot)
{
    // Major number 0 marks file systems without a block device of their own, for which there is no
    // folder to look up.
    if (mount.major == 0)
        return {};
    std::error_code ec;
    const fs::path link
        = sysfsRoot / "dev" / "block" / (std::to_string(mount.major) + ":" + std::to_string(mount.minor));
    // Resolving the link yields the device's real place in the tree, which the callers depend on:
    // the parent folder of a partition is its disk, and the components above name the bus.
    fs::path folder = fs::canonical(link, ec);
    return ec ? fs::path() : folder;
}

// The "removable" attribute of the device, or of the disk a partition belongs to.
bool HasRemovableAttribute(const fs::path& deviceFolder)
{
    // A partition has no "removable" file of its own, so for "sda1" the value is read from its
    // parent "sda". The first folder that gives a value decides.
    for (const fs::path& folder : { deviceFolder, deviceFolder.parent_path() }) {
        const std::string value = ReadSmallFile(folder / "removable");
        if (!value.empty())
            return value[0] == '1';
    }
    return false;
}

bool OnCarriedBus(const fs::path& deviceFolder)
{
    // A component only has to begin with one of these prefixes, so "usb1" and "mmc0" both match.
    for (const auto& part : deviceFolder) {
        const std::string name = part.string();
        if (name.rfind("usb", 0) == 0 || name.rfind("fw", 0) == 0 || name.rfind("firewire", 0) == 0
            || name.rfind("mmc", 0) == 0)
            return true;
    }
    return false;
}

// Guards every access to the map below, whose keys are mount points.
std::mutex gRemovableMutex;
std::map<fs::path, bool> gRemovableCache;

} // namespace

std::vector<TMountEntry> ParseMountInfo(std::string_view text)
{
    std::vector<TMountEntry> mounts;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // id parent major:minor root mount-point options [optional...] - fstype source super-options
        const auto fields = SplitBlanks(line);
        // Six fixed fields and the "-" are the least a line can have.
        if (fields.size() < 7)
            continue;
        // The number of optional fields varies, so the "-" has to be searched for. In "25 1 8:1 /
        // /home rw shared:1 - ext4 /dev/sda1 rw" it is field 7, which puts the type at 8 and the
        // source at 9.
        size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-")
            ++dash;
        if (dash + 1 >= fields.size())
            continue;
        TMountEntry entry;
        const std::string_view device = fields[2];
        const size_t colon = device.find(':');
        if (colon == std::string_view::npos)
            continue;
        // stoul throws when there are no digits or the number is too large; such a line is dropped
        // and parsing goes on with the next.
        try {
            entry.major = uint32_t(std::stoul(std::string(device.substr(0, colon))));
            entry.minor = uint32_t(std::stoul(std::string(device.substr(colon + 1))));
        } catch (const std::exception&) {
            continue;
        }
        entry.mountPoint = UnescapeMountField(fields[4]);
        if (!entry.mountPoint.is_absolute())
            continue;
        entry.fsType = std::string(fields[dash + 1]);
        if (dash + 2 < fields.size())
            entry.source = UnescapeMountField(fields[dash + 2]);
        mounts.push_back(std::move(entry));
    }
    return mounts;
}

std::vector<TMountEntry> ReadMountTable()
{
    return ParseMountInfo(ReadSmallFile("/proc/self/mountinfo"));
}

bool PathHasPrefix(const fs::path& path, const fs::path& prefix)
{
    // Normalizing removes "." and ".." by text alone, so "/home/ann/../bob" is not under
    // "/home/ann". Symbolic links are not resolved.
    const fs::path p = path.lexically_normal();
    const fs::path q = prefix.lexically_normal();
    auto pi = p.begin();
    for (auto qi = q.begin(); qi != q.end(); ++qi) {
        if (qi->empty()) // the empty element a trailing separator leaves
            continue;
        if (pi == p.end() || *pi != *qi)
            return false;
        ++pi;
    }
    return true;
}

// The result points into `mounts`, so it is valid only while that vector lives unchanged.
const TMountEntry* FindMountEntry(const std::vector<TMountEntry>& mounts, const fs::path& path)
{
    const TMountEntry* best = nullptr;
    size_t bestLength = 0;
    for (const auto& mount : mounts) {
        if (!PathHasPrefix(path, mount.mountPoint))
            continue;
        // Length is counted in components: "/" is 1, "/home" is 2. The >= below lets a later entry
        // with the same mount point replace an earlier one.
        const size_t length = size_t(std::distance(mount.mountPoint.begin(), mount.mountPoint.end()));
        if (!best || length >= bestLength) {
            best = &mount;
            bestLength = length;
        }
    }
    return best;
}

fs::path MountRootOf(const fs::path& path)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    const auto mounts = ReadMountTable();
    const TMountEntry* entry = FindMountEntry(mounts, ec ? path : absolute);
    // The mount point is returned by value because the table it comes from ends with this
    // function.
    return entry ? entry->mountPoint : fs::path("/");
}

TDriveType DriveTypeOfMount(const TMountEntry& mount, const fs::path& sysfsRoot)
{
    // The type names are checked first, since network and memory file systems usually have no
    // block device to ask.
    const std::string& type = mount.fsType;
    if (type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb3" || type == "smbfs"
        || type == "fuse.sshfs" || type == "9p" || type == "afs" || type == "ceph" || type == "fuse.rclone"
        || type == "davfs")
        return TDriveType::Remote;
    if (type == "iso9660" || type == "udf")
        return TDriveType::CdRom;
    if (type == "tmpfs" || type == "ramfs")
        return TDriveType::RamDisk;
    const fs::path device = BlockDeviceFolder(mount, sysfsRoot);
    // Without a device folder, major number 0 is taken as fixed, while a real device number that
    // sysfs does not list gives Unknown.
    if (device.empty())
        return mount.major == 0 ? TDriveType::Fixed : TDriveType::Unknown;
    return HasRemovableAttribute(device) ? TDriveType::Removable : TDriveType::Fixed;
}

TDriveType GetDriveTypeOf(const fs::path& path)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    const auto mounts = ReadMountTable();
    const TMountEntry* entry = FindMountEntry(mounts, ec ? path : absolute);
    return entry ? DriveTypeOfMount(*entry) : TDriveType::NoRootDir;
}

bool IsRemovableMount(const TMountEntry& mount, const fs::path& sysfsRoot)
{
    switch (DriveTypeOfMount(mount, sysfsRoot)) {
    case TDriveType::Removable:
        return true;
    // Many USB disks report themselves as not removable, so for a fixed disk the bus decides.
    case TDriveType::Fixed: {
        const fs::path device = BlockDeviceFolder(mount, sysfsRoot);
        return !device.empty() && OnCarriedBus(device);
    }
    default:
        return false;
    }
}

bool IsRemovableDrive(const fs::path& path)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    const auto mounts = ReadMountTable();
    const TMountEntry* entry = FindMountEntry(mounts, ec ? path : absolute);
    // This answer is not cached, so the path is looked up again on the next call.
    if (!entry)
        return false;
    std::lock_guard lock(gRemovableMutex);
    const auto it = gRemovableCache.find(entry->mountPoint);
    if (it != gRemovableCache.end())
        return it->second;
    // Only this classification is saved by the cache; the mount table is still read on each call.
    // A different medium mounted later at the same point gets the old answer until
    // ClearRemovableDriveCache is called.
    const bool removable = IsRemovableMount(*entry);
    gRemovableCache.emplace(entry->mountPoint, removable);
    return removable;
}

void ClearRemovableDriveCache()
{
    std::lock_guard lock(gRemovableMutex);
    gRemovableCache.clear();
}

} // namespace vel
