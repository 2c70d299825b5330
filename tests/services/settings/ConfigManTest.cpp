/*
 * Runs the settings manager against a temporary folder and a made-up machine, and checks what it
 * writes, what it reads back and how it treats odd values. The fixture redirects the folders and
 * the system look-ups first, then starts the engine; Restart plays a further run of the program,
 * so that whatever a test sees afterwards came from the file, the switches or the defaults. Saved
 * settings are compared either as bytes or as maps of sections and keys. A table of small ini
 * texts covers the reading rules. Later tests deal with switches, backups, auto-save, the working
 * copy, the interface language and stored paths.
 */
#include "services/settings/ConfigMan.h"
#include "platform/Files.h"
#include "services/CommandIds.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"
#include "services/files/BackupCopies.h"
#include "services/files/BackupNames.h"
#include "services/folders/AppFolders.h"
#include "services/texts/LanguagePack.h"
#include "services/texts/UiTexts.h"
#include "support/EngineFixture.h"
#include "support/TestServices.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>

namespace vel {
namespace {

// Stands in for the machine, so results do not depend on who runs the tests or on which screen.
// The answers are public fields: a test changes them and then starts again, because loading is
// what picks them up.
class TFakeSystem final : public ISystemInfo {
public:
    std::u16string UserName() const override { return userName; }
    std::vector<TScreenRect> Monitors() const override { return monitors; }
    bool IsSystemDarkTheme() const override { return dark; }
    bool IsMetricSystem() const override { return metric; }
    int ScreenDpi() const override { return 96; }
    // The round-trip test stores this same folder as a path and expects it to be written as an
    // empty line, so the two values must stay equal.
    fs::path PicturesFolder() const override { return "/pictures"; }

    std::u16string userName = u"Ada";
    // The screen size becomes part of the window keys, as in x_1600x1200. The default window also
    // follows from it: 1600 / 6 rounded down is 266 for the left edge, and 4 * 266 is the width
    // 1064; in the same way 200 and 800 come from 1200.
    std::vector<TScreenRect> monitors { { 0, 0, 1600, 1200 } };
    bool dark = false;
    bool metric = true;
};

using TKeys = std::map<std::string, std::map<std::string, std::string>>;

// Every section and key of an ini text.
TKeys KeysOf(std::string_view bytes)
{
    auto ini = TIniFile::FromBytes(bytes);
    // Sorted maps make a comparison independent of the order in which sections and keys were
    // written.
    TKeys keys;
    for (const std::string& section : ini->SectionNames()) {
        // ReadStr takes only a key and reads from the open section, so each section must be opened
        // before its keys are read.
        ini->OpenSection(section);
        for (const std::string& key : ini->KeyNames(section))
            keys[section][key] = ini->ReadStr(key);
    }
    return keys;
}

// Gives each test its own settings and data folders, and an engine already started once without a
// settings file.
class ConfigManTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the folders below are built from its temporary folder.
        test::EngineTest::SetUp();
        // The fake must be in place before Restart, since loading asks for the user name, the
        // monitors and the colour scheme.
        systemOverride
            = std::make_unique<test::TServiceOverride<ISystemInfo>>(&TEngineServices::SystemInfo, system);
        TFolderSetup setup;
        setup.programFolder = temp.Path() / "prog";
        setup.installPrefix = temp.Path() / "prog";
        setup.configHome = temp.Path() / "cfg";
        setup.dataHome = temp.Path() / "share";
        SetFolderSetup(setup);
        // The program adds its own velmoria folder below the data home, and this is the path the
        // tests expect to see in results.
        data = temp.Path() / "share" / "velmoria";
        Restart();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, so the fake is gone before the base class takes
        // down the rest.
        systemOverride.reset();
        // The folder setup is not owned by the fixture; left as it is, it would go on pointing
        // into this test's temporary folder.
        SetFolderSetup(DefaultFolderSetup());
        test::EngineTest::TearDown();
    }
    // A new run of the program: a fresh manager that reads the settings file as start-up does.
    TConfigMan& Restart(const std::vector<std::string>& args = { "velmoria" })
    {
        // Everything held in memory is dropped here. Tests go on with the reference that Restart
        // returns and not with one taken in an earlier run.
        EngineTearDown();
        EngineSetUp();
        // The switches have to be known before loading, because they decide whether a file is read
        // at all and which one.
        SetSettingsSwitches(ParseSettingsSwitches(args));
        LoadEarlySettings();
        GetConfigMan().LoadAll();
        return GetConfigMan();
    }
    // Replaces the settings file by an ini text and starts again.
    TConfigMan& StartWith(std::string_view ini)
    {
        std::error_code ec;
        // An ASSERT cannot be used in a function that returns a value, so a failed write is
        // recorded and the start goes ahead.
        EXPECT_TRUE(WriteFileAtomic(IniPath(), ini, ec));
        return Restart();
    }
    // Spelled out by hand instead of being asked from the program, so the tests also check where
    // the settings file is placed.
    fs::path IniPath() const { return temp.Path() / "cfg" / "velmoria" / "Velmoria.ini"; }

    TFakeSystem system;
    // Declared after the fake it refers to, and so destroyed before it even if TearDown has not
    // released it.
    std::unique_ptr<test::TServiceOverride<ISystemInfo>> systemOverride;
    fs::path data; // the user data folder
};

TEST_F(ConfigManTest, AFreshSaveHoldsOnlyTheKeysThatAreAlwaysWritten)
{
    TConfigMan& cm = GetConfigMan();
    // Nothing has been changed since the start without a file, so what is saved here are pure
    // defaults.
    const TKeys keys = KeysOf(cm.SaveAllToBytes(cm.Live()));
    // The list is complete: a key that is newly written by default fails the test just as a
    // missing one does. RunCount is 1 because saving counts the present run, and HotKeyOverridesEx
    // is written although it is empty.
    const TKeys expected {
        { "General",
            { { "LastRunVer", "50000010" }, { "RunCount", "1" }, { "Flags", std::to_string(0x250139F0) },
                { "UsrName", "Ada" }, { "HotKeyOverridesEx", "" } } },
        { "MainWnd",
            { { "x_1600x1200", "266" }, { "y_1600x1200", "200" }, { "cx_1600x1200", "1064" },
                { "cy_1600x1200", "800" } } },
        { "NewDocParams", { { "NewDoc_Index", "1" } } },
        { "View",
            { { "Flags", std::to_string(0xA326) }, { "SBarPanels3", std::to_string(0x1FC075 | 0x100000) },
                { "CBTab", "0" }, { "DisCBTabs", "0" }, { "CBTabs2", "0" } } },
        { "Edit", { { "Flags", std::to_string(0x2095BF) } } },
        { "LoadSave", { { "Flags", std::to_string(0x42B3) }, { "kindlegen_cmdline", "\"%1\"" } } },
        { "Print", { { "Flags", "5" } } },
        { "ClipLib", { { "Flags", "3" } } },
        { "OverusedWords", { { "Flags", std::to_string(0x5B) } } },
    };
    EXPECT_EQ(keys, expected);
}

