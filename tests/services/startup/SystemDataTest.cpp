/*
 * Exercises a store of keyed records, first as bytes in memory and then as the file vlm.dat below
 * a temporary config folder. Record builds the expected layout, so parsing and rewriting are
 * compared byte for byte. The fixture points the folder setup into the temp folder, LoadSystemData
 * fills the shared object behind SystemData(), and the tests write to it and load it again. The
 * last two tests put a current and a requested data folder into those records and let
 * CheckDataFolder decide on the move, with a scripted dialog giving the answer.
 */
#include "services/startup/SystemData.h"

#include "platform/Files.h"
#include "services/files/FileRoutines.h"
#include "services/folders/AppFolders.h"
#include "support/EngineFixture.h"

namespace vel {
namespace {

// Lays out four key bytes and four length bytes, both lowest byte first, then the data without a
// terminator: a scale of "125" takes 8 + 3 = 11 bytes.
std::string Record(uint8_t key, std::string_view data)
{
    std::string out;
    const auto put = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    };
    put(0xABCD00u | key); // only the low byte of the key counts
    put(uint32_t(data.size()));
    out += data;
    return out;
}

TEST(SystemDataTest, UiScaleTakesOnlyValuesFrom100To150)
{
    EXPECT_EQ(UiScaleFromText("125"), 125);
    EXPECT_EQ(UiScaleFromText("150"), 150);
    EXPECT_EQ(UiScaleFromText("160"), 100);
    EXPECT_EQ(UiScaleFromText("99"), 100);
    EXPECT_EQ(UiScaleFromText("abc"), 100);
    EXPECT_EQ(UiScaleFromText("12x"), 100);
    EXPECT_EQ(UiScaleFromText(""), 100);
}

TEST(SystemDataTest, ACutFileKeepsItsWholeLeadingRecords)
{
    TSysData data("unused");
    const std::string whole = Record(sdkDataFolder, "/home/ada/Velmoria") + Record(sdkUiScale, "125");
    // The third record is cut after 12 bytes: its 8 header bytes are complete, but only 4 of its
    // 17 data bytes are there. The partial record must vanish from Bytes() as well as from Read.
    data.SetBytes(whole + Record(sdkRequestedDataFolder, "/mnt/usb/Velmoria").substr(0, 12));
    EXPECT_EQ(data.Bytes(), whole);
    EXPECT_EQ(data.Read(sdkDataFolder), "/home/ada/Velmoria");
    EXPECT_EQ(data.Read(sdkUiScale), "125");
    EXPECT_EQ(data.Read(sdkRequestedDataFolder), "");

    // A negative length ends the records too.
    std::string negative = Record(sdkUiScale, "110");
    negative += Record(sdkDataFolder, "x");
    // With one data byte at the end, the length field is the four bytes before it; all set to 0xFF
    // they read as -1.
    negative[negative.size() - 2] = char(0xFF); // the second record's length becomes negative
    negative[negative.size() - 3] = char(0xFF);
    negative[negative.size() - 4] = char(0xFF);
    negative[negative.size() - 5] = char(0xFF);
    data.SetBytes(negative);
    EXPECT_EQ(data.Bytes(), Record(sdkUiScale, "110"));
}

TEST(SystemDataTest, WritingKeepsTheRecordInPlaceWhenItsLengthStays)
{
    TSysData data("unused");
    data.SetBytes(Record(sdkUiScale, "110") + Record(sdkDataFolder, "/a"));
    data.Write(sdkUiScale, "125");
    EXPECT_EQ(data.Bytes(), Record(sdkUiScale, "125") + Record(sdkDataFolder, "/a")) << "replaced in place";
    // "99" is one byte shorter than "125", so the record cannot be overwritten in place and the
    // folder record moves to the front. Read returns "99" unchanged: the 100 to 150 limit belongs
    // to UiScaleFromText, not to the store.
    data.Write(sdkUiScale, "99");
    EXPECT_EQ(data.Read(sdkUiScale), "99");
    EXPECT_EQ(data.Bytes().substr(0, 8 + 2), Record(sdkDataFolder, "/a"))
        << "another length: moved to the end";
}

class SystemDataFileTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        TFolderSetup setup;
        setup.configHome = temp.Path() / "config";
        setup.dataHome = temp.Path() / "data";
        setup.programFolder = temp.Path() / "bin";
        SetFolderSetup(setup);
    }
    void TearDown() override
    {
        // The shared system data is released before the folder setup goes back to its default, so
        // neither carries this test's temp paths into the next one.
        FreeSystemData();
        SetFolderSetup(DefaultFolderSetup());
        EngineTest::TearDown();
    }
    fs::path DatFile() const { return temp.Path() / "config" / "velmoria" / "vlm.dat"; }
};

