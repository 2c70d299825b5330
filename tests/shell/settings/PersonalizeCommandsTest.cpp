// Quick Personalization through the command manager with a stand-in wizard that, like the real one,
// changes the program while it is open and answers a record: Cancel puts back everything it changed
// and writes neither the settings nor the template; Finish keeps the choices, saves the settings and
// writes the typeface and size into the default template; the first start offers it once and ends with
// the hints; the spelling languages are fetched or removed as answered.
#include "shell/settings/PersonalizeCommands.h"

#include "commands/manager/CommandManager.h"
#include "document/colors/ColorModes.h"
#include "document/model/Par.h"
#include "platform/Files.h"
#include "proofing/spelling/DictionaryDownload.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/CommandIds.h"
#include "services/folders/AppFolders.h"
#include "services/languages/LanguageNames.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/IniFile.h"
#include "services/settings/OptionBits.h"
#include "services/settings/SettingsLocation.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "shell/dispatcher/DocFormats.h"
#include "shell/settings/QuietDocHost.h"
#include "support/EngineFixture.h"
#include "support/SoundFiles.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace vel::test {
namespace {

constexpr int32_t kTypingAnimation = 1 << 13; // FlagsDOff bit of "Text typing animation"

// The wizard's side: its choices act on the program at once, as the real wizard's do, and it answers
// what `answer` holds.
class TStandInWizard final : public IPersonalizeDialog {
public:
    TPersonalizeAnswer Personalize(const TPersonalizeOpening& opening) override
    {
        openings.push_back(opening);
        TConfigMan& cm = GetConfigMan();
        cm.General().flagsDOff ^= kTypingAnimation;
        ChooseColorMode(cm.colorScheme, cmiDark, false, false);
        ApplyColorMode();
        looks[0].ButtonSize = looks[0].ButtonSize == 2 ? 0 : 2;
        if (work)
            work(opening, answer);
        return answer;
    }
    std::vector<TToolbarSettings> ToolbarLooks() override { return looks; }
    void SetToolbarLooks(const std::vector<TToolbarSettings>& given) override
    {
        looks = given;
        ++looksGivenBack;
    }

    std::vector<TToolbarSettings> looks { TToolbarSettings(tkToolBands), TToolbarSettings(tkClassic) };
    int looksGivenBack = 0;
    std::vector<TPersonalizeOpening> openings;
    TPersonalizeAnswer answer;
    std::function<void(const TPersonalizeOpening&, TPersonalizeAnswer&)> work;
};

class PersonalizeCommandsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        PlaceFoldersUnder(temp.Path());
        dispatcher = std::make_unique<TDocDispatcher>(host, recent);
        TConfigMan& cm = GetConfigMan();
        CopyGlobalDynamicOptions(cm.Live(), saved);
        savedColors = cm.colorScheme;
        cm.LoadSave().autoSave = 3; // the settings are saved as they change
        commands = GetCommandManager();
        ASSERT_NE(commands, nullptr);
        RegisterPersonalizeHandler(*commands, wizard);
    }
    void TearDown() override
    {
        TConfigMan& cm = GetConfigMan();
        CopyGlobalDynamicOptions(saved, cm.Live());
        cm.colorScheme = savedColors;
        ApplyColorMode();
        dispatcher.reset();
        RestoreDefaultFolders();
        EngineTest::TearDown();
    }
    fs::path SettingsFile() const { return GetSettingsFileName(kSettingsFileName); }
    fs::path TemplateFile() const
    {
        return TDocDispatcher::GetTemplatesFolder() / std::string(kNormalTemplate);
    }
    int32_t TemplateSize()
    {
        TWorkDoc work = dispatcher->LoadTemplateDoc({});
        return work && work->ParCount() > 0 ? work->ParAt(0)->CharFormatAt(0)[csSize] : 0;
    }

    TQuietDocHost host;
    TQuietRecent recent;
    std::unique_ptr<TDocDispatcher> dispatcher;
    TCommandManager* commands = nullptr;
    TStandInWizard wizard;
    TGlobalDynamicOptions saved;
    TColorSchemeOptions savedColors;
};

TEST_F(PersonalizeCommandsTest, CancelPutsBackWhatTheWizardChangedAndWritesNothing)
{
    TConfigMan& cm = GetConfigMan();
    const int32_t flagsDOff = cm.General().flagsDOff;
    const int32_t mode = cm.colorScheme.currentMode;
    const std::vector<uint8_t> looks = wizard.looks[0].Build();
    wizard.work = [](const TPersonalizeOpening& opening, TPersonalizeAnswer& answer) {
        answer.fontSize = opening.fontSize + 4;
    };
    RunCommand(cmQuickPersonalization);
    ASSERT_EQ(wizard.openings.size(), 1u);
    EXPECT_EQ(cm.General().flagsDOff, flagsDOff);
    EXPECT_EQ(cm.colorScheme.currentMode, mode);
    EXPECT_EQ(wizard.looksGivenBack, 1);
    EXPECT_EQ(wizard.looks[0].Build(), looks);
    EXPECT_FALSE(fs::exists(SettingsFile())) << "Cancel saves no settings";
    EXPECT_FALSE(fs::exists(TemplateFile())) << "Cancel leaves the template alone";
}

