// Help and notifications in the program's main window: F1 in a dialog and the Help command hand the
// help page's file URL to the desktop; a posted notice shows in the status bar's notification cell
// after the start-up pause, the cell opens the notice window, and a link clicked there runs from the
// idle work once the window has closed.
#include "app/DocWindowFixture.h"
#include "app/HttpsFolderServer.h"
#include "platform/Clock.h"
#include "services/CommandIds.h"
#include "services/links/Links.h"
#include "services/notify/Notifications.h"
#include "shell/HelpManager.h"
#include "shell/dispatcher/UpdateCommands.h"
#include "ui/formats/export/pdf/PdfForm.h"
#include "ui/services/NotificationForm.h"
#include "ui/services/settings/BackupFilesForm.h"
#include "ui/shell/statusbar/StatusBar.h"

#include "services/settings/ConfigMan.h"
#include "support/WaitUntil.h"

#include <QProcess>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <fstream>

namespace vel {
namespace {

class TRecordingDesktop final : public IDesktopLauncher {
public:
    bool OpenUrl(const std::string& url) override
    {
        urls.push_back(url);
        return true;
    }
    bool OpenPath(const fs::path&) override { return true; }
    bool ShowInFolder(const fs::path&) override { return true; }
    std::vector<std::string> urls;
};

class TStepClock final : public IClock {
public:
    uint64_t TickMs() const override { return now; }
    uint64_t now = 100000;
};

class HelpAndNotificationsTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        SetDesktopLauncher(&desktop);
        SetClock(&clock);
        // As the start-up makes it: the installed help, opened through the program's launcher.
        ShellManagers().help = std::make_unique<THelpManager>();
        Notifications().Reset();
        // The fonts the documents of other tests left missing are not this test's notices.
        Notifications().Cancel(nkMissingFonts);
    }
    void TearDown() override
    {
        Notifications().Reset();
        ShellManagers().help.reset();
        SetClock(nullptr);
        SetDesktopLauncher(nullptr);
        DocWindowTest::TearDown();
    }
    TRecordingDesktop desktop;
    TStepClock clock;
};

TEST_F(HelpAndNotificationsTest, F1InThePdfDialogAndTheHelpCommandOpenTheirPages)
{
    OpenText("Help.rtf", "{\\rtf1\\ansi Text\\par}");
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(dialog, Qt::Key_F1);
        QTest::keyClick(dialog, Qt::Key_F1); // within 3 seconds: no second page
        dialog->close();
    });
    TPDFDoc_Options options;
    ShowPdfOptionsDialog(options, doc, main);
    ASSERT_EQ(desktop.urls.size(), 1u);
    EXPECT_TRUE(desktop.urls[0].starts_with("file:///")) << desktop.urls[0];
    EXPECT_TRUE(desktop.urls[0].ends_with("/en/pdf.htm")) << desktop.urls[0];
    EXPECT_TRUE(fs::is_regular_file(desktop.urls[0].substr(7)));

    clock.now += 3000;
    RunCommand(cmHelp);
    ASSERT_EQ(desktop.urls.size(), 2u);
    EXPECT_TRUE(desktop.urls[1].ends_with("/en/index.htm")) << desktop.urls[1];
}

TEST_F(HelpAndNotificationsTest, NoticeShowsInTheCellAndItsLinkRunsFromTheIdleWork)
{
    Notifications().Post(nkMessage, "Velmoria was denied access to \"notes.rtf\".");
    main->Idle();
    main->UpdateBarsNow();
    EXPECT_FALSE(Notifications().HasShown()) << "the start-up pause comes first";
    clock.now += 3001;
    main->Idle();
    main->UpdateBarsNow();
    ASSERT_TRUE(Notifications().HasShown());
    EXPECT_TRUE(Notifications().HasUnread());

    // The status bar takes clicks in the active window only.
    QApplication::setActiveWindow(main);
    TStatusBar& bar = main->StatusBar();
    const QPoint cell = bar.CellRect(scNotifications).center();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, cell);
    TNotificationForm* form = main->NotificationWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Browser().toPlainText().contains(QStringLiteral("denied access to \"notes.rtf\"")));

    Q_EMIT form->Browser().anchorClicked(QUrl(QStringLiteral("notify:0:%1").arg(int(nlDismiss))));
    QApplication::processEvents();
    EXPECT_FALSE(Notifications().HasUnread()) << "closing the window marks the notices read";
    EXPECT_TRUE(Notifications().HasShown()) << "the link waits for the idle work";
    main->Idle();
    EXPECT_FALSE(Notifications().HasShown());
}