TEST_F(SystemDataFileTest, LoadsScaleAndSavesWithItsTimeStamp)
{
    LoadSystemData();
    EXPECT_EQ(UiScalePercent(), 100) << "no file: the scale is 100";
    EXPECT_EQ(ScaleByUiScale(17), 17);
    SystemData()->Write(sdkUiScale, "125");
    ASSERT_TRUE(SystemData()->Save(45000.5));
    LoadSystemData();
    EXPECT_EQ(UiScalePercent(), 125);
    EXPECT_EQ(ScaleByUiScale(16), 20);
    EXPECT_EQ(ScaleByUiScale(16, 120), 19) << "a cap limits the percentage used (16 x 1.2 = 19.2)";
    // Only the size of the stamp is checked, eight bytes; its value is not compared with 45000.5.
    EXPECT_EQ(SystemData()->Read(sdkLastSaved).size(), 8u);
    EXPECT_TRUE(fs::exists(DatFile()));
}

// Returns a preset answer and logs each question, so a test can also prove that the dialog was not
// shown. An empty answer stands for cancelling.
class TScriptedMoveDialog final : public IDataFolderMoveDialog {
public:
    std::optional<TDataFolderMove> Ask(const fs::path& from, const fs::path& to) override
    {
        asked.push_back(from.string() + " -> " + to.string());
        return answer;
    }
    std::optional<TDataFolderMove> answer;
    std::vector<std::string> asked;
};

TEST_F(SystemDataFileTest, RequestedDataFolderMovesAtTheNextStartWithoutOtherInstances)
{
    const fs::path oldFolder = temp.Path() / "old";
    const fs::path newFolder = temp.Path() / "new";
    fs::create_directories(oldFolder / "Backup");
    WriteStringToFile(oldFolder / "Backup" / "a.rtf", "{\\rtf1}");
    LoadSystemData();
    SystemData()->Write(sdkDataFolder, oldFolder.string());
    SystemData()->Write(sdkRequestedDataFolder, newFolder.string());

    TScriptedMoveDialog dialog;
    dialog.answer = TDataFolderMove { TDataFolderMove::Move, false };
    // The callback gives the number of other running instances. With 1 the request stays in the
    // records, which is why the second call, with 0, can still carry out the move.
    EXPECT_FALSE(CheckDataFolder(
        false, [] { return 1; }, dialog))
        << "another instance runs: the move waits";
    EXPECT_TRUE(dialog.asked.empty());
    EXPECT_EQ(GetAppFolder(afUserData), WithTrailingSeparator(oldFolder));

    EXPECT_TRUE(CheckDataFolder(
        false, [] { return 0; }, dialog));
    EXPECT_EQ(dialog.asked.size(), 1u);
    EXPECT_TRUE(fs::exists(newFolder / "Backup" / "a.rtf"));
    EXPECT_FALSE(fs::exists(oldFolder / "Backup" / "a.rtf"));
    EXPECT_EQ(GetAppFolder(afUserData), WithTrailingSeparator(newFolder));
    // Loading again replaces the records in memory, so the check sees what CheckDataFolder saved
    // by itself; the test never calls Save.
    LoadSystemData();
    EXPECT_EQ(SystemData()->Read(sdkDataFolder), newFolder.string()) << "the move is recorded in the file";
}

TEST_F(SystemDataFileTest, CancellingTheMoveChangesNothing)
{
    const fs::path oldFolder = temp.Path() / "old";
    fs::create_directories(oldFolder);
    WriteStringToFile(oldFolder / "x.txt", "x");
    LoadSystemData();
    SystemData()->Write(sdkDataFolder, oldFolder.string());
    SystemData()->Write(sdkRequestedDataFolder, (temp.Path() / "new").string());
    TScriptedMoveDialog dialog; // answers nothing: cancelled
    EXPECT_FALSE(CheckDataFolder(
        false, [] { return 0; }, dialog));
    EXPECT_EQ(SystemData()->Read(sdkDataFolder), oldFolder.string());
    EXPECT_TRUE(fs::exists(oldFolder / "x.txt"));
    EXPECT_FALSE(fs::exists(temp.Path() / "new"));
}

} // namespace
} // namespace vel
