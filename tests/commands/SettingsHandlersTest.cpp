// The settings commands run through the command manager with dialogs that answer records: what the
// user confirms is kept in the settings, Cancel keeps nothing, and the commands without a dialog
// (the colour modes) change the settings themselves.
#include "commands/handlers/SettingsHandlers.h"
#include "commands/CommandTestSupport.h"
#include "document/colors/ColorModes.h"
#include "services/CommandIds.h"
#include "services/files/Restart.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/OptionBits.h"
#include "services/settings/SettingsLocation.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

class TFakeSettingsDialogs final : public ISettingsDialogs {
public:
    void Options(int page) override { optionPages.push_back(page); }
    bool SoundSettings() override { return true; }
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
    void HotKeys() override { ++hotKeys; }
    void QuickPersonalization(bool firstRun) override { personalized.push_back(firstRun); }

    std::vector<int> optionPages;
    std::optional<TLoadSaveOptions> backupAnswer;
    fs::path shownBackupFolder;
    std::optional<TDefDocTemplates> templatesAnswer;
    bool factoryAnswer = false;
    int closed = 0;
    std::vector<bool> installs;
    int hotKeys = 0;
    std::vector<bool> personalized;
};

class SettingsHandlersTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        savedLoadSave = GetConfigMan().LoadSave();
        savedTemplates = GetConfigMan().Live().defDocTemplates;
        savedColors = GetConfigMan().colorScheme;
        savedSwitches = SettingsSwitches();
        // Nothing the commands keep is written to a settings file.
        GetConfigMan().LoadSave().autoSave = 0;
        RegisterSettingsHandlers(*commands, dialogs);
    }
    void TearDown() override
    {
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

    TLoadSaveOptions answer = GetConfigMan().LoadSave();
    answer.backupFolder = "/chosen/folder";
    answer.backupMaxFiles = 9;
    dialogs.backupAnswer = answer;
    RunCommand(cmBackupOptions);
    EXPECT_EQ(GetConfigMan().LoadSave().backupFolder, fs::path("/chosen/folder"));
    EXPECT_EQ(GetConfigMan().LoadSave().backupMaxFiles, 9);
}

TEST_F(SettingsHandlersTest, DocumentFormatsKeepTheAnsweredTemplates)
{
    TDefDocTemplates answer = GetConfigMan().Live().defDocTemplates;
    answer.templateRtf = u"Letter.rtf";
    dialogs.templatesAnswer = answer;
    RunCommand(cmDocumentFormatsTemplates);
    EXPECT_EQ(GetConfigMan().Live().defDocTemplates.templateRtf, u"Letter.rtf");
}

TEST_F(SettingsHandlersTest, OptionsOpenOnTheirCommandsPage)
{
    RunCommand(cmChangeSettings);
    RunCommand(cmSpellingMoreOptions);
    RunCommand(cmColorModeCustomize);
    EXPECT_EQ(dialogs.optionPages, (std::vector<int> { kLastOptionsPage, opSpellcheck, opColors }));
}

// The wizard is offered as the first start's once at most: asked for again, it is an ordinary run.
TEST_F(SettingsHandlersTest, QuickPersonalizationIsTheFirstStartsOnlyOnce)
{
    RunCommand(cmQuickPersonalization);
    RunCommand(cmQuickPersonalization);
    ASSERT_EQ(dialogs.personalized.size(), 2u);
    EXPECT_FALSE(dialogs.personalized[1]);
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
    EXPECT_EQ(dialogs.closed, 1);
}

} // namespace
} // namespace vel::test
