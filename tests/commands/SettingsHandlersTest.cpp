// The settings commands run through the command manager with dialogs that answer records: what the
// user confirms is kept in the settings, Cancel keeps nothing, and the commands without a dialog
// (the colour modes) change the settings themselves.
#include "commands/handlers/SettingsHandlers.h"
#include "commands/CommandTestSupport.h"
#include "commands/hotkeys/HotKeyManager.h"
#include "document/colors/ColorModes.h"
#include "services/CommandIds.h"
#include "services/files/Restart.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/OptionBits.h"
#include "services/settings/SettingsLocation.h"
#include "support/SoundFiles.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// Runs the settings commands against a fake set of dialogs and checks what ends up in the live
// settings. The fixture registers the handlers with the fake; a test fills in the fake's answer
// fields, runs a command by its id, and then reads both the settings and what the fake recorded.
// The settings are reached through shared accessors such as GetConfigMan(), so the fixture copies
// the parts it touches before each test and puts them back afterwards. Tests that cover both
// outcomes run Cancel first, while the fake still has its starting answers, and then set an answer
// and run the command again.
class TFakeSettingsDialogs final : public ISettingsDialogs {
public:
    std::optional<TSoundSettings> SoundSettings(TSoundChoice& choice) override
    {
        // The user's changes reach the manager while the dialog is open.
        choice.SetVolume(2, 0);
        choice.SetEnabled(2000, false);
        // Both changes are made before the answer is looked at, so the Cancel run has something to
        // undo.
        if (!soundOk)
            return std::nullopt;
        TSoundSettings answer = choice.Chosen();
        // Set after Chosen() is copied, so the answer differs from the volume the test started
        // with (7). Finding 5 afterwards shows that the returned record was kept.
        answer.volume = 5;
        return answer;
    }
    std::optional<TLoadSaveOptions> BackupFiles(const TLoadSaveOptions& options) override
    {
        shownBackupFolder = options.backupFolder;
        return backupAnswer;
    }
    std::optional<TDefDocTemplates> DocumentFormats(const TDefDocTemplates&) override
    {
        return templatesAnswer;
    }
    bool CustomizeStatusBar() override { return true; }
    bool ConfirmFactorySettings() override { return factoryAnswer; }
    void CloseProgram() override { ++closed; }
    void InstallCopy(bool portable) override { installs.push_back(portable); }
    // The dialog edits the table it is handed and returns just yes or no. On false the new key is
    // still in the table, so putting the old keys back is the caller's job.
    bool HotKeys(THotKeyManager& keys) override
    {
        ++hotKeys;
        // The user gives Copy a key of its own while the dialog is open.
        keys.SetCommandHotKeys(cmCopy, { chosenCopyKey });
        return hotKeysOk;
    }

    // The answers held in fields start as Cancel (false or nullopt), so a test that sets nothing
    // takes the Cancel path.
    bool soundOk = false;
    std::optional<TLoadSaveOptions> backupAnswer;
    fs::path shownBackupFolder;
    std::optional<TDefDocTemplates> templatesAnswer;
    bool factoryAnswer = false;
    int closed = 0;
    std::vector<bool> installs;
    int hotKeys = 0;
    bool hotKeysOk = false;
    THotKey chosenCopyKey = 0;
};

class SettingsHandlersTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // These copies have to be taken before autoSave is set to 0 below, or TearDown would
        // restore the 0 instead of the real value.
        savedLoadSave = GetConfigMan().LoadSave();
        savedTemplates = GetConfigMan().Live().defDocTemplates;
        savedColors = GetConfigMan().colorScheme;
        savedSwitches = SettingsSwitches();
        // Nothing the commands keep is written to a settings file.
        GetConfigMan().LoadSave().autoSave = 0;
        // Tests set answers on dialogs after this call and read its counters later, so the
        // handlers must work on this same object.
        RegisterSettingsHandlers(*commands, dialogs);
    }
    void TearDown() override
    {
        // The factory settings test leaves a restart scheduled and noSave switched on; without
        // these two calls both would carry over into the tests that follow.
        CancelScheduledRestart();
        SetSettingsSwitches(savedSwitches);
        GetConfigMan().LoadSave() = savedLoadSave;
        GetConfigMan().Live().defDocTemplates = savedTemplates;
        GetConfigMan().colorScheme = savedColors;
        CommandTest::TearDown();
    }

    TFakeSettingsDialogs dialogs;
    TLoadSaveOptions savedLoadSave;
    TDefDocTemplates savedTemplates;
    TColorSchemeOptions savedColors;
    TSettingsSwitches savedSwitches;
};

