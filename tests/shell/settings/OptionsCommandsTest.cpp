// The Options commands through the command manager with a stand-in dialog that answers a record: the
// page each command opens on, the confirmed choices made the live settings, Cancel putting back
// everything the dialog previewed on the program while it was open, and the default template the
// dialog's buttons edit written only on OK.
#include "shell/settings/OptionsCommands.h"
#include "commands/CommandTestSupport.h"
#include "commands/handlers/SettingsHandlers.h"
#include "document/colors/ColorModes.h"
#include "document/model/Par.h"
#include "document/paint/lines/LinePainter.h"
#include "editing/formatting/FormatFontStep.h"
#include "formats/export/save/DocSave.h"
#include "services/CommandIds.h"
#include "services/folders/AppFolders.h"
#include "services/settings/OptionBits.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "shell/dispatcher/DocFormats.h"
#include "shell/settings/QuietDocHost.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <functional>

namespace vel::test {
namespace {

class TStandInOptionsDialog final : public IOptionsDialog {
public:
    TOptionsAnswer Options(const TOptionsOpening& opening) override
    {
        pages.push_back(opening.page);
        shownHistories = opening.current.options.general->histories;
        TOptionsAnswer answer;
        answer.page = pageLeftOn;
        TOptionsChoice choice;
        CopyGlobalDynamicOptions(opening.current.options, choice.options);
        choice.optionalAnswers = opening.current.optionalAnswers;
        choice.nextStart = opening.current.nextStart;
        if (work)
            work(choice);
        if (useFiles && opening.files)
            useFiles(*opening.files);
        if (ok)
            answer.chosen = choice;
        return answer;
    }
    bool ConfirmRestart() override
    {
        ++restartQuestions;
        return false;
    }
    void CloseProgramLater() override { ++closed; }
    void RepaintWindows() override { ++repaints; }

    std::vector<int> pages;
    int pageLeftOn = 0;
    bool ok = false;
    std::function<void(TOptionsChoice&)> work;
    std::function<void(IOptionsFiles&)> useFiles;
    int32_t shownHistories = 0;
    int restartQuestions = 0;
    int closed = 0;
    int repaints = 0;
};

class OptionsCommandsTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        TConfigMan& cm = GetConfigMan();
        // Nothing the commands keep is written to a settings file.
        cm.LoadSave().autoSave = 0;
        CopyGlobalDynamicOptions(cm.Live(), saved);
        savedColors = cm.colorScheme;
        savedAnswers = MessageBoxes().Answers();
        RegisterOptionsHandlers(*commands, dialog);
    }
    void TearDown() override
    {
        TConfigMan& cm = GetConfigMan();
        CopyGlobalDynamicOptions(saved, cm.Live());
        cm.colorScheme = savedColors;
        ApplyColorMode();
        ApplySpellingUnderline(cm.General().scul);
        MessageBoxes().Answers() = savedAnswers;
        CommandTest::TearDown();
    }

    TStandInOptionsDialog dialog;
    TGlobalDynamicOptions saved;
    TColorSchemeOptions savedColors;
    std::array<uint8_t, kOptionalMessageSlots> savedAnswers {};
};

TEST_F(OptionsCommandsTest, EachCommandOpensOnItsPageAndChangeSettingsOnTheLastOneShown)
{
    dialog.pageLeftOn = opLoadSave;
    RunCommand(cmSpellingMoreOptions);
    RunCommand(cmChangeSettings);
    RunCommand(cmColorModeCustomize);
    EXPECT_EQ(dialog.pages, (std::vector<int> { opSpellcheck, opLoadSave, opColors }));
    // Nothing waits for the next start, so no restart is asked for.
    EXPECT_EQ(dialog.restartQuestions, 0);
    EXPECT_EQ(dialog.closed, 0);
}

TEST_F(OptionsCommandsTest, OkMakesTheAnsweredChoicesTheLiveSettings)
{
    TConfigMan& cm = GetConfigMan();
    cm.General().histories = 4;
    dialog.ok = true;
    dialog.work = [](TOptionsChoice& choice) {
        choice.options.general->histories = 7;
        choice.options.edit->clipFmts = 0x1F; // every format off: the program keeps its own one
        choice.optionalAnswers[3] = 6;
    };
    RunCommand(cmChangeSettings);
    EXPECT_EQ(dialog.shownHistories, 4);
    EXPECT_EQ(cm.General().histories, 7);
    EXPECT_EQ(cm.Edit().clipFmts, NormalizeClipFormats(0x1F));
    EXPECT_EQ(MessageBoxes().Answers()[3], 6);
    EXPECT_EQ(dialog.repaints, 1);
}