// Gives many settings values that differ from their defaults, saves, starts again and compares.
// Values have to obey the reading rules checked further down, or loading would correct them and
// the comparison would fail. A new setting belongs both in the assignments and in the checks after
// the restart.
TEST_F(ConfigManTest, EverySectionSurvivesARoundTrip)
{
    TConfigMan& cm = GetConfigMan();
    TGeneralOptions& g = cm.General();
    g.uiLang = "de";
    g.flags = 0x16345678;
    g.flagsDOn = 0x7FFFFFF0;
    // The first flag makes the saving leave out ebookMeta, which the test expects to be empty
    // after the restart.
    g.flagsDOff = int32_t(kDOffClearEbookMeta | (1 << 3));
    g.oDlgData = { 0, 3, 50, 60 };
    g.favSubfolder = u"Projekte";
    g.saveSelAsFmt = "DOCX";
    g.savePicTmplt = "Bild%s%s";
    // A file inside the user data folder is stored relative to it, so this also covers turning the
    // stored form back into a full path.
    g.importStylesFile = data / "styles.rtf";
    g.insSymbolFont = u"Wingdings";
    g.insSymbolChar = 0x263A;
    g.hiliteCol = 0x00FF00;
    g.defNumList = 3;
    g.noteKind = 2;
    g.tblData = { 7, 3, 2 };
    g.hrProps = "{\\sp{\\sn fillColor}{\\sv 255}}";
    g.dropCapProps = { 2, 4, 0, 0, 0, 0, 0, 9 };
    // The second entry holds a letter outside ASCII, so text encoding is part of the round trip.
    g.bfr = { u"alpha", u"\u00fcber" };
    g.measurements = 4;
    g.fontSizes = { 20, 24, 60 };
    g.usrName = u"Zo\u00eb";
    g.scFlags = 0x1F0 | (1 << 5) | (1 << 6);
    g.insPgNum = { 0, 4, 0 };
    g.toc = u"TOC \\o \"1-5\"";
    g.notif1 = { "n1", "n2" };
    g.favFonts = { "Arial", "Georgia" };
    // The entry is the symbol in UTF-8, a tab and its code in decimal: 8364 is 0x20AC, the euro
    // sign.
    g.favSymbols = { "\xE2\x82\xAC\t8364" };
    g.hotKeyOverridesEx = { 1, 2, 3 };
    g.complexCmdHotKeys[2] = { "a", "b" };
    g.symbolHotKeys = { "s" };
    g.ebookMeta = "0102"; // not written: FlagsDOff bit 16 clears it
    g.writingData = "0c00";
    g.toolbars = { 0xAB, 0xCD };
    cm.Live().defDocTemplates.defDocFmt = 2;
    cm.Live().defDocTemplates.templateTxt = u"Mine.rtf";
    cm.envelopes.flags = { 1, 2, 1 };
    cm.envelopes.width = 10000;
    cm.envelopes.csvNames = { u"Name", u"Street" };
    cm.mainWnd.state = 0;
    // The four numbers are left, top, right and bottom, so the height checked later is 650 - 50 =
    // 600. The rectangle lies on the 1600 by 1200 monitor; a position off the monitors is replaced
    // by the default one at load.
    cm.mainWnd.bounds = { 100, 50, 900, 650 };
    cm.Live().maximizeNewDocs = 0;
    cm.Live().newDocIndex = 7;
    cm.Live().viewModeTxt = 1;
    cm.previewZoom = 75;
    cm.toolStatePreview = { 1, 1, 0, 0, 5 };
    cm.previewMouseMode = 5;
    cm.findReplace.findTextFlags = 9;
    cm.findReplace.findHistory = { u"needle", u"hay stack" };
    cm.findReplace.replaceHistory = { u"pin" };
    cm.View().docBar = { 0, 4, 3 };
    cm.View().controlBoard = { 1, 2 };
    cm.View().cbShownPanel = 2;
    // The panel values must agree with each other, as loading repairs a contradictory choice.
    // Panel 6 is one of the two panels in the mask for the second pane, and the disabled panel 10
    // is neither of them nor the shown panel 2.
    cm.View().cbSecondPanel = 6;
    cm.View().secondPanePanels = (1 << 6) | (1 << 9);
    cm.View().disabledPanels = 1 << 10;
    // Negative values are kept as they are, whereas a small positive one such as 5 would be read
    // as 0.
    cm.View().defZoom = -3;
    cm.View().ctrls = { 1, 1, 0, 0 };
    cm.Edit().flags = 0x1;
    cm.Edit().caretFlags = { 3, 20, 1, 9 };
    cm.Edit().hLinkColor = 0x123456;
    // The reload flag is added because the list of documents to reload is read back only when it
    // is set.
    cm.LoadSave().flags = 0x5AB3 | kLsfReloadDocs;
    cm.LoadSave().docsToReload = u"%a.rtf;%b.rtf!r";
    cm.LoadSave().reloadDocToActivate = data / "a.rtf";
    cm.LoadSave().docWndPlacement = { "a.rtf", "1", "2", "3", "4" };
    // The last entry equals the pictures folder of the fake system, so it is stored as an empty
    // line and reads back empty. The entry with the elsewhere folder differs from its default and
    // is kept.
    cm.LoadSave().paths = { u"", (temp.Path() / "elsewhere").u16string(), u"", u"", u"", u"/pictures" };
    cm.LoadSave().backupMaxFiles = 9;
    cm.LoadSave().ebookMarg[2] = "1.25";
    cm.LoadSave().kindlegenCmdline = "convert %1";
    cm.LoadSave().txtEncoding = 11;
    // A multiple of four no larger than 64 passes the rounding and the clamping at load unchanged.
    cm.print.bookletSize = 16;
    cm.print.prnDuplexInfoEx = "dx";
    cm.colorScheme.modeUi[1] = 0x111111;
    cm.colorScheme.modeCs[2] = "custom colours";
    // The first value is the mode in use while the system is not dark, so after the restart the
    // current mode is 2.
    cm.colorScheme.colorMode = { 2, 0 };
    cm.colorScheme.palette = { 0x0000FF, 0x00FF00 };
    cm.colorScheme.custCols[0] = 0x10;
    cm.colorScheme.custCols[5] = 0x20;
    cm.autocorrect.flags = 0x1;
    cm.autocorrect.fileExts = { u"abc", u"xyz" };
    cm.autocorrect.display.UserBold = true;
    cm.saveAsWeb.sepFldr = false;
    cm.saveAsWeb.bkClr = 0xABCDEF;
    cm.clipLib.flags = 0;
    cm.clipLib.addGraphicClipRecentFolder = u"Bilder";
    cm.dateTime.flags = { 3, 1 };
    // The first language has format texts of its own and the second has none, so both shapes are
    // stored.
    cm.dateTime.languages = { { 1031, 2, -1, { u"dd.MM.yyyy", u"d. MMMM yyyy" } }, { 1036, -1, 1, {} } };
    cm.overusedWords.minDistance = 40;
    cm.overusedWords.customData = "00ff";
    cm.webServer.baseUrl = "https://downloads.example.test/";
    // The remembered answers belong to the message box service and not to the manager, yet they
    // are saved in the same file.
    MessageBoxes().Answers()[3] = 0x86;
    MessageBoxes().Answers()[100] = 0x81;

    std::error_code ec;
    // ASSERT is used because everything after it reads the file that this call writes.
    ASSERT_TRUE(cm.SaveAll(cm.Live(), IniPath(), &ec)) << ec.message();
    const std::string first = ReadFileBytes(IniPath());
    // Cleared so that the answers found after the restart can only have come from the file.
    MessageBoxes().ForgetAllAnswers();

    TConfigMan& again = Restart();
    const TGeneralOptions& h = again.General();
    EXPECT_EQ(h.uiLang, "de");
    EXPECT_EQ(h.flags, 0x16345678);
    EXPECT_EQ(h.oDlgData, (std::array<uint8_t, 4> { 0, 3, 50, 60 }));
    EXPECT_EQ(h.importStylesFile, data / "styles.rtf");
    EXPECT_EQ(h.noteKind, 2);
    EXPECT_EQ(h.dropCapProps, (std::array<uint8_t, 8> { 2, 4, 0, 0, 0, 0, 0, 9 }));
    EXPECT_EQ(h.bfr, (std::vector<std::u16string> { u"alpha", u"\u00fcber" }));
    EXPECT_EQ(h.fontSizes, (std::vector<int32_t> { 20, 24, 60 }));
    EXPECT_EQ(h.usrName, u"Zo\u00eb");
    EXPECT_EQ(h.complexCmdHotKeys[2], (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(h.hotKeyOverridesEx, (std::vector<uint8_t> { 1, 2, 3 }));
    // The value was set above but held back by the clear flag, so it comes back empty.
    EXPECT_EQ(h.ebookMeta, "");
    EXPECT_EQ(h.writingData, "0c00");
    EXPECT_EQ(h.toolbars, (std::vector<uint8_t> { 0xAB, 0xCD }));
    EXPECT_EQ(again.Live().defDocTemplates.defDocFmt, 2);
    EXPECT_EQ(again.envelopes.csvNames, (std::vector<std::u16string> { u"Name", u"Street" }));
    EXPECT_EQ(again.mainWnd.bounds.left, 100);
    EXPECT_EQ(again.mainWnd.bounds.Height(), 600);
    EXPECT_EQ(again.Live().maximizeNewDocs, 0);
    EXPECT_EQ(again.Live().newDocIndex, 7);
    EXPECT_EQ(again.previewMouseMode, 5);
    EXPECT_EQ(again.findReplace.findHistory, (std::vector<std::u16string> { u"needle", u"hay stack" }));
    EXPECT_EQ(again.View().cbShownPanel, 2);
    EXPECT_EQ(again.View().cbSecondPanel, 6);
    EXPECT_EQ(again.View().secondPanePanels, (1 << 6) | (1 << 9));
    EXPECT_EQ(again.View().defZoom, -3);
    // Only the preview state was changed, so the normal one must still have its default and not
    // the preview's values.
    EXPECT_EQ(again.toolStateNormal, (std::array<uint8_t, 5> { 1, 1, 0, 0, 0 }));
    EXPECT_EQ(again.Edit().caretFlags, (std::array<uint8_t, 4> { 3, 20, 1, 9 }));
    EXPECT_EQ(again.LoadSave().docWndPlacement.size(), 5u);
    EXPECT_EQ(again.LoadSave().paths[1], (temp.Path() / "elsewhere").u16string());
    EXPECT_EQ(again.LoadSave().paths[5], u"") << "a folder equal to its default is stored as an empty line";
    EXPECT_EQ(again.LoadSave().ebookMarg[2], "1.25");
    EXPECT_EQ(again.print.bookletSize, 16);
    EXPECT_EQ(again.colorScheme.palette, (std::vector<uint32_t> { 0x0000FF, 0x00FF00 }));
    EXPECT_EQ(again.colorScheme.custCols[5], 0x20);
    // Entries of the colour list that were left alone keep their default beside the changed ones.
    EXPECT_EQ(again.colorScheme.custCols[6], 0xFF);
    EXPECT_EQ(again.colorScheme.currentMode, 2);
    EXPECT_EQ(again.autocorrect.fileExts, (std::vector<std::u16string> { u"abc", u"xyz" }));
    EXPECT_TRUE(again.autocorrect.display.UserBold);
    // Only the bold setting was changed; this shows that the two display settings are stored
    // separately.
    EXPECT_FALSE(again.autocorrect.display.UserFirst);
    EXPECT_EQ(again.saveAsWeb.bkClr, 0xABCDEF);
    ASSERT_EQ(again.dateTime.languages.size(), 2u);
    EXPECT_EQ(again.dateTime.languages[0].overrides[1], u"d. MMMM yyyy");
    EXPECT_EQ(again.dateTime.languages[1].defTimeFmt, 1);
    EXPECT_EQ(again.overusedWords.customData, "00ff");
    // Only the base address was changed, so the path of the language pack in the result is the
    // default one.
    EXPECT_EQ(
        again.webServer.Url(again.webServer.langPackPath), "https://downloads.example.test/lang/%s.zip");
    EXPECT_EQ(MessageBoxes().Answers()[3], 0x86);
    EXPECT_EQ(MessageBoxes().Answers()[100], 0x81);

    // Saving what was loaded gives the same file, run counter aside.
    std::string second = again.SaveAllToBytes(again.Live());
    // Both saves are compared byte by byte, which also covers the settings that have no check of
    // their own above. The one expected difference is the run counter, so it is patched from 1 to
    // 2 in the first text.
    std::string expected = first;
    const std::string runCount = "RunCount=1\r\n";
    // This has to stop the test, because replace throws when it is given npos as its position.
    ASSERT_NE(expected.find(runCount), std::string::npos);
    expected.replace(expected.find(runCount), runCount.size(), "RunCount=2\r\n");
    EXPECT_EQ(second, expected);
}

// One reading rule: a complete ini text and the check to run on the manager that has loaded it.
struct TKeyCase {
    const char* name;
    const char* ini; // the whole settings file
    std::function<void(TConfigMan&)> check;
};

// The parameter comes in through WithParamInterface because ConfigManTest already is a test class;
// TestWithParam would bring in a second Test base.
class ConfigManKeys : public ConfigManTest, public ::testing::WithParamInterface<TKeyCase> { };

TEST_P(ConfigManKeys, ReadRules)
{
    // SetUp has already started the engine once without a file; StartWith writes the text and
    // starts again, so the check sees only the second start.
    GetParam().check(StartWith(GetParam().ini));
}

// Each case changes as few keys as it can, so every other setting is at its default when the check
// runs. A key that is missing, one that is present but empty and one with a bad value can give
// three different results, and several cases exist to keep them apart.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigManKeys,
    ::testing::Values(
        TKeyCase { "FontSizesSingle", "[General]\nFontSizes=10000000",
            [](TConfigMan& cm) { EXPECT_EQ(cm.General().fontSizes, std::vector<int32_t> { 16 }); } },
        TKeyCase { "FontSizesInvalidGivesDefault", "[General]\nFontSizes=ffffffff",
            [](TConfigMan& cm) { EXPECT_EQ(cm.General().fontSizes, DefaultFontSizes()); } },
        TKeyCase { "FontSizesSortedUnique", "[General]\nFontSizes=1800000010000000180000000100000000",
            [](TConfigMan& cm) {
                // The text is a row of 32-bit numbers with the lowest byte first: 18000000 is 24
                // and 10000000 is 16. The second 24 is merged with the first, the list is sorted,
                // and neither the 1 nor the single byte left at the end is kept.
                EXPECT_EQ(cm.General().fontSizes, (std::vector<int32_t> { 16, 24 }));
            } },
        TKeyCase { "MeasurementsMinusOneIsAbsent", "[General]\nMeasurements=-1",
            [](TConfigMan& cm) {
                // The value -1 means that nothing is set; the unit then follows the metric flag, 0
                // when it is true and 1 when it is false.
                EXPECT_EQ(cm.General().measurements, -1);
                EXPECT_EQ(MeasurementUnit(cm.General(), true), 0);
                EXPECT_EQ(MeasurementUnit(cm.General(), false), 1);
            } },
        TKeyCase { "OptMsgOddLengthIgnored", "[General]\nOptMsg=038601",
            [](TConfigMan&) { EXPECT_EQ(MessageBoxes().Answers()[3], 0); } },
        TKeyCase { "OptMsgPairs", "[General]\nOptMsg=03860a81",
            [](TConfigMan&) {
                // Each pair of bytes is a message number and its answer: 03 86 belongs to message
                // 3 and 0a 81 to message 10. The case before has three bytes, which is no whole
                // number of pairs, and is ignored entirely.
                EXPECT_FALSE(MessageBoxes().IsOptionalMessageEnabled(3));
                EXPECT_EQ(MessageBoxes().RememberedAnswer(10), mrNo);
            } },
        TKeyCase { "SaveSelAsUnknownIsRtf", "[General]\nSaveSelAsFmt=XYZ",
            [](TConfigMan& cm) { EXPECT_EQ(FormatCodeOfName(cm.General().saveSelAsFmt), 0); } },
        TKeyCase { "FlagWordsDefault", "[General]\nOther=1",
            [](TConfigMan& cm) {
                // The section exists but lacks these keys, so each flag word falls back to its own
                // default and not to 0.
                EXPECT_EQ(cm.General().flags, 0x250139F0);
                EXPECT_EQ(cm.General().flagsDOn, 0x7FFFFFFF);
                EXPECT_EQ(cm.General().flagsDOff, 0);
                // Two flag words decide this mode. In the next cases FlagsDOff=524288, which is
                // bit 19, gives 2. FlagsDOn=1048575 has only bits 0 to 19 set and gives 0, even
                // though bit 19 of FlagsDOff is set as well.
                EXPECT_EQ(cm.textContrastMode, 1);
            } },
        TKeyCase { "BlackOrWhiteText", "[General]\nFlagsDOff=524288",
            [](TConfigMan& cm) { EXPECT_EQ(cm.textContrastMode, 2); } },
        TKeyCase { "TextColorsUnchanged", "[General]\nFlagsDOn=1048575\nFlagsDOff=524288",
            [](TConfigMan& cm) { EXPECT_EQ(cm.textContrastMode, 0); } },
        TKeyCase { "LastRunVerAbsent", "[General]\nRunCount=4",
            [](TConfigMan& cm) {
                EXPECT_EQ(cm.General().lastRunVer, 50000010);
                // This is the number as it stood in the file; saving writes one more.
                EXPECT_EQ(cm.LoadedRunCount(), 4);
            } },
        TKeyCase { "SpellFlagsAndParkedUnderline", "[General]\nSCFlags=0\n[Edit]\nFlags=4096",
            [](TConfigMan& cm) {
                // Bit 5 is set at load even when the stored number is 0.
                EXPECT_EQ(cm.General().scFlags, 1 << 5);
                // 4096 is bit 12, which is not kept in its place but comes back as bit 13.
                EXPECT_EQ(cm.Edit().flags, 1 << 13);
            } },
        TKeyCase { "SpellUnderlineClampedAsOneNumber", "[General]\nSCUL=100",
            [](TConfigMan& cm) { EXPECT_EQ(cm.General().scul, 0x020000FF); } },
        TKeyCase { "DropCapWrongLength", "[General]\nDropCapProps=0102",
            [](TConfigMan& cm) {
                // Two bytes are stored where eight are needed, so the whole value is replaced by
                // the default, which starts with 1 and 3; the stored 1 and 2 are not used in part.
                EXPECT_EQ(cm.General().dropCapProps, (std::array<uint8_t, 8> { 1, 3 }));
            } },
        TKeyCase { "DefZoomSmallIsZero", "[View]\nDefZoom=5",
            [](TConfigMan& cm) { EXPECT_EQ(cm.View().defZoom, 0); } },
        TKeyCase { "DefZoomNegativeKept", "[View]\nDefZoom=-4",
            [](TConfigMan& cm) { EXPECT_EQ(cm.View().defZoom, -4); } },
        TKeyCase { "BookletAbove64", "[Print]\nBookletSize=70",
            [](TConfigMan& cm) { EXPECT_EQ(cm.print.bookletSize, 64); } },
        TKeyCase { "BookletMultipleOfFour", "[Print]\nBookletSize=10",
            [](TConfigMan& cm) { EXPECT_EQ(cm.print.bookletSize, 8); } },
        TKeyCase { "BookletClampedFirst", "[Print]\nBookletSize=3",
            [](TConfigMan& cm) { EXPECT_EQ(cm.print.bookletSize, 4); } },
        TKeyCase { "ClipFormatsAllRefusedIsNone", "[Edit]\nClipFmts=15",
            [](TConfigMan& cm) { EXPECT_EQ(cm.Edit().clipFmts, 0); } },
        TKeyCase { "FileExtsPresentButEmpty", "[Autocorrect]\nFileExts=",
            [](TConfigMan& cm) { EXPECT_TRUE(cm.autocorrect.fileExts.empty()); } },
        TKeyCase { "AutocorrectListDisplay", "[Autocorrect]\nDisplay=3",
            [](TConfigMan& cm) {
                // The one stored number holds both settings, and 3 has both of their bits set. In
                // the neighbouring cases an empty FileExts gives an empty list, while a missing
                // one gives the 35 default extensions.
                EXPECT_TRUE(cm.autocorrect.display.UserFirst);
                EXPECT_TRUE(cm.autocorrect.display.UserBold);
            } },
        TKeyCase { "FileExtsAbsent", "[Autocorrect]\nFlags=1",
            [](TConfigMan& cm) { EXPECT_EQ(cm.autocorrect.fileExts.size(), 35u); } },
        TKeyCase { "ColPalTwelveDigits", "[ColorScheme]\nColPal=0000ff00ff00",
            [](TConfigMan& cm) { EXPECT_EQ(cm.colorScheme.palette, DefaultColorPalette()); } },
        TKeyCase { "ColPalEmptyPalette", "[ColorScheme]\nColPal=?",
            [](TConfigMan& cm) { EXPECT_TRUE(cm.colorScheme.palette.empty()); } },
        TKeyCase { "CustomColoursTooLongIgnored",
            "[ColorScheme]\nColDlg_CustCols="
            "000000000000000000000000000000000000000000000000000000000000000000000000"
            "0000000000000000000000000000000000000000000000000000000000000000",
            [](TConfigMan& cm) { EXPECT_EQ(cm.colorScheme.custCols[0], 0xFF); } },
        TKeyCase { "TwoPaneWithEverySecondPanelDisabled",
            "[View]\nControlBoard=513\nCBTab=458752\nCBTabs2=128\nDisCBTabs=128",
            [](TConfigMan& cm) {
                // 513 is 0x0201, that is 1 and 2 in its two bytes, and 458752 is 7 * 65536, panel
                // 7 in the upper half. Both masks are 128, which is bit 7, so the only panel of
                // the second pane is disabled and that pane is switched off.
                EXPECT_EQ(cm.View().controlBoard[1], 0);
                EXPECT_EQ(cm.View().secondPanePanels, 0);
            } },
        TKeyCase { "AllPanelsDisabled", "[View]\nDisCBTabs=2047\nCBTab=7",
            [](TConfigMan& cm) {
                // 2047 covers panels 0 to 10, but panel 0 cannot be disabled, so at least one
                // panel is left to show. The stored panel 7 is disabled and gives way to it. In
                // the next case 1088 is bits 6 and 10: panel 6 gives way to 9, the highest one
                // still enabled.
                EXPECT_EQ(cm.View().disabledPanels, 2047 & ~1);
                EXPECT_EQ(cm.View().cbShownPanel, 0);
            } },
        TKeyCase { "ShownPanelDisabledTakesTheHighestEnabled", "[View]\nCBTab=6\nDisCBTabs=1088",
            [](TConfigMan& cm) { EXPECT_EQ(cm.View().cbShownPanel, 9); } },
        TKeyCase { "UnknownPanelCode", "[View]\nCBTab=11",
            [](TConfigMan& cm) { EXPECT_EQ(cm.View().cbShownPanel, 0); } },
        TKeyCase { "MainWndOnAMissingMonitor", "[MainWnd]\nState=1\nx_1600x1200=5000\ny_1600x1200=5000",
            [](TConfigMan& cm) {
                EXPECT_EQ(cm.mainWnd.state, 0) << "a minimised window comes back as a normal one";
                // A position of 5000 lies outside the only monitor, so the window gets the default
                // rectangle for that screen.
                EXPECT_EQ(cm.mainWnd.bounds.left, 266);
                EXPECT_EQ(cm.mainWnd.bounds.Width(), 1064);
            } },
        TKeyCase { "MainWndOtherScreenSizeIgnored", "[MainWnd]\nx_800x600=10\ncx_800x600=500",
            [](TConfigMan& cm) { EXPECT_EQ(cm.mainWnd.bounds.left, 266); } },
        TKeyCase { "NewDocIndexOnlyWhenContinuing", "[General]\nFlags=0\n[NewDocParams]\nNewDoc_Index=12",
            [](TConfigMan& cm) { EXPECT_EQ(cm.Live().newDocIndex, 1); } },
        TKeyCase { "NewDocIndexContinued", "[NewDocParams]\nNewDoc_Index=12",
            [](TConfigMan& cm) { EXPECT_EQ(cm.Live().newDocIndex, 12); } },
        TKeyCase { "ReloadListOnlyWithItsFlag", "[LoadSave]\nFlags=0\nDocsToReload=a.rtf",
            [](TConfigMan& cm) { EXPECT_TRUE(cm.LoadSave().docsToReload.empty()); } },
        TKeyCase { "EmptyConverterCommand", "[LoadSave]\nkindlegen_cmdline=",
            [](TConfigMan& cm) { EXPECT_EQ(cm.LoadSave().kindlegenCmdline, "\"%1\""); } },
        TKeyCase { "FindHistorySkipsEmptyEntries", "[FindReplace]\nFindCount=3\nF0=a\nF1=\nF2=c",
            [](TConfigMan& cm) {
                // The count covers all three entries, yet the empty one leaves no gap in the list.
                EXPECT_EQ(cm.findReplace.findHistory, (std::vector<std::u16string> { u"a", u"c" }));
            } },
        TKeyCase { "WebServerOnlyWebAddresses", "[WebServer]\nBaseUrl=file:///etc/",
            [](TConfigMan& cm) { EXPECT_EQ(cm.webServer.Url("x"), ""); } }),
    [](const auto& info) { return std::string(info.param.name); });

// The parts of the program that keep settings of their own, answered by the test; installed over the
// current services while it lives.
class TFakeParticipants final : public ISettingsParticipants {
public:
    // Building the scope installs this object in the engine, so a test only has to create it
    // before it saves.
    TFakeParticipants()
        : scope_(WithThisObject())
    {
    }
    void ExchangeSettings(TSettingsPoint point, TSettingsStorage& store, int flags) override
    {
        // A test that sets no callback still reaches this point, and calling an empty
        // std::function would throw.
        if (exchange)
            exchange(point, store, flags);
    }
    std::optional<std::string> ListGalleryRtf() override { return listGallery; }
    void ApplySettings() override { }
    bool BackupSettingsFile(const fs::path& file, const fs::path& folder) override
    {
        // Makes a real copy, so the backup code can also be used while this object is installed.
        return CopySettingsBackup(file, folder);
    }
    std::optional<bool> ActiveSplitSideBySide() override { return std::nullopt; }
    void SettingsAutoSaved() override { ++autoSaves; }

    std::function<void(TSettingsPoint, TSettingsStorage&, int)> exchange;
    std::optional<std::string> listGallery;
    int autoSaves = 0;

private:
    TEngineServices WithThisObject()
    {
        // Starts from a copy of the current services and replaces one entry, so the rest of the
        // engine keeps working with what the fixture installed.
        TEngineServices services = InstalledEngineServices();
        services.SettingsParticipants = this;
        return services;
    }
    // Declared last, so the fields above exist before the object is installed and outlive its
    // removal.
    TEngineServicesScope scope_;
};

TEST_F(ConfigManTest, WritingRulesOfSpecialKeys)
{
    TConfigMan& cm = GetConfigMan();
    cm.General().flagsDOff = kDOffClearSearchHistories | kDOffClearFileHistories;
    // The list gallery is asked for and written because of this flag.
    cm.General().flags |= kGfListGalleryInSettings;
    // The value 1 is left out of the file, as checked below, while the round-trip test shows that
    // 2 is written.
    cm.General().noteKind = 1;
    cm.findReplace.findHistory = { u"secret search" };
    TFakeParticipants participants;
    participants.listGallery = "{\\rtf1\\par }";
    // Starts at -1, so the check below also fails when the saving never reaches the file lists.
    int listsFlags = -1;
    participants.exchange = [&](TSettingsPoint point, TSettingsStorage& s, int flags) {
        if (point == TSettingsPoint::FileListsSave) {
            listsFlags = flags;
            s.OpenSection("RecentDocs");
            s.WriteString("0", "x");
        } else if (point == TSettingsPoint::GeneralExtra) {
            // No section is opened here, as General is still the open one at this point; the file
            // lists above have to open theirs.
            s.WriteInt("FmtPalette", 1);
        }
    };
    const TKeys keys = KeysOf(cm.SaveAllToBytes(cm.Live()));
    EXPECT_EQ(keys.at("General").at("ListGallery"), "{\\rtf1\\par }");
    EXPECT_EQ(keys.at("General").at("FmtPalette"), "1");
    EXPECT_EQ(keys.at("General").count("NoteKind"), 0u);
    EXPECT_EQ(keys.count("FindReplace"), 0u) << "cleared search histories are not written";
    // The flag for clearing file histories is set, so the participant is asked to write the folder
    // histories alone.
    EXPECT_EQ(listsFlags, kWriteFolderHistories);
    EXPECT_EQ(keys.at("RecentDocs").at("0"), "x");
}

// The same file goes through four runs in turn. The order matters: the first three must leave the
// file alone, so that the last one finds the counter still at 41.
TEST_F(ConfigManTest, SwitchesSteerLoadingAndSaving)
{
    std::error_code ec;
    ASSERT_TRUE(WriteFileAtomic(IniPath(), std::string_view("[General]\nRunCount=41\nFntScale=300"), ec));

    TConfigMan& loaded = Restart();
    EXPECT_EQ(loaded.General().fntScale, 300);

    // Written in capitals on purpose, since switches are accepted in either case.
    TConfigMan& defaults = Restart({ "velmoria", "-DLS" });
    EXPECT_EQ(defaults.General().fntScale, 200) << "-dls gives every default although the file exists";

    TConfigMan& noSave = Restart({ "velmoria", "-dss" });
    noSave.General().fntScale = 500;
    // Saving reports success although nothing is written, so a caller does not treat the
    // switched-off saving as a failure.
    EXPECT_TRUE(noSave.SaveToFile(true));
    EXPECT_EQ(ReadFileBytes(IniPath()), "[General]\nRunCount=41\nFntScale=300");

    TConfigMan& normal = Restart();
    ASSERT_TRUE(normal.SaveToFile(false));
    const TKeys keys = KeysOf(ReadFileBytes(IniPath()));
    // 41 + 1: the earlier runs did not save and so were not counted.
    EXPECT_EQ(keys.at("General").at("RunCount"), "42");
    EXPECT_EQ(keys.at("General").at("FntScale"), "300");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ConfigManTest, ANamedSettingsFile)
{
    const fs::path other = temp.Path() / "elsewhere" / "mine.ini";
    fs::create_directories(other.parent_path());
    std::error_code ec;
    ASSERT_TRUE(WriteFileAtomic(other, std::string_view("[General]\nFntScale=123"), ec));
    TConfigMan& cm = Restart({ "velmoria", "-sfn", other.string() });
    EXPECT_EQ(cm.General().fntScale, 123);
    cm.General().fntScale = 124;
    ASSERT_TRUE(cm.SaveToFile(false));
    EXPECT_EQ(KeysOf(ReadFileBytes(other)).at("General").at("FntScale"), "124");
    // Both loading and saving went to the named file, and the usual one was not created on the
    // side.
    EXPECT_FALSE(fs::exists(IniPath()));

    // A bare name is a file in the user data folder; a missing one is reported and defaults are used.
    TConfigMan& missing = Restart({ "velmoria", "-sfn", "absent.ini" });
    EXPECT_EQ(missing.General().fntScale, 200);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("absent.ini"), std::string::npos);
    // The message names the full folder in which the file was looked for, not only the name that
    // was typed.
    EXPECT_NE(messages.shown[0].text.find((temp.Path() / "cfg" / "velmoria").string()), std::string::npos);

    const TSettingsSwitches noValue = ParseSettingsSwitches({ "velmoria", "-sfn", "-dls", "file.rtf" });
    EXPECT_TRUE(noValue.settingsFile);
    EXPECT_TRUE(noValue.settingsFileName.empty())
        << "a value switch directly followed by a switch keeps no value";
    // The argument that was not taken as a value still works as a switch of its own.
    EXPECT_TRUE(noValue.noLoad);
    const TSettingsSwitches slash
        = ParseSettingsSwitches({ "velmoria", "-DSS", "-uilp", "/dls", "/home/ada/a.rtf" });
    EXPECT_TRUE(slash.noSave);
    EXPECT_FALSE(slash.noLoad) << "an argument starting with / is a path, never a switch";
    // Only a leading minus marks a switch, so this argument is taken as the value of the one
    // before it.
    EXPECT_EQ(slash.uiLangPackName, "/dls");
}

