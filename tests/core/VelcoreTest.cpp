#include "core/Velcore.h"

#include "containers/zip/ZipWriter.h"
#include "document/doc/Doc.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Files.h"
#include "services/texts/LanguagePack.h"
#include "support/EngineFixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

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
        ASSERT_TRUE(zip.AddData(
            "Version.txt", { reinterpret_cast<const uint8_t*>(version.data()), version.size() }, 0));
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

namespace vel {
namespace {

class VelcoreDocTest : public test::EngineTest { };

// A document keeps its file open and locked while it lives; freeing it lets go of both.
TEST_F(VelcoreDocTest, FreeingALoadedDocumentReleasesItsFileLock)
{
    ConnectEngineServices();
    const auto file = temp / "letter.txt";
    std::error_code ec;
    ASSERT_TRUE(WriteFileAtomic(file, std::string_view("Dear reader\r\n"), ec));
    const auto lockedByOthers = [&] {
        const int fd = ::open(file.c_str(), O_RDWR);
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return locked;
    };
    {
        auto doc = NewDocWithoutForm();
        TDocOpeningOptions options;
        options.Format = 7;
        options.FileName = file;
        ASSERT_TRUE(LoadDocument(*doc, options, DefaultLoadFlags(*doc)));
        EXPECT_TRUE(lockedByOthers());
    }
    EXPECT_FALSE(lockedByOthers());
}

} // namespace
} // namespace vel
