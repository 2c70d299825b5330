/*
 * Checks how a file path is turned into its stored form and back, and how a path whose file is
 * gone is tried again on the program's mount. Encoding and decoding both take a context of
 * folders; some tests change it between the two calls to play a stick or data folder that has
 * moved. In the stored form % stands for the data folder and %% for the program's mount. The remap
 * tests work on real files in a temporary folder.
 */
#include "services/folders/StoredPaths.h"
#include "services/folders/AppFolders.h"
#include "support/EngineFixture.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vel {
namespace {

// A portable program running from a removable mount, with its data folder elsewhere, in the home
// folder. The tests start from this and change single fields.
TStoredPathContext StickContext(const char* mountRoot)
{
    TStoredPathContext c;
    c.userDataFolder = "/home/ann/.local/share/velmoria/";
    c.programMountRoot = mountRoot;
    c.programOnRemovable = true;
    c.portable = true;
    return c;
}

struct TEncodeCase {
    const char* name;
    const char* path;
    bool removable;
    // Goes into noProgramRelativeForm: when set, a path on the program's mount is stored in full
    // even if that mount is removable.
    bool suppressed;
    const char* stored;
};

class EncodeStoredPathTest : public ::testing::TestWithParam<TEncodeCase> { };

TEST_P(EncodeStoredPathTest, ChoosesTheForm)
{
    TStoredPathContext c = StickContext("/media/ann/STICK");
    c.programOnRemovable = GetParam().removable;
    c.noProgramRelativeForm = GetParam().suppressed;
    EXPECT_EQ(EncodeStoredPath(GetParam().path, c), GetParam().stored);
}

// The data folder form has no slash after its mark ("%Templates/Normal.rtf"), while the mount form
// keeps it ("%%/Docs/a.rtf"). velmoria2 and STICK2 share their first letters with a known folder
// but are different components, so those paths stay as they are.
INSTANTIATE_TEST_SUITE_P(Cases, EncodeStoredPathTest,
    ::testing::Values(TEncodeCase { "InDataFolder", "/home/ann/.local/share/velmoria/Templates/Normal.rtf",
                          true, false, "%Templates/Normal.rtf" },
        TEncodeCase { "DataFolderItself", "/home/ann/.local/share/velmoria", false, false, "%" },
        TEncodeCase { "SiblingOfDataFolder", "/home/ann/.local/share/velmoria2/x.rtf", false, false,
            "/home/ann/.local/share/velmoria2/x.rtf" },
        TEncodeCase { "CaseMatters", "/home/ann/.local/share/Velmoria/x.rtf", false, false,
            "/home/ann/.local/share/Velmoria/x.rtf" },
        TEncodeCase { "OnTheStick", "/media/ann/STICK/Docs/a.rtf", true, false, "%%/Docs/a.rtf" },
        TEncodeCase { "OnTheStickInstalledCopy", "/media/ann/STICK/Docs/a.rtf", true, true,
            "/media/ann/STICK/Docs/a.rtf" },
        TEncodeCase { "ProgramOnFixedDisk", "/media/ann/STICK/Docs/a.rtf", false, false,
            "/media/ann/STICK/Docs/a.rtf" },
        TEncodeCase { "OtherMount", "/media/ann/STICK2/a.rtf", true, false, "/media/ann/STICK2/a.rtf" },
        TEncodeCase { "Relative", "a.rtf", true, false, "a.rtf" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StoredPaths, AStickMountedElsewhereFindsItsFiles)
{
    const auto atFirst = StickContext("/media/ann/STICK");
    const std::string stored = EncodeStoredPath("/media/ann/STICK/Docs/a.rtf", atFirst);
    ASSERT_EQ(stored, "%%/Docs/a.rtf");
    // Just the mount root differs from the first context; the stored text is the same, and %% now
    // yields the new root.
    const auto later = StickContext("/run/media/ann/STICK");
    EXPECT_EQ(DecodeStoredPath(stored, later), "/run/media/ann/STICK/Docs/a.rtf");
}

TEST(StoredPaths, DataFolderPathsSurviveAMoveOfTheDataFolder)
{
    TStoredPathContext c = StickContext("/media/ann/STICK");
    const std::string stored = EncodeStoredPath("/home/ann/.local/share/velmoria/Backup/x.rtf", c);
    // Unlike the first data folder this one has no slash at its end, so decoding "%Backup/x.rtf"
    // has to put one in.
    c.userDataFolder = "/data/ann/velmoria";
    EXPECT_EQ(DecodeStoredPath(stored, c), "/data/ann/velmoria/Backup/x.rtf");
    EXPECT_EQ(DecodeStoredPath("/plain/path.rtf", c), "/plain/path.rtf");
    // A %% form without its slash is accepted too and gets one when decoded.
    EXPECT_EQ(DecodeStoredPath("%%Docs/a.rtf", c), "/media/ann/STICK/Docs/a.rtf");
}

class RemapPortableDriveTest : public vel::test::EngineTest { };

TEST_F(RemapPortableDriveTest, MovesMissingFilesToTheProgramsMount)
{
    const auto newMount = temp.Path() / "media" / "NEW";
    std::filesystem::create_directories(newMount / "Docs");
    std::ofstream(newMount / "Docs" / "a.rtf") << "x";
    TStoredPathContext c;
    c.portable = true;
    c.programMountRoot = newMount;

    // The OLD folder is not created in this test, so the file is missing there, while its tail
    // Docs/a.rtf exists under NEW.
    std::filesystem::path path = temp.Path() / "media" / "OLD" / "Docs" / "a.rtf";
    EXPECT_TRUE(RemapPortableDrive(path, c));
    EXPECT_EQ(path, newMount / "Docs" / "a.rtf");

    std::filesystem::path missingEverywhere = temp.Path() / "media" / "OLD" / "Docs" / "b.rtf";
    // With no such file on the new mount either, the call returns false and leaves the path
    // untouched.
    EXPECT_FALSE(RemapPortableDrive(missingEverywhere, c));
    EXPECT_EQ(missingEverywhere, temp.Path() / "media" / "OLD" / "Docs" / "b.rtf");

    c.portable = false;
    // The same missing path that was remapped above, so the portable flag alone makes the
    // difference.
    std::filesystem::path installed = temp.Path() / "media" / "OLD" / "Docs" / "a.rtf";
    EXPECT_FALSE(RemapPortableDrive(installed, c));
}

TEST_F(RemapPortableDriveTest, LeavesExistingFilesAlone)
{
    const auto newMount = temp.Path() / "media" / "NEW";
    const auto oldMount = temp.Path() / "media" / "OLD";
    // The file exists on both mounts, so a remap would find a target; the path must stay because
    // its own file is still there.
    for (const auto& m : { newMount, oldMount }) {
        std::filesystem::create_directories(m);
        std::ofstream(m / "a.rtf") << "x";
    }
    TStoredPathContext c;
    c.portable = true;
    c.programMountRoot = newMount;
    std::filesystem::path path = oldMount / "a.rtf";
    EXPECT_FALSE(RemapPortableDrive(path, c));
    EXPECT_EQ(path, oldMount / "a.rtf");
}

} // namespace
} // namespace vel