// The files of a folder (none when it does not exist).
std::vector<fs::path> FilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code ec;
    // Errors go into ec and not into exceptions: a folder that does not exist sets it at once, the
    // loop does not start and the list stays empty. Stepping with increment instead of ++ keeps
    // that true further on.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file())
            files.push_back(it->path());
    return files;
}

TEST_F(ConfigManTest, BackupOfTheSettingsFileOnlyWhenBackupsAreOn)
{
    std::error_code ec;
    ASSERT_TRUE(WriteFileAtomic(IniPath(), std::string_view("[General]\nFntScale=300"), ec));
    TConfigMan& cm = Restart();
    const fs::path folder = cm.LoadSave().backupFolder;
    EXPECT_EQ(folder, data / "Backup");
    EXPECT_TRUE(fs::is_directory(folder)) << "the backup folder is made at load";

    // The folder exists by now, so the empty result below is due to the flag and not to a missing
    // place.
    cm.LoadSave().flags &= ~kLsfMakeBackups;
    ASSERT_TRUE(cm.SaveToFile(true));
    EXPECT_TRUE(FilesIn(folder).empty());

    // The copy carries the file's time in its name, as a document's backup copy does.
    constexpr int32_t kRemoveOldBackups = 1 << 14;
    cm.LoadSave().flags |= kLsfMakeBackups | kRemoveOldBackups;
    // Read before saving, because the copy must hold the old content. The flags changed above are
    // written too, so the new file differs from the old one and a copy taken too late would be
    // noticed.
    const std::string before = ReadFileBytes(IniPath());
    ASSERT_TRUE(cm.SaveToFile(true));
    const std::vector<fs::path> copies = FilesIn(folder);
    ASSERT_EQ(copies.size(), 1u);
    // Only a file named in the manner of a backup copy gives an entry here, and that entry carries
    // the original file name.
    const std::vector<TBackupEntry> entries = SortBackupFiles(copies);
    ASSERT_EQ(entries.size(), 1u) << copies[0] << " is not named as a backup copy";
    EXPECT_EQ(entries[0].path.filename(), "Velmoria.ini");
    EXPECT_EQ(ReadFileBytes(copies[0]), before);

    // The tidying at exit keeps it, and nothing of the settings goes to the trash.
    MakeBackupCopy({}, {}, bkTidyOnly);
    // With the flag for removing old backups set, this would be the moment for a wrongly named
    // copy to be cleared away.
    EXPECT_EQ(FilesIn(folder), copies);
    EXPECT_TRUE(FilesIn(temp.Path() / "share" / "Trash").empty());
}

