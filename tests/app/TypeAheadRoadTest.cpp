// Keys typed ahead of the program, on a virtual display, as a user who knows what comes types them:
// each run of keys goes in at once, never waiting for the dialog it opens to show or take the
// keyboard, nor for the window under a closed dialog to take it back. Ctrl+O with the file's path and
// Enter opens the file; Ctrl+A, Ctrl+D, Bold by its access key, Enter, Ctrl+S saves the text bold;
// F12 with a new name and Enter saves under it. Nothing typed is lost, nothing goes to the wrong
// window.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/model/Par.h"
#include "editing/selection/SelectionFormats.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

class TypeAheadRoadTest : public test::ProgramOnDisplayTest { };

TEST_F(TypeAheadRoadTest, KeysTypedBeforeEachDialogShowsReachIt)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = fs::canonical(test::NewDocumentFolder("type-ahead-road"));
    const fs::path file = folder / "Ahead.rtf";
    const fs::path renamed = folder / "Renamed.rtf";
    std::ofstream(file, std::ios::binary) << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Typed ahead\\par}";

    program_.setProcessEnvironment(Environment());
    program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program_.start(VELMORIA_PROGRAM, {});
    ASSERT_TRUE(program_.waitForStarted(kHangLimitMs));
    const std::optional<QString> main = Window("Velmoria");
    ASSERT_TRUE(main) << "the main window did not show";
    ASSERT_TRUE(SettledViewPlace()) << "no document view";
    ASSERT_TRUE(Focus(*main));

    // The Open dialog's name field takes the path typed before the dialog showed.
    ASSERT_TRUE(Xdo({ "key", "ctrl+o", "ctrl+a" }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "0", QString::fromStdString(file.string()) }));
    ASSERT_TRUE(Xdo({ "key", "Return" }));
    ASSERT_TRUE(WaitForTrace("opened " + file.string())) << "the typed path did not reach the Open dialog";

    // All of it bold through the Font Format dialog, and saved: Enter comes right after the access
    // key, Ctrl+S right after Enter closed the dialog.
    std::string before;
    std::error_code ec;
    ReadFileBytes(file, before, ec);
    ASSERT_TRUE(Xdo({ "key", "ctrl+a", "ctrl+d", "alt+b", "Return", "ctrl+s" }));
    ASSERT_NE(WaitForChange(file, before), before) << "Ctrl+S after the dialog did not reach the document";

    // Save As under a new name, typed ahead of the dialog as well.
    ASSERT_TRUE(Xdo({ "key", "F12", "ctrl+a" }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "0", QString::fromStdString(renamed.string()) }));
    ASSERT_TRUE(Xdo({ "key", "Return" }));
    ASSERT_TRUE(WaitFor([&renamed] { return fs::exists(renamed); })) << "the new name did not reach Save As";
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(kHangLimitMs));

    for (const fs::path& saved : { file, renamed }) {
        SCOPED_TRACE(saved.filename().string());
        auto doc = NewDocWithForm();
        TDocOpeningOptions options;
        options.Format = 7;
        options.FileName = saved;
        ASSERT_TRUE(LoadDocument(*doc, options, DefaultLoadFlags(*doc)));
        ASSERT_GT(doc->ParAt(0)->CharCount, 1);
        EXPECT_EQ(GetCharAttr(*doc, 0, 0, csBold), 1) << "Bold, typed right before Enter, was not applied";
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace
} // namespace vel
