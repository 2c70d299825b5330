// Help and the update check in the real program on a virtual display: F1 in the Save as PDF dialog
// (opened from the File menu) hands the PDF help page to the desktop's browser, a stub that records
// what it was given; Check for Updates from the Help menu reads the update file from a local HTTPS
// server the settings name and trust, and tells of the newer version.
#include "TestPaths.h"
#include "app/HttpsFolderServer.h"
#include "app/ProgramOnDisplayTest.h"
#include "platform/Files.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vel {
namespace {

class HelpUpdateRoadTest : public test::ProgramOnDisplayTest {
protected:
    // The desktop's browser for HTML files: a script that writes its arguments to a file.
    fs::path InstallStubBrowser()
    {
        const fs::path record = temp / "browser.txt";
        const fs::path script = temp / "stub-browser";
        std::ofstream(script) << "#!/bin/sh\necho \"$@\" >> '" << record.string() << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        fs::create_directories(temp / "data" / "applications");
        std::ofstream(temp / "data" / "applications" / "stub-browser.desktop")
            << "[Desktop Entry]\nType=Application\nName=Stub browser\nExec=" << script.string()
            << " %u\nMimeType=text/html;\n";
        std::ofstream(temp / "config" / "mimeapps.list")
            << "[Default "
               "Applications]\ntext/html=stub-browser.desktop;\nx-scheme-handler/"
               "file=stub-browser.desktop;\n";
        return record;
    }
    QProcessEnvironment RoadEnvironment(const fs::path& browser)
    {
        QProcessEnvironment environment = Environment();
        // The generic desktop: xdg-open follows the user's default applications.
        environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        environment.remove(QStringLiteral("DESKTOP_SESSION"));
        environment.insert(
            QStringLiteral("BROWSER"), QString::fromStdString((temp / "stub-browser").string()));
        (void)browser;
        return environment;
    }
};

TEST_F(HelpUpdateRoadTest, F1InThePdfDialogOpensItsPageAndCheckForUpdatesTellsOfTheNewVersion)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path browser = InstallStubBrowser();
    fs::create_directories(temp / "https" / "www");
    std::ofstream(temp / "https" / "www" / "update_velmoria_en.txt")
        << "[General]\nUpdate_Count=1\n[Update_1]\nVersion=5.1.0.0\nRelease_Date=20261201\nDetails=New "
           "ruler\n";
    test::THttpsFolderServer server(temp / "https");
    ASSERT_GT(server.Port(), 0);
    std::ofstream(temp / "config" / "velmoria" / "Velmoria.ini")
        << "[General]\nRunCount=1\n[WebServer]\nBaseUrl=" << server.Base()
        << "\nCaFile=" << server.Cert().string() << "\n";

    const fs::path folder = test::NewDocumentFolder("help-road");
    const fs::path file = folder / "Help road.rtf";
    std::ofstream(file) << "{\\rtf1\\ansi Help road\\par}";
    program_.setProcessEnvironment(RoadEnvironment(browser));
    program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program_.start(VELMORIA_PROGRAM, { QString::fromStdString(file.string()) });
    ASSERT_TRUE(program_.waitForStarted(kHangLimitMs));
    const std::optional<QString> window = Window(QStringLiteral("Help road.rtf"));
    ASSERT_TRUE(window) << "the document window did not show";
    ASSERT_TRUE(SettledViewPlace());
    ASSERT_TRUE(Focus(*window));

    // File > Save Special > Save As PDF..., then F1 in its dialog.
    ASSERT_TRUE(Keys({ "alt+f", "l", "p" }));
    const std::optional<QString> dialog = Window(QStringLiteral("Save as PDF"));
    ASSERT_TRUE(dialog) << "the Save as PDF dialog did not show";
    ASSERT_TRUE(Focus(*dialog));
    ASSERT_TRUE(Keys({ "F1" }));
    ASSERT_TRUE(WaitForTrace("help page file://")) << "F1 opened no page";
    // The browser (a script standing in for it) writes what it was given once it has run.
    const std::string handed = WaitForChange(browser, "");
    EXPECT_NE(handed.find("/en/pdf.htm"), std::string::npos) << "the browser was given: " << handed;
    ASSERT_TRUE(Focus(*dialog));
    ASSERT_TRUE(Keys({ "Escape" }));
    ASSERT_TRUE(WindowGone(QStringLiteral("Save as PDF")));

    // Help > Check for Updates...
    ASSERT_TRUE(Focus(*window));
    ASSERT_TRUE(Keys({ "alt+h", "u" }));
    EXPECT_TRUE(WaitForTrace("message box: Version 5.1.0.0 of Velmoria is available."))
        << "no notice of the newer version";
}

} // namespace
} // namespace vel