TEST_F(PersonalizeCommandsTest, FinishKeepsTheChoicesSavesThemAndWritesTheTemplateFont)
{
    TConfigMan& cm = GetConfigMan();
    const int32_t flagsDOff = cm.General().flagsDOff;
    const int32_t before = TemplateSize();
    ASSERT_GT(before, 0) << "the default template has a size to start from";
    wizard.answer.finished = true;
    wizard.work = [](const TPersonalizeOpening& opening, TPersonalizeAnswer& answer) {
        answer.fontName = opening.fontName;
        answer.fontSize = opening.fontSize + 4;
    };
    RunCommand(cmQuickPersonalization);
    ASSERT_EQ(wizard.openings.size(), 1u);
    EXPECT_EQ(wizard.openings[0].fontSize, before);
    EXPECT_EQ(cm.General().flagsDOff, flagsDOff ^ kTypingAnimation);
    EXPECT_EQ(cm.colorScheme.currentMode, cmiDark);
    EXPECT_EQ(wizard.looksGivenBack, 0);
    ASSERT_TRUE(fs::exists(SettingsFile()));
    const std::unique_ptr<TIniFile> ini = TIniFile::FromBytes(ReadFileBytes(SettingsFile()));
    ini->OpenSection("General");
    EXPECT_EQ(ini->ReadStr("FlagsDOff"), std::to_string(flagsDOff ^ kTypingAnimation));
    ASSERT_TRUE(fs::exists(TemplateFile()));
    EXPECT_EQ(TemplateSize(), before + 4);

    // The same typeface and size again change nothing in the template.
    const std::string bytes = ReadFileBytes(TemplateFile());
    wizard.work = [](const TPersonalizeOpening& opening, TPersonalizeAnswer& answer) {
        answer.fontName = opening.fontName;
        answer.fontSize = opening.fontSize;
    };
    RunCommand(cmQuickPersonalization);
    EXPECT_EQ(wizard.openings.back().fontSize, before + 4);
    EXPECT_EQ(ReadFileBytes(TemplateFile()), bytes);
}

// Offered at the first start, the wizard says so and ends with the hints; asked for again, it is an
// ordinary run without them.
TEST_F(PersonalizeCommandsTest, TheFirstStartOffersItOnceWithTheHints)
{
    ASSERT_EQ(GetConfigMan().LoadedRunCount(), 0);
    RunCommand(cmQuickPersonalization);
    RunCommand(cmQuickPersonalization);
    ASSERT_EQ(wizard.openings.size(), 2u);
    EXPECT_TRUE(wizard.openings[0].firstRun);
    EXPECT_FALSE(wizard.openings[1].firstRun);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text.rfind("To open the \"Quick Personalization\" dialog again", 0), 0u);
}

// Typewriter sounds switched on without a scheme take the program's own, "Standard.vsn" before
// "Basic.vsn"; a scheme the user chose stays.
TEST_F(PersonalizeCommandsTest, TypingSoundsTakeTheProgramsOwnSchemeWhenNoneIsChosen)
{
    TSoundManager sounds(std::make_unique<TFakeAudioSink>(std::make_shared<TSinkLog>()));
    sounds.Settings().SetDisabled(kKeystrokeEventId, true);
    const fs::path basic = GetDataFilePath("Basic.vsn");
    const fs::path standard = GetDataFilePath("Standard.vsn");
    fs::create_directories(basic.parent_path());
    WriteFile(basic, MakeScheme({}));
    SetTypingSounds(sounds, true);
    EXPECT_TRUE(sounds.IsTypingSoundEnabled());
    EXPECT_EQ(sounds.Settings().schemeFile, basic);

    WriteFile(standard, MakeScheme({}));
    SetTypingSounds(sounds, false);
    EXPECT_FALSE(sounds.IsTypingSoundEnabled());
    SetTypingSounds(sounds, true);
    EXPECT_EQ(sounds.Settings().schemeFile, basic) << "the scheme in use stays";
    sounds.Settings().schemeFile.clear();
    SetTypingSounds(sounds, true);
    EXPECT_EQ(sounds.Settings().schemeFile, standard);
}

// The installed spellcheckers are offered checked; Finish queues a newly checked language for
// download and asks before it removes an unchecked one (No keeps it).
TEST_F(PersonalizeCommandsTest, SpellingLanguagesAreFetchedOrRemovedAsAnswered)
{
    SetSpellcheckManager(nullptr);
    ResetDictionaryDownloads();
    int32_t fetched = 0;
    int32_t dropped = 0;
    wizard.answer.finished = true;
    wizard.work = [&](const TPersonalizeOpening& opening, TPersonalizeAnswer& answer) {
        for (const TSpellingLanguageOffer& offer : opening.languages) {
            if (offer.installed && !dropped)
                dropped = offer.language;
            else if (!offer.installed && !fetched && DictionaryDownloadIndex(offer.language) >= 0)
                fetched = offer.language;
            else if (offer.installed)
                answer.checkedLanguages.push_back(offer.language);
        }
        answer.checkedLanguages.push_back(fetched);
    };
    messages.defaultAnswer = { mrNo, false };
    RunCommand(cmQuickPersonalization);
    ASSERT_NE(dropped, 0) << "the program ships spellcheckers";
    ASSERT_NE(fetched, 0);
    const std::vector<TSpellingLanguageOffer>& offered = wizard.openings[0].languages;
    EXPECT_TRUE(std::ranges::is_sorted(
        offered, {}, [](const TSpellingLanguageOffer& offer) { return GetLanguageName(offer.language); }));
    EXPECT_NE(std::ranges::find(DictionaryDownloadQueue(), fetched), DictionaryDownloadQueue().end());
    const auto asked = std::ranges::find_if(messages.shown, [](const auto& m) {
        return m.text.rfind("Are you sure that you want to remove the following spellchecker(s)", 0) == 0;
    });
    ASSERT_NE(asked, messages.shown.end());
    EXPECT_NE(asked->text.find(GetLanguageName(dropped)), std::string::npos);
    EXPECT_TRUE(SpellcheckManager().HasSpellchecker(dropped)) << "No keeps the spellchecker";
    ResetDictionaryDownloads();
    SetSpellcheckManager(nullptr);
}

} // namespace
} // namespace vel::test
