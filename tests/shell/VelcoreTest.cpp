#include "shell/EngineStart.h"

#include "containers/zip/ZipWriter.h"
#include "document/doc/Doc.h"
#include "document/model/LayoutService.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Files.h"
#include "services/EngineServices.h"
#include "services/texts/LanguagePack.h"
#include "support/EngineFixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vel {
namespace {

// The program installs an implementation of every engine service, so nothing a lower layer asks of
// a higher one is ever skipped.
TEST(Velcore, TheProgramProvidesEveryEngineService)
{
    EXPECT_EQ(ProgramEngineServices().Missing(), std::vector<std::string> {});
    // What the program starts with is what every other part of this test program uses.
    const TEngineServices program = ProgramEngineServices();
    const TEngineServices& installed = InstalledEngineServices();
#define VEL_SAME_SERVICE(Type, Name) EXPECT_EQ(program.Name, installed.Name) << #Name;
    VEL_ENGINE_SERVICES(VEL_SAME_SERVICE)
#undef VEL_SAME_SERVICE
}

// Installing a set with a service missing is refused, naming it, and leaves the installed set alone.
TEST(Velcore, AnIncompleteSetIsRefusedByName)
{
    TEngineServices services = ProgramEngineServices();
    services.Layout = nullptr;
    services.Hyphenator = nullptr;
    try {
        InstallEngineServices(services);
        FAIL() << "an incomplete set was installed";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("Layout, Hyphenator"), std::string::npos) << e.what();
    }
    EXPECT_NE(InstalledEngineServices().Layout, nullptr);
    TEngineServicesScope without(services);
    EXPECT_THROW(EngineService<ILayoutService>(), TMissingEngineService);
}

// With the program's services, a language pack shipped as a zip is read through the zip reader.
TEST(Velcore, LanguagePacksOpenThroughTheZipReader)
{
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
