// The file commands the way the program runs them: a document read by the load method, then Save and
// the read-only switch chosen by command id through the command manager, which asks its enabling
// rules first and runs them on its target document.
#include "commands/CommandTestSupport.h"
#include "document/doc/ModeFlags.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "services/CommandIds.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

class FileCommandHandlersTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // Not under the system's temp folder: Save would ask for a safer place for a file there.
        folder = NewDocumentFolder("filehandlers-");
        std::filesystem::create_directories(folder);
        file = folder / "saved by id.rtf";
        WriteBytes(file, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Saved by id\\par}");
        loaded = NewDocWithForm();
        TDocOpeningOptions options;
        options.Format = 7;
        options.FileName = file;
        ASSERT_TRUE(LoadDocument(*loaded, options, DefaultLoadFlags(*loaded)));
        services->openDocs.insert(loaded.get());
        host.docs = { loaded.get() };
        host.active = loaded.get();
    }
    void TearDown() override
    {
        services->openDocs.erase(loaded.get());
        loaded.reset();
        CommandTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::string FileBytes() const
    {
        std::string bytes;
        std::error_code ec;
        ReadFileBytes(file, bytes, ec);
        return bytes;
    }

    std::filesystem::path folder;
    std::filesystem::path file;
    std::unique_ptr<TDoc> loaded;
};

TEST_F(FileCommandHandlersTest, SaveAndTheReadOnlySwitchRunOnTheTargetDocument)
{
    EXPECT_FALSE(commands->IsCommandEnabled(cmSaveDocument)) << "nothing to save yet";
    const std::string before = FileBytes();

    // A line break typed by command (3000-3027 insert special characters) makes it worth saving.
    RunCommand(cmInsertParagraphEndMark);
    ASSERT_TRUE(loaded->Modified);
    ASSERT_TRUE(commands->IsCommandEnabled(cmSaveDocument)) << commands->GetReasonText();
    RunCommand(cmSaveDocument);
    EXPECT_FALSE(loaded->Modified);
    EXPECT_NE(FileBytes(), before);
    EXPECT_EQ(FileBytes().rfind("{\\rtf", 0), 0u);

    ASSERT_TRUE(commands->IsCommandEnabled(cmReadOnlyDocument)) << commands->GetReasonText();
    RunCommand(cmReadOnlyDocument);
    EXPECT_TRUE(loaded->Flag(TModeFlag::ReadOnly));
    EXPECT_EQ(commands->GetCommandState(cmReadOnlyDocument), 1);
    RunCommand(cmReadOnlyDocument);
    EXPECT_FALSE(loaded->Flag(TModeFlag::ReadOnly));
    EXPECT_EQ(commands->GetCommandState(cmReadOnlyDocument), 0);
}

} // namespace
} // namespace vel::test