TEST_F(HelpAndNotificationsTest, ANoticeOfOneLineOpensAWindowAsTallAsItsText)
{
    Notifications().Post(nkMessage, "Velmoria was denied access to \"notes.rtf\".");
    main->Idle(); // the start-up pause begins
    clock.now += 3001;
    main->Idle();
    main->UpdateBarsNow();
    ASSERT_TRUE(Notifications().HasShown());
    QApplication::setActiveWindow(main);
    TStatusBar& bar = main->StatusBar();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.CellRect(scNotifications).center());
    TNotificationForm* form = main->NotificationWindow();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(test::WaitUntil([&] { return form->isVisible(); }));
    QApplication::processEvents();

    // The text, wrapped at the width the window shows it, fits the window without a scroll bar, and
    // the window is no taller than the text and its margins.
    QTextBrowser& browser = form->Browser();
    const int textHeight = int(browser.document()->size().height());
    const int lineHeight = browser.fontMetrics().lineSpacing();
    EXPECT_LT(textHeight, 6 * lineHeight) << "the notice wraps into many lines";
    EXPECT_FALSE(browser.verticalScrollBar()->isVisible());
    EXPECT_LE(form->height(), textHeight + 16);
    EXPECT_GE(form->height(), textHeight);
    form->close();
}

TEST_F(HelpAndNotificationsTest, CheckForUpdatesReadsOnlyTheConfiguredHttpsServer)
{
    TWebServerOptions& web = GetConfigMan().webServer;
    web = TWebServerOptions {};
    messages.defaultAnswer = { mrNo, false };
    RunCommand(cmCheckForUpdates);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_NE(messages.shown.back().text.find("none built in"), std::string::npos)
        << messages.shown.back().text;

    fs::create_directories(temp / "https" / "www");
    std::ofstream(temp / "https" / "www" / "update_velmoria_en.txt")
        << "[General]\nUpdate_Count=1\n[Update_1]\nVersion=5.1.0.0\nRelease_Date=20261201\nDetails=New "
           "ruler\n";
    test::THttpsFolderServer server(temp / "https");
    ASSERT_GT(server.Port(), 0);
    web.baseUrl = server.Base();
    // Without trusting the server's certificate the check fails as a connection does.
    RunCommand(cmCheckForUpdates);
    EXPECT_NE(
        messages.shown.back().text.find("Cannot connect to the remote host 127.0.0.1"), std::string::npos)
        << messages.shown.back().text;
    web.caFile = server.Cert().string();
    RunCommand(cmCheckForUpdates);
    const std::string text = messages.shown.back().text;
    EXPECT_NE(text.find("Version 5.1.0.0 of Velmoria is available."), std::string::npos) << text;
    EXPECT_NE(text.find("New ruler"), std::string::npos) << text;
    EXPECT_EQ(messages.shown.back().buttonCaptions[mbiYes], "More Details...");
    EXPECT_TRUE(desktop.urls.empty()) << "No is Close: nothing opens";
    web = TWebServerOptions {};
}

TEST_F(HelpAndNotificationsTest, WebPageCommandsOpenConfiguredAddressesOrSayWhyNot)
{
    TWebServerOptions& web = GetConfigMan().webServer;
    web = TWebServerOptions {};
    RunCommand(cmHomeSite);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_NE(messages.shown.back().text.find("No web site is set"), std::string::npos);
    web.baseUrl = "https://velmoria.example/";
    web.homePagePath = "home.html";
    RunCommand(cmHomeSite);
    RunCommand(cmVelmoriaOnX);
    EXPECT_EQ(desktop.urls, std::vector<std::string> { "https://velmoria.example/home.html" });
    EXPECT_NE(messages.shown.back().text.find("no address for this page"), std::string::npos);
    web = TWebServerOptions {};
}