TEST_F(ConfigManTest, AutoSaveOnlyWithAnInterval)
{
    TConfigMan& cm = GetConfigMan();
    TFakeParticipants participants;
    // An interval of 0 means switched off: the call still reports success, but writes nothing and
    // tells nobody.
    cm.LoadSave().autoSave = 0;
    EXPECT_TRUE(AutoSaveSettings());
    EXPECT_FALSE(fs::exists(IniPath()));
    EXPECT_EQ(participants.autoSaves, 0);
    cm.LoadSave().autoSave = 5;
    EXPECT_TRUE(AutoSaveSettings());
    EXPECT_TRUE(fs::exists(IniPath()));
    EXPECT_FALSE(fs::exists(cm.LoadSave().backupFolder / "Velmoria.ini")) << "auto-saves make no backup";
    // The participant hears only of the auto-save that took place, not of the call with interval
    // 0.
    EXPECT_EQ(participants.autoSaves, 1);
    EXPECT_EQ(GetDefaultTableFileName(), data / "Default Table.rtf");
    // The same defaults lead to different mouse tools, depending only on the flag passed to
    // DocToolState.
    EXPECT_EQ(MouseToolCommand(DocToolState(cm, true)), cmMagnifyingGlass);
    EXPECT_EQ(MouseToolCommand(DocToolState(cm, false)), cmNormalTool);
}

