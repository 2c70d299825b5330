/*
 * Checks the parsing of mountinfo text, the lookup of the mount that holds a path, and the sorting
 * of mounts by drive type and removability. One constant table feeds the parsing, lookup and drive
 * type tests, so an entry's index in the parsed list has the same meaning in them. The drive type
 * test pairs that table with a fake sysfs tree, joined to it by device number. The last test reads
 * the running system's own table instead.
 */
#include "services/folders/Mounts.h"
#include "support/EngineFixture.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vel {
namespace {

// The backslash is doubled so that the parser sees the raw escape \040, octal for 32, a space. The
// garbage line gets no index, so Disk and Card are entries 5 and 6.
constexpr std::string_view kMountInfo
    = "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
      "30 22 0:25 / /tmp rw,nosuid - tmpfs tmpfs rw\n"
      "41 22 8:17 / /media/ann/MY\\040STICK rw,nosuid,nodev shared:40 - vfat /dev/sdb1 rw\n"
      "42 22 0:40 / /srv/share rw - nfs4 server:/export rw\n"
      "43 22 11:0 / /media/ann/CD ro - iso9660 /dev/sr0 ro\n"
      "garbage line\n"
      "44 22 8:33 / /media/ann/Disk rw shared:41 - ext4 /dev/sdc1 rw\n"
      "45 22 179:1 / /media/ann/Card rw - exfat /dev/mmcblk0p1 rw\n";

TEST(Mounts, ParsesMountInfoAndSkipsBrokenLines)
{
    const auto mounts = ParseMountInfo(kMountInfo);
    // Eight lines less the garbage one. The assert stops the test before the indexing below could
    // run past the end.
    ASSERT_EQ(mounts.size(), 7u);
    EXPECT_EQ(mounts[2].mountPoint, "/media/ann/MY STICK");
    EXPECT_EQ(mounts[2].major, 8u);
    EXPECT_EQ(mounts[2].minor, 17u);
    EXPECT_EQ(mounts[2].fsType, "vfat");
    EXPECT_EQ(mounts[2].source, "/dev/sdb1");
}

TEST(Mounts, FindsTheLongestWholeComponentPrefix)
{
    const auto mounts = ParseMountInfo(kMountInfo);
    // "/tmpfoo/x" begins with the letters of "/tmp" but not with that whole component, so it falls
    // back to "/".
    const std::vector<std::pair<const char*, const char*>> cases = {
        { "/home/ann/letter.rtf", "/" },
        { "/tmp/x", "/tmp" },
        { "/tmpfoo/x", "/" },
        { "/media/ann/MY STICK/Docs/a.rtf", "/media/ann/MY STICK" },
        { "/media/ann/MY STICK", "/media/ann/MY STICK" },
        { "/media/ann/my stick/a.rtf", "/" }, // case matters
        { "/srv/share/../share/a", "/srv/share" },
    };
    for (const auto& [path, root] : cases) {
        const TMountEntry* entry = FindMountEntry(mounts, path);
        ASSERT_NE(entry, nullptr) << path;
        EXPECT_EQ(entry->mountPoint, root) << path;
    }
    EXPECT_EQ(FindMountEntry({}, "/x"), nullptr);
}

TEST(Mounts, PathPrefixIsComponentWiseAndCaseSensitive)
{
    EXPECT_TRUE(PathHasPrefix("/home/ann/x", "/home/ann"));
    EXPECT_TRUE(PathHasPrefix("/home/ann/x", "/home/ann/"));
    // A slash at the end of the prefix makes no difference, even when the path is the folder
    // itself without one.
    EXPECT_TRUE(PathHasPrefix("/home/ann", "/home/ann/"));
    EXPECT_FALSE(PathHasPrefix("/home/anna/x", "/home/ann"));
    EXPECT_FALSE(PathHasPrefix("/Home/ann/x", "/home/ann"));
    EXPECT_TRUE(PathHasPrefix("/anything", "/"));
}

// A sysfs tree with a USB stick (removable attribute set), a USB hard disk (attribute clear), an
// internal SATA disk and a memory card.
class FakeSysfs : public vel::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        root = temp.Path() / "sys";
        // The numbers must equal the major:minor fields in kMountInfo, because they are what links
        // a mount to its device.
        AddDevice("8:17", "devices/pci0000:00/0000:00:14.0/usb1/1-2/host6/block/sdb/sdb1", "1");
        AddDevice("8:33", "devices/pci0000:00/0000:00:14.0/usb2/2-1/host7/block/sdc/sdc1", "0");
        AddDevice("8:2", "devices/pci0000:00/0000:00:17.0/ata1/host0/block/sda/sda2", "0");
        AddDevice("179:1", "devices/platform/mmc_host/mmc0/mmc0:0001/block/mmcblk0/mmcblk0p1", "0");
    }

    // The link under dev/block leads to the partition's folder, while the removable file lies one
    // level up, in the disk's folder. For 8:17 that is .../block/sdb/removable, next to sdb1.
    void AddDevice(const std::string& number, const std::string& partition, const char* removable)
    {
        const auto folder = root / partition;
        std::filesystem::create_directories(folder);
        std::ofstream(folder.parent_path() / "removable") << removable << "\n";
        std::filesystem::create_directories(root / "dev" / "block");
        std::filesystem::create_symlink(folder, root / "dev" / "block" / number);
    }

    std::filesystem::path root;
};

TEST_F(FakeSysfs, DriveTypesAndRemovableMedia)
{
    const auto mounts = ParseMountInfo(kMountInfo);
    struct TCase {
        size_t index;
        TDriveType type;
        bool removable;
    };
    // Type and removability are separate answers, so a disk can be Fixed and removable at once.
    // Entries 1, 3 and 4 have no device in the fake tree, so their types have to come from the
    // mount entry itself.
    const std::vector<TCase> cases = {
        { 0, TDriveType::Fixed, false }, // internal disk
        { 1, TDriveType::RamDisk, false }, // tmpfs
        { 2, TDriveType::Removable, true }, // USB stick
        { 3, TDriveType::Remote, false }, // NFS
        { 4, TDriveType::CdRom, false }, { 5, TDriveType::Fixed, true }, // USB hard disk: fixed, but carried
        { 6, TDriveType::Fixed, true }, // memory card
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DriveTypeOfMount(mounts[c.index], root), c.type) << mounts[c.index].mountPoint;
        EXPECT_EQ(IsRemovableMount(mounts[c.index], root), c.removable) << mounts[c.index].mountPoint;
    }
}

// The result depends on the machine, so the test asks just for what holds wherever a root file
// system is mounted.
TEST(Mounts, TheRunningSystemHasARootMount)
{
    EXPECT_FALSE(ReadMountTable().empty());
    EXPECT_FALSE(MountRootOf("/").empty());
    EXPECT_NE(GetDriveTypeOf("/"), TDriveType::NoRootDir);
}

} // namespace
} // namespace vel
