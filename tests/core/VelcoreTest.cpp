#include "core/Velcore.h"

#include "formats/containers/zip/ZipWriter.h"
#include "services/texts/LanguagePack.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Once the services are connected, a language pack shipped as a zip is read through the zip reader.
TEST(Velcore, LanguagePacksOpenThroughTheZipReader)
{
    ConnectEngineServices();
    test::TTempDir dir;
    const auto langFolder = dir.Path() / "Lang";
    std::filesystem::create_directories(langFolder);
    {
        TZipFile zip;
        ASSERT_TRUE(zip.CreateArchive(langFolder / "de.zip"));
        const std::string version = "7";
        ASSERT_TRUE(zip.AddData("Version.txt",
            { reinterpret_cast<const uint8_t*>(version.data()), version.size() }, 0));
        ASSERT_TRUE(zip.Finish());
    }
    TLanguagePackRequest request;
    request.settingLanguage = "de";
    request.userDataFolder = dir.Path();
    const TLanguagePackResult result = LoadLanguagePack(request);
    EXPECT_EQ(result.language, "de");
    EXPECT_EQ(result.version, 7);
    CloseLanguagePack();
}

} // namespace
} // namespace vel