TEST_F(ConfigManTest, AnUnwritableSettingsFileIsReportedAndKept)
{
    TConfigMan& cm = GetConfigMan();
    // A folder in the file's place makes the write fail for every user, while access rights would
    // not stop an administrator.
    fs::create_directories(IniPath()); // a folder where the file should be
    EXPECT_FALSE(cm.SaveToFile(false));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, TMessageKind::Error);
    // The failed save has not removed or replaced what was in the way.
    EXPECT_TRUE(fs::is_directory(IniPath()));
}

// Follows the life of an options dialog: copy the live record, change the copy, then copy it back.
// The test holds two rules, that the copy shares nothing with the live record and that the live
// objects keep their addresses.
TEST_F(ConfigManTest, WorkingCopyIsDeepAndCopiesBack)
{
    TConfigMan& cm = GetConfigMan();
    TGlobalDynamicOptions& working = cm.Working();
    // The working record must be filled first, as the lines below use its parts through pointers.
    CopyGlobalDynamicOptions(cm.Live(), working);
    ASSERT_TRUE(working.general);
    // Two addresses show that the part itself was duplicated; a shared one would let edits reach
    // the live settings at once.
    EXPECT_NE(working.general.get(), cm.Live().general.get());
    working.general->fontSizes.push_back(2000);
    working.view->flags = 1;
    working.defDocTemplates.templateRtf = u"Other.rtf";
    EXPECT_EQ(cm.General().fontSizes, DefaultFontSizes()) << "the live record is untouched until OK";
    EXPECT_EQ(cm.View().flags, 0xA326);
    // Remembered to show that copying back assigns into the existing object. References such as
    // the one General returns would otherwise point to a replaced object.
    const TGeneralOptions* liveGeneral = cm.Live().general.get();
    CopyGlobalDynamicOptions(working, cm.Live());
    EXPECT_EQ(cm.Live().general.get(), liveGeneral) << "copying back keeps the live references";
    EXPECT_EQ(cm.General().fontSizes.back(), 2000);
    EXPECT_EQ(cm.View().flags, 1);
    EXPECT_EQ(cm.Live().defDocTemplates.templateRtf, u"Other.rtf");
}

