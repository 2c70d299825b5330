/*
 * Checks that IsPortableInstallation needs a settings file beside the program, unless the second
 * argument marks a removable drive.
 */
#include "services/startup/ProcessEnvironment.h"

#include "services/files/FileRoutines.h"
#include "support/EngineFixture.h"

namespace vel {
namespace {

TEST(ProcessEnvironmentTest, APortableCopyHasItsSettingsBesideItOutsideTheSystemFolders)
{
    test::TTempDir dir;
    EXPECT_FALSE(IsPortableInstallation(dir.Path(), false)) << "no settings file beside the program";
    WriteStringToFile(dir / "Velmoria.ini", "[General]\n");
    EXPECT_TRUE(IsPortableInstallation(dir.Path(), false));
    // The same folder gives both answers, so for /usr/bin the drive flag alone decides.
    EXPECT_FALSE(IsPortableInstallation("/usr/bin", false)) << "an installed copy never is";
    EXPECT_TRUE(IsPortableInstallation("/usr/bin", true)) << "a copy on a removable drive always is";
}

} // namespace
} // namespace vel