TEST_F(SettingsHandlersTest, BackupOptionsKeepTheAnsweredRecordAndCancelKeepsNothing)
{
    GetConfigMan().LoadSave().backupFolder = "/shown/folder";
    RunCommand(cmBackupOptions); // Cancel
    EXPECT_EQ(dialogs.shownBackupFolder, fs::path("/shown/folder"));
    EXPECT_EQ(GetConfigMan().LoadSave().backupFolder, fs::path("/shown/folder"));

    // The answer starts as a copy of the current record, so its autoSave is still the 0 from SetUp
    // and storing the whole record does not turn saving on.
    TLoadSaveOptions answer = GetConfigMan().LoadSave();
    answer.backupFolder = "/chosen/folder";
    answer.backupMaxFiles = 9;
    dialogs.backupAnswer = answer;
    RunCommand(cmBackupOptions);
    EXPECT_EQ(GetConfigMan().LoadSave().backupFolder, fs::path("/chosen/folder"));
    EXPECT_EQ(GetConfigMan().LoadSave().backupMaxFiles, 9);
}

// The Sounds dialog changes what is heard while it is open; Cancel puts back every setting, OK keeps
// the answered record.
TEST_F(SettingsHandlersTest, SoundSettingsKeepTheAnswerAndCancelChangesNothing)
{
    TSoundManager manager(std::make_unique<TFakeAudioSink>(std::make_shared<TSinkLog>()));
    manager.Settings().volume = 7;
    // A copy of the whole record, so the comparison after Cancel covers the volume and the
    // disabled sound 2000 together.
    const TSoundSettings before = manager.Settings();
    RunCommand(cmSoundSettings); // Cancel
    EXPECT_EQ(manager.Settings(), before);

    dialogs.soundOk = true;
    RunCommand(cmSoundSettings);
    EXPECT_EQ(manager.Settings().volume, 5);
    EXPECT_TRUE(manager.Settings().IsDisabled(2000));
}

TEST_F(SettingsHandlersTest, HotKeysKeepTheTablesChangesOnOkAndCancelPutsThemBack)
{
    THotKeyManager* keys = GetHotKeyManager();
    ASSERT_NE(keys, nullptr);
    const std::vector<THotKey> before = keys->GetCommandHotKeys(cmCopy);
    const std::vector<uint8_t> stored = GetConfigMan().General().hotKeyOverridesEx;
    dialogs.chosenCopyKey = THotKey(0x1234);
    RunCommand(cmHotKeys); // Cancel
    EXPECT_EQ(dialogs.hotKeys, 1);
    EXPECT_EQ(keys->GetCommandHotKeys(cmCopy), before);
    EXPECT_EQ(GetConfigMan().General().hotKeyOverridesEx, stored);

    dialogs.hotKeysOk = true;
    RunCommand(cmHotKeys);
    EXPECT_EQ(keys->GetCommandHotKeys(cmCopy), std::vector<THotKey> { THotKey(0x1234) });
    EXPECT_NE(GetConfigMan().General().hotKeyOverridesEx, stored) << "the keys are kept in the settings";
    // The fixture does not save hot keys, so the test restores them itself: first the manager's
    // table, then the stored form, which is written from that table.
    keys->SetCommandHotKeys(cmCopy, before);
    keys->StoreSettings(GetConfigMan().General());
}

TEST_F(SettingsHandlersTest, DocumentFormatsKeepTheAnsweredTemplates)
{
    TDefDocTemplates answer = GetConfigMan().Live().defDocTemplates;
    answer.templateRtf = u"Letter.rtf";
    dialogs.templatesAnswer = answer;
    RunCommand(cmDocumentFormatsTemplates);
    EXPECT_EQ(GetConfigMan().Live().defDocTemplates.templateRtf, u"Letter.rtf");
}

TEST_F(SettingsHandlersTest, ColorModeCommandsChooseTheMode)
{
    RunCommand(cmDarkColorMode);
    EXPECT_EQ(ChosenColorMode(GetConfigMan().colorScheme), 1);
    EXPECT_FALSE(FollowsDesktopScheme(GetConfigMan().colorScheme));
    RunCommand(cmLightColorMode);
    EXPECT_EQ(ChosenColorMode(GetConfigMan().colorScheme), 0);
}

TEST_F(SettingsHandlersTest, FactorySettingsRestartOnlyWhenConfirmed)
{
    RunCommand(cmFactorySettings);
    EXPECT_FALSE(IsRestartScheduled());
    EXPECT_EQ(dialogs.closed, 0);

    dialogs.factoryAnswer = true;
    RunCommand(cmFactorySettings);
    EXPECT_TRUE(IsRestartScheduled());
    // This run saves nothing more: the next one writes the built-in settings.
    EXPECT_TRUE(SettingsSwitches().noSave);
    // The count covers both runs, so the refused one did not close the program and the confirmed
    // one closed it once.
    EXPECT_EQ(dialogs.closed, 1);
}

} // namespace
} // namespace vel::test