TEST_F(ConfigManTest, SystemLookUpsComeThroughTheInterface)
{
    // Set before the start below, because the values are fetched while the settings load.
    system.metric = false;
    system.dark = true;
    system.userName = u"Grace";
    // This is the mode for a dark system; with the fake set to dark it becomes the current one.
    TConfigMan& cm = StartWith("[ColorScheme]\nMode2UI=1");
    EXPECT_EQ(MeasurementUnit(cm.General(), cm.context.metric), 1);
    EXPECT_EQ(cm.colorScheme.currentMode, 1) << "following the system's dark scheme";
    EXPECT_EQ(cm.General().usrName, u"Grace");
    EXPECT_TRUE(LocaleUsesInches("en_US.UTF-8"));
    EXPECT_FALSE(LocaleUsesInches("de_DE.UTF-8"));
    EXPECT_FALSE(LocaleUsesInches("C"));
    // Asks the real system, so the test can only expect some name and no particular one.
    EXPECT_FALSE(TLinuxSystemInfo().UserName().empty());
}

TEST_F(ConfigManTest, TheInterfaceLanguageComesFromTheSettingsOrTheSwitch)
{
    // Plays the content of a language pack as a plain folder; the fake below opens it whatever
    // pack file is asked for.
    const fs::path unpacked = temp.Path() / "unpacked";
    fs::create_directories(unpacked);
    fs::create_directories(data / "Lang");
    std::error_code ec;
    ASSERT_TRUE(WriteFileAtomic(unpacked / "General.txt", std::string_view("1152\tTitre 1\n"), ec));
    // Three letters are enough, as the file only has to exist and is not unpacked.
    ASSERT_TRUE(WriteFileAtomic(data / "Lang" / "fr.zip", std::string_view("zip"), ec));
    test::TFakeLanguagePacks packs;
    packs.open = [&](const fs::path&) { return std::make_unique<TFolderPackSource>(unpacked); };
    // 131072 is bit 17, the flag that asks for the pack to be fetched again.
    ASSERT_TRUE(WriteFileAtomic(IniPath(), std::string_view("[General]\nUI_Lang=fr\nFlagsDOff=131072"), ec));

    // The stored name, with the fetch-again flag: there is no server, so the pack cannot be fetched.
    TConfigMan& fetch = Restart();
    LoadInterfaceLanguage();
    EXPECT_EQ(fetch.General().uiLang, "");
    // The request is cleared even though fetching failed, so the next start does not try again.
    EXPECT_EQ(fetch.General().flagsDOff & kDOffFetchLanguagePack, 0);
    EXPECT_FALSE(fs::exists(data / "Lang" / "fr.zip")) << "fetching again deletes the old pack";

    // The attempt above deleted the pack, so it has to be put back before the stored name can
    // work.
    ASSERT_TRUE(WriteFileAtomic(data / "Lang" / "fr.zip", std::string_view("zip"), ec));
    ASSERT_TRUE(WriteFileAtomic(IniPath(), std::string_view("[General]\nUI_Lang=fr"), ec));
    // Written out instead of calling Restart, because the interface language must be loaded
    // between the early settings and the rest.
    EngineTearDown();
    EngineSetUp();
    SetSettingsSwitches(ParseSettingsSwitches({ "velmoria" }));
    LoadEarlySettings();
    LoadInterfaceLanguage();
    GetConfigMan().LoadAll();
    EXPECT_EQ(GetConfigMan().General().uiLang, "fr");
    EXPECT_STREQ(UiText(1152), "Titre 1");
    // The name must survive the full load and be written again, or the next run would start in
    // English.
    EXPECT_EQ(KeysOf(GetConfigMan().SaveAllToBytes(GetConfigMan().Live())).at("General").at("UI_Lang"), "fr");

    // "-uilp en" asks for English for this run and is what the next save keeps.
    EngineTearDown();
    EngineSetUp();
    SetSettingsSwitches(ParseSettingsSwitches({ "velmoria", "-uilp", "en" }));
    LoadEarlySettings();
    LoadInterfaceLanguage();
    GetConfigMan().LoadAll();
    // English is kept as an empty name, which is why the key is missing from the saved settings
    // below.
    EXPECT_EQ(GetConfigMan().General().uiLang, "");
    EXPECT_STREQ(UiText(1152), "Heading 1");
    EXPECT_EQ(
        KeysOf(GetConfigMan().SaveAllToBytes(GetConfigMan().Live())).at("General").count("UI_Lang"), 0u);
}

