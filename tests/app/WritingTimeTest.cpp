// The writing statistics of a document through the window: typed characters and editing commands
// count, the status bar shows them, a save records them for the file, opening it again brings them
// back, and the status bar menu's commands reset them.
#include "editing/typing/WritingTime.h"
#include "app/DocWindowFixture.h"
#include "platform/Clock.h"
#include "services/CommandIds.h"
#include "services/settings/FileLists.h"
#include "shell/statusbar/StatusCells.h"
#include "support/TestFolders.h"

#include <filesystem>

namespace vel::test {
namespace {

class TFakeClock final : public IClock {
public:
    uint64_t TickMs() const override { return now; }
    uint64_t now = 100000;
};

class WritingTimeTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        SetClock(&clock);
        DocHistories().writingData.clear();
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
        SetClock(nullptr);
        DocHistories().writingData.clear();
        DocWindowTest::TearDown();
    }
    void OpenHeadingCopy()
    {
        const fs::path copy = folder / "heading.rtf";
        fs::copy_file(
            CorpusDir() / "pandoc" / "rtf" / "heading.rtf", copy, fs::copy_options::overwrite_existing);
        // The corpus is read-only; the copy is the user's own file.
        fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add);
        Open(copy);
    }
    std::string Cell(int cell) { return StatusCellText(cell, StatusStateOfDoc(*doc, false)); }
    TFakeClock clock;
    // Outside the temporary folders: a file there is saved through Save As.
    const fs::path folder = test::NewDocumentFolder("writing-time");
};

TEST_F(WritingTimeTest, TypingAndCommandsCountASaveRecordsThemAndOpeningBringsThemBack)
{
    OpenHeadingCopy();
    TCommandManager* commands = GetCommandManager();
    ASSERT_NE(commands, nullptr);
    EXPECT_FALSE(commands->IsCommandEnabled(cmWritingDataResetWritingTimeSpeedForActiveDocument));
    EXPECT_FALSE(commands->IsCommandEnabled(cmWritingDataResetWritingTimeSpeedForALLDocuments));

    Type("a"); // the first edit counts one second
    clock.now += 10000;
    Type("b"); // ten seconds later: ten seconds
    clock.now += 40000;
    Type("c"); // after a pause of over 30 s: one second again
    EXPECT_DOUBLE_EQ(WritingTimeMs(*doc), 12000);
    EXPECT_EQ(TypedCharacterCount(*doc), 3);
    clock.now += 2000;
    RunCommand(cmUndo); // an editing command counts as well
    EXPECT_DOUBLE_EQ(WritingTimeMs(*doc), 14000);
    EXPECT_EQ(TypedCharacterCount(*doc), 3);
    EXPECT_EQ(Cell(scWritingTime), "00:00:14");
    // The speed shows once there are 15 seconds of writing.
    EXPECT_EQ(Cell(scWritingSpeed), "");
    clock.now += 1500;
    Type("d");
    EXPECT_EQ(Cell(scWritingSpeed), "15 chars/min"); // 4 characters in 15.5 s
    EXPECT_TRUE(commands->IsCommandEnabled(cmWritingDataResetWritingTimeSpeedForActiveDocument));

    RunCommand(cmSaveDocument);
    const fs::path file = doc->FileName;
    ASSERT_EQ(DocHistories().writingData.count(file), 1u);
    const std::string record = DocHistories().writingData[file];
    ASSERT_EQ(record.size(), kWritingDataRecordSize);
    // 15.5 s are stored as 16 whole seconds (halves to the even number), with the typed count.
    EXPECT_EQ(uint8_t(record[0]), 16);
    EXPECT_EQ(uint8_t(record[4]), 4);

    dispatcher->CloseDoc(doc, true);
    Settle();
    Open(file);
    EXPECT_DOUBLE_EQ(WritingTimeMs(*doc), 16000);
    EXPECT_EQ(TypedCharacterCount(*doc), 4);
    EXPECT_EQ(Cell(scWritingTime), "00:00:16");

    RunCommand(cmWritingDataResetWritingTimeSpeedForActiveDocument);
    EXPECT_DOUBLE_EQ(WritingTimeMs(*doc), 0);
    EXPECT_EQ(TypedCharacterCount(*doc), 0);
    EXPECT_EQ(DocHistories().writingData.count(file), 0u);
    EXPECT_FALSE(commands->IsCommandEnabled(cmWritingDataResetWritingTimeSpeedForALLDocuments));
    // The first edit after the reset counts a second again.
    Type("e");
    EXPECT_DOUBLE_EQ(WritingTimeMs(*doc), 1000);
    RunCommand(cmWritingDataResetWritingTimeSpeedForALLDocuments);
    EXPECT_DOUBLE_EQ(WritingTimeMs(*doc), 0);
}

TEST_F(WritingTimeTest, StoredSecondsRoundHalvesToEven)
{
    OpenHeadingCopy();
    RunCommand(cmSaveDocument);
    for (const auto& [ms, seconds] : { std::pair { 2500, 2 }, { 3500, 4 }, { 1000, 1 }, { 4400, 4 } }) {
        ResetEditingTime(*doc);
        AddEditingTime(*doc); // 1000 ms
        clock.now += uint64_t(ms - 1000);
        AddEditingTime(*doc);
        StoreEditingTime(*doc);
        EXPECT_EQ(uint8_t(DocHistories().writingData[doc->FileName][0]), seconds) << ms;
    }
}

TEST_F(WritingTimeTest, MostUsedLanguageCountsParagraphsAndBreaksTiesByTheEarliestLastParagraph)
{
    struct TCase {
        const char* languages; // e = English (1033), g = German (1031)
        int32_t expected;
    };
    for (const TCase& c :
        { TCase { "ege", 1033 }, TCase { "egge", 1031 }, TCase { "gee", 1033 }, TCase { "g", 1031 } }) {
        std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}";
        for (const char* l = c.languages; *l; ++l)
            rtf += std::string("\\pard\\plain\\f0\\lang") + (*l == 'e' ? "1033" : "1031")
                + " Words here.\\par";
        rtf += "}";
        OpenText(std::string("lang-") + c.languages + ".rtf", rtf);
        EXPECT_EQ(MostUsedLanguage(*doc), c.expected) << c.languages;
        dispatcher->CloseDoc(doc, true);
        Settle();
    }
}

} // namespace
} // namespace vel::test
