// The session's end (SIGTERM) while the user has a dialog up: the dialog is cancelled and the program
// ends in order, as it does without one, instead of waiting on the dialog for ever.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "formats/import/ImportTestSupport.h"

namespace vel {
namespace {

class TerminateRoadTest : public test::ProgramOnDisplayTest { };

TEST_F(TerminateRoadTest, SigtermWithAModalDialogUpEndsTheProgram)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path file = temp / "Ends.rtf";
    test::WriteBytes(file, "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 Some text.\\par}");
    ASSERT_TRUE(StartProgram({ file }));
    const std::optional<QString> window = Window("Ends.rtf");
    ASSERT_TRUE(window) << "the document window did not show";
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *window }));
    // View > Zoom...: a modal dialog with its own loop.
    ASSERT_TRUE(Keys({ "alt+v", "z" }));
    ASSERT_TRUE(Window("Zoom")) << "the Zoom dialog did not open";
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(kHangLimitMs)) << "the program waits on its dialog";
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
}

} // namespace
} // namespace vel