// The dialog previews the spelling underline, the text rendering and the colour mode on the
// program; Cancel keeps none of it, and none of the choices it edited.
TEST_F(OptionsCommandsTest, CancelChangesNothing)
{
    TConfigMan& cm = GetConfigMan();
    const int32_t scul = cm.General().scul;
    const int32_t render = cm.General().txtRender;
    const int32_t histories = cm.General().histories;
    const int32_t mode = cm.colorScheme.currentMode;
    const int32_t ui = cm.colorScheme.modeUi[size_t(mode)];
    const TSpellingMarkOptions marks = SpellingMarkOptions();
    dialog.work = [&](TOptionsChoice& choice) {
        choice.options.general->histories = histories + 3;
        ApplySpellingUnderline(0x04FF0000);
        cm.General().txtRender = render + 1;
        TColorMode changed = GetColorMode(cm.colorScheme, mode);
        changed.ui = 0x123456;
        SetColorMode(cm.colorScheme, mode, changed);
        ApplyColorMode();
    };
    RunCommand(cmColorModeCustomize);
    EXPECT_EQ(cm.General().histories, histories);
    EXPECT_EQ(cm.General().scul, scul);
    EXPECT_EQ(cm.General().txtRender, render);
    EXPECT_EQ(SpellingMarkOptions().Colour, marks.Colour);
    EXPECT_EQ(SpellingMarkOptions().AntiAlias, marks.AntiAlias);
    EXPECT_EQ(cm.colorScheme.currentMode, mode);
    EXPECT_EQ(cm.colorScheme.modeUi[size_t(mode)], ui);
    EXPECT_EQ(dialog.repaints, 1);
}

// The default-format buttons edit the template the command holds for the dialog: Cancel lets the
// change go, OK writes it over the template file.
TEST_F(OptionsCommandsTest, TheEditedDefaultTemplateIsWrittenOnlyOnOk)
{
    PlaceFoldersUnder(temp.Path());
    TQuietDocHost host;
    TQuietRecent recent;
    auto dispatcher = std::make_unique<TDocDispatcher>(host, recent);
    const fs::path normal = TDocDispatcher::GetTemplatesFolder() / std::string(kNormalTemplate);
    dialog.useFiles = [](IOptionsFiles& files) {
        TDoc* doc = files.TemplateDoc(0, dfRtf);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(files.TemplateDoc(0, dfRtf), doc) << "loaded once for the dialog";
        TCharFormat size;
        ClearCharFormat(size);
        size[csSize] = 30;
        const TTextRange range = MainTextRange(*doc);
        FormatCharacters(*doc, nullptr, &range, size);
    };
    RunCommand(cmChangeSettings); // Cancel
    EXPECT_FALSE(fs::exists(normal));

    dialog.ok = true;
    RunCommand(cmChangeSettings);
    ASSERT_TRUE(fs::exists(normal));
    TWorkDoc written = dispatcher->LoadTemplateDoc(normal);
    ASSERT_TRUE(written);
    ASSERT_GT(written->ParCount(), 0);
    EXPECT_EQ(written->ParAt(0)->CharFormatAt(0)[csSize], 30);
    dispatcher.reset();
    RestoreDefaultFolders();
}

TEST(OptionsNextStart, OnlyAChangedFolderSizeOrLanguageNeedsARestart)
{
    const TNextStart running { {}, 100, "" };
    EXPECT_FALSE(NeedsRestart(running, running));
    EXPECT_FALSE(NeedsRestart(running, { GetDefaultDataFolder(), 100, "" })) << "the default folder named";
    EXPECT_TRUE(NeedsRestart(running, { "/elsewhere/files", 100, "" }));
    EXPECT_TRUE(NeedsRestart(running, { {}, 125, "" }));
    EXPECT_TRUE(NeedsRestart(running, { {}, 100, "pl" }));
}

} // namespace
} // namespace vel::test
