// The Options choices that take effect at the next start (user files folder, interface size,
// interface language): the program asks to restart; agreeing records them for the start-up and
// schedules the restart, declining drops them. A folder at the root of the file system is refused.
#include "app/DocWindowFixture.h"
#include "services/files/Restart.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/SystemData.h"
#include "services/texts/LanguagePack.h"
#include "ui/services/settings/OptionsForm.h"
#include "ui/services/settings/SettingsDialogsUi.h"

#include <QComboBox>
#include <QTimer>
#include <functional>

namespace vel {
namespace {

class OptionsRestartTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        test::DocWindowTest::SetUp();
        LoadSystemData();
    }
    void TearDown() override
    {
        CancelScheduledRestart();
        FreeSystemData();
        test::DocWindowTest::TearDown();
    }
    // Runs the dialog as the Options command does, with `work` done on it before OK.
    bool Run(std::function<void(TOptionsForm6&)> work)
    {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, work] {
            auto* form = qobject_cast<TOptionsForm6*>(QApplication::activeModalWidget());
            if (!form || !form->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            work(*form);
            form->DlgButtons().Button(dbkOK)->click();
        });
        timer->start();
        // A window of its own stands for the main window, which closes for the restart.
        QWidget owner;
        TQtSettingsDialogs dialogs(&owner);
        return RunOptions(dialogs, opAccessibility);
    }
    static void Choose(QComboBox& box, int percentOrIndex, bool byData)
    {
        const int index = byData ? box.findData(percentOrIndex) : percentOrIndex;
        ASSERT_GE(index, 0);
        box.setCurrentIndex(index);
        Q_EMIT box.activated(index);
    }
};

TEST_F(OptionsRestartTest, DecliningTheRestartDropsTheChoices)
{
    const std::string scale = SystemData()->Read(sdkUiScale);
    messages.defaultAnswer = { mrCancel, false };
    EXPECT_TRUE(Run([](TOptionsForm6& form) { Choose(form.GUIZoomCmbBx(), 125, true); }));
    EXPECT_FALSE(IsRestartScheduled());
    EXPECT_EQ(SystemData()->Read(sdkUiScale), scale);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().text,
        "Velmoria needs to be restarted in order for the configuration changes to take effect.");
}

TEST_F(OptionsRestartTest, AgreeingRecordsFolderSizeAndLanguage)
{
    const fs::path mine = temp / "My files";
    messages.defaultAnswer = { mrOk, false };
    EXPECT_TRUE(Run([&](TOptionsForm6& form) {
        Choose(form.GUIZoomCmbBx(), 120, true);
        EXPECT_FALSE(form.ChooseUserFolder("/"));
        EXPECT_EQ(messages.shown.back().text, "This file location is not allowed.");
        EXPECT_TRUE(form.ChooseUserFolder(mine));
        // English needs no pack.
        Choose(form.UILangBox(), 0, false);
        EXPECT_EQ(form.PendingLanguage(), "");
    }));
    EXPECT_TRUE(IsRestartScheduled());
    EXPECT_EQ(SystemData()->Read(sdkUiScale), "120");
    EXPECT_EQ(fs::path(SystemData()->Read(sdkRequestedDataFolder)), mine.lexically_normal());
}

TEST_F(OptionsRestartTest, AMissingLanguagePackIsTakenOnlyWhenWanted)
{
    messages.defaultAnswer = { mrNo, false };
    Run([](TOptionsForm6& form) {
        Choose(form.UILangBox(), form.UILangBox().findData(QStringLiteral("pl")), false);
        EXPECT_EQ(form.PendingLanguage(), GetConfigMan().General().uiLang);
        EXPECT_EQ(form.UILangBox().currentData().toString().toStdString(), form.PendingLanguage());
    });
    EXPECT_FALSE(IsRestartScheduled());
    // Yes to the download; the restart question that follows is not answered with OK, so the
    // language stays as it was.
    const std::string before = GetConfigMan().General().uiLang;
    messages.defaultAnswer = { mrYes, false };
    Run([](TOptionsForm6& form) {
        Choose(form.UILangBox(), form.UILangBox().findData(QStringLiteral("pl")), false);
        EXPECT_EQ(form.PendingLanguage(), "pl");
    });
    EXPECT_FALSE(IsRestartScheduled());
    EXPECT_EQ(GetConfigMan().General().uiLang, before);
}

// A language whose pack is not on this machine, chosen and restarted for, while no server is set up
// to fetch packs from: the start says why the program runs in English, once.
TEST_F(OptionsRestartTest, ALanguagePackThatCannotBeFetchedIsExplainedAtTheNextStart)
{
    ASSERT_TRUE(GetConfigMan().webServer.baseUrl.empty());
    messages.defaultAnswer = { mrOk, false };
    messages.script = { { mrYes, false } }; // yes to fetching the pack
    Run([](TOptionsForm6& form) {
        Choose(form.UILangBox(), form.UILangBox().findData(QStringLiteral("pl")), false);
        EXPECT_EQ(form.PendingLanguage(), "pl");
    });
    ASSERT_TRUE(IsRestartScheduled());
    EXPECT_EQ(GetConfigMan().General().uiLang, "pl");

    // The next start reads the language and fetches its pack.
    messages.shown.clear();
    LoadInterfaceLanguage();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown.front().text,
        "The \"pl\" user interface language pack is not on this computer, and no server is set up to "
        "download it from.\r\rVelmoria runs in English.");
    EXPECT_EQ(GetConfigMan().General().uiLang, "");
    EXPECT_EQ(CurrentInterfaceLanguage(), "");
    messages.shown.clear();
    LoadInterfaceLanguage();
    EXPECT_TRUE(messages.shown.empty()) << "said once";
}

} // namespace
} // namespace vel
