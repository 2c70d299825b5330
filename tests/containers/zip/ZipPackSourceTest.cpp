/*
 * Builds an archive with the hand-made zip builder, saves it and opens it as a language pack, then
 * checks listing, lookup and reading. Plain text under a .zip name and a path with no file both
 * have to open as nothing.
 */
#include "containers/zip/ZipPackSource.h"
#include "containers/zip/ZipTestSupport.h"
#include "platform/Files.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

class ZipPackSourceTest : public test::EngineTest { };

TEST_F(ZipPackSourceTest, ReadsEntriesByNormalisedName)
{
    std::error_code ec;
    const auto file = temp / "German.zip";
    ASSERT_TRUE(WriteFileAtomic(file,
        test::BuildRawZip(
            { { .name = "Version.txt", .data = "3" }, { .name = "Dialogs\\Font.txt", .data = "font dialog" },
                { .name = "Broken.txt", .data = "x", .declaredCrc = 5 } }),
        ec));
    auto pack = OpenZipLanguagePack(file);
    ASSERT_TRUE(pack);
    // The list comes back sorted and with forward slashes, whatever slash the archive used.
    EXPECT_EQ(
        pack->ListEntries(), (std::vector<std::string> { "Broken.txt", "Dialogs/Font.txt", "Version.txt" }));
    std::string bytes;
    EXPECT_TRUE(pack->ReadEntry("Dialogs\\Font.txt", bytes));
    EXPECT_EQ(bytes, "font dialog");
    EXPECT_TRUE(pack->ReadEntry("version.TXT", bytes));
    EXPECT_EQ(bytes, "3");
    EXPECT_FALSE(pack->ReadEntry("../Version.txt", bytes));
    // Its data is "x" but the CRC is declared as 5, so the entry is listed above and still fails
    // to read.
    EXPECT_FALSE(pack->ReadEntry("Broken.txt", bytes));
    EXPECT_FALSE(pack->ReadEntry("General.txt", bytes));
    ASSERT_TRUE(WriteFileAtomic(temp / "not.zip", std::string_view("plain text"), ec));
    EXPECT_FALSE(OpenZipLanguagePack(temp / "not.zip"));
    EXPECT_FALSE(OpenZipLanguagePack(temp / "missing.zip"));
}

} // namespace
} // namespace vel