// The automatic check at start-up: the update file is fetched beside the user's work and what it
// holds shows as notices after the start-up pause; a server the program cannot reach gives the
// "check failed" notice instead.
TEST_F(HelpAndNotificationsTest, StartupCheckPostsTheNewVersionAndNewsOrThatItFailed)
{
    using namespace std::chrono;
    const year_month_day date { floor<days>(system_clock::now()) };
    const int today
        = int(date.year()) * 10000 + int(unsigned(date.month())) * 100 + int(unsigned(date.day()));
    fs::create_directories(temp / "https" / "www");
    std::ofstream(temp / "https" / "www" / "update_velmoria_en.txt")
        << "[General]\nUpdate_Count=2\n[Update_1]\nRelease_Date=" << today
        << "\nID=spring\nURL=https://example.org/spring\nDetails=Spring news||more\n[Update_2]\n"
           "Version=5.1.0.0\nRelease_Date=20261201\nDetails=New ruler\n";
    test::THttpsFolderServer server(temp / "https");
    ASSERT_GT(server.Port(), 0);
    TWebServerOptions& web = GetConfigMan().webServer;
    const int32_t flags = GetConfigMan().General().flags;
    GetConfigMan().General().flags |= 1 << 4;
    web.baseUrl = server.Base();
    for (const bool trusted : { false, true }) {
        Notifications().Reset();
        Notifications().Cancel(nkMissingFonts);
        web.caFile = trusted ? server.Cert().string() : std::string();
        StartupUpdateCheck().Reset();
        ASSERT_TRUE(test::WaitUntil([this] {
            main->Idle();
            return StartupUpdateCheck().Done();
        }));
        clock.now += 3001;
        main->Idle();
        std::vector<int> kinds;
        for (const auto& n : Notifications().Shown())
            kinds.push_back(n->kind);
        if (!trusted) {
            EXPECT_EQ(kinds, std::vector<int> { nkUpdateCheckFailed });
            continue;
        }
        EXPECT_EQ(kinds, (std::vector<int> { nkNews, nkNewVersion }));
        const std::string text = Notifications().WindowText(true);
        EXPECT_NE(text.find("Spring news"), std::string::npos) << text;
        EXPECT_NE(text.find("5.1.0.0"), std::string::npos) << text;
    }
    // Switched off, the check does not even start.
    GetConfigMan().General().flags = flags & ~(1 << 4);
    StartupUpdateCheck().Reset();
    main->Idle();
    EXPECT_TRUE(StartupUpdateCheck().Done());
    GetConfigMan().General().flags = flags;
    web = TWebServerOptions {};
}

TEST_F(HelpAndNotificationsTest, BackupsOffIsNoticedAndItsLinkOpensTheBackupDialog)
{
    TLoadSaveOptions& loadSave = GetConfigMan().LoadSave();
    const int32_t flags = loadSave.flags;
    loadSave.flags &= ~kLsfMakeBackups;
    main->Idle();
    clock.now += 3001;
    main->Idle();
    ASSERT_EQ(Notifications().Shown().size(), 1u);
    EXPECT_EQ(Notifications().Shown()[0]->kind, nkBackupsOff);
    const std::string text = Notifications().WindowText(false);
    EXPECT_NE(text.find("The Backup Files tool of Velmoria has been turned off."), std::string::npos);
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* form = dynamic_cast<TBackupFilesForm*>(QApplication::activeModalWidget());
        opened = form != nullptr;
        if (form)
            form->DlgButtons().Button(dbkCancel)->click();
    });
    Notifications().SetPendingLink(0, nlBackupOptions);
    main->Idle();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(Notifications().HasShown());
    // Posted once a run: switching backups on and off again brings no second notice.
    loadSave.flags |= kLsfMakeBackups;
    main->Idle();
    loadSave.flags &= ~kLsfMakeBackups;
    main->Idle();
    EXPECT_FALSE(Notifications().HasShown());
    loadSave.flags = flags;
}

} // namespace
} // namespace vel