TEST_F(ConfigManTest, SettingsFileNamesAndStoredPaths)
{
    EXPECT_EQ(GetSettingsFileName("x.ini"), temp.Path() / "cfg" / "velmoria" / "x.ini");
    // An absolute path is taken as it is, while a bare name is placed in the settings folder.
    EXPECT_EQ(GetSettingsFileName("/abs/x.ini"), fs::path("/abs/x.ini"));
    EXPECT_FALSE(SettingsPlaces().portable);
    EXPECT_EQ(SettingsPlaces().userDataFolder, data);

    TIniFile out({}, true);
    out.OpenSection("S");
    out.WritePath("Inside", data / "sub" / "f.rtf");
    out.WritePath("Outside", "/srv/f.rtf");
    auto in = TIniFile::FromBytes(out.FileBytes());
    in->OpenSection("S");
    // The percent sign stands for the user data folder, so stored paths stay valid when that
    // folder moves.
    EXPECT_EQ(in->ReadStr("Inside"), "%sub/f.rtf");
    EXPECT_EQ(in->ReadPath("Inside"), data / "sub" / "f.rtf");
    // A path outside that folder is stored in full and comes back unchanged.
    EXPECT_EQ(in->ReadPath("Outside"), fs::path("/srv/f.rtf"));

    // A portable copy keeps its settings beside the program.
    TFolderSetup portable = FolderSetup();
    portable.portable = true;
    SetFolderSetup(portable);
    // The settings move from the configuration folder to the program folder, without a velmoria
    // folder in between.
    EXPECT_EQ(GetSettingsFileName(kSettingsFileName), temp.Path() / "prog" / "Velmoria.ini");
    EXPECT_TRUE(SettingsPlaces().portable);
}

} // namespace
} // namespace vel
