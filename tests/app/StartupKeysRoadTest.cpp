// Keys pressed as soon as the program's window shows reach their commands, although the windows
// they open are made only after the first picture: Ctrl+F opens the Find window at once, it finds
// a word, and an edit at the found word reaches the saved file.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "formats/import/ImportTestSupport.h"
#include "support/TestFolders.h"

#include <algorithm>
#include <fstream>

namespace vel {
namespace {

class StartupKeysRoadTest : public test::ProgramOnDisplayTest {
protected:
    void SetUp() override
    {
        test::ProgramOnDisplayTest::SetUp();
        // Ctrl+F asks for the window here: the default edit flags less the one that sends Find to
        // the control board's find panel.
        std::ofstream(temp / "config" / "velmoria" / "Velmoria.ini", std::ios::app)
            << "[Edit]\nFlags=" << (0x2095BF & ~0x200000) << "\n";
    }
};

TEST_F(StartupKeysRoadTest, FindRightAfterTheStartFindsAndTheEditAtTheFoundWordIsSaved)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("startup-keys-road");
    const fs::path file = folder / "Keys.rtf";
    test::WriteBytes(file,
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 The first line.\\par "
        "The second line has a quartz in it.\\par}");

    ASSERT_TRUE(StartProgram({ file }));
    const std::optional<QString> window = Window("Keys.rtf");
    ASSERT_TRUE(window) << "the document window did not show";
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *window }));
    ASSERT_TRUE(Keys({ "ctrl+f" }));
    const std::optional<QString> find = Window("Find/Replace");
    ASSERT_TRUE(find) << "Ctrl+F right after the start did not open the Find window";
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *find }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "40", "quartz" }));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *window }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "40", "X" }));
    ASSERT_TRUE(Keys({ "ctrl+s" }));

    std::string saved;
    std::error_code ec;
    ASSERT_TRUE(WaitFor([&] {
        ReadFileBytes(file, saved, ec);
        return saved.find("a X in it") != std::string::npos;
    })) << "the found word was not replaced in the saved file";
    EXPECT_EQ(saved.find("quartz"), std::string::npos);
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(kHangLimitMs));
    // The window was made once, whichever came first: the key or the idle time after the paint.
    const std::vector<std::string> trace = TraceLines();
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                  [](const std::string& line) {
                      return line.find("find and replace window made") != std::string::npos;
                  }),
        1);
}

// Without a window manager nobody gives the program's window the keyboard: the window takes it as it
// shows, so that the keys typed at once land in the document and Alt+letter opens a menu, wherever
// the pointer is (here off the window, where the display's pointer-root focus would send the keys to
// nothing).
TEST_F(StartupKeysRoadTest, WithoutAWindowManagerTheWindowTakesTheKeysAsItShows)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "mousemove", "1270", "1010" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("startup-keys-bare");
    const fs::path file = folder / "Bare.rtf";
    test::WriteBytes(file, "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 The first line.\\par}");
    std::string before;
    std::error_code ec;
    ReadFileBytes(file, before, ec);

    program_.setProcessEnvironment(Environment());
    program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program_.start(VELMORIA_PROGRAM, { QString::fromStdString(file.string()) });
    ASSERT_TRUE(program_.waitForStarted(kHangLimitMs));
    ASSERT_TRUE(Window("Bare.rtf")) << "the document window did not show";
    ASSERT_TRUE(WaitForTrace("first document paint"));
    ASSERT_TRUE(Type("Kept "));
    // File > Save by the menu's access keys.
    ASSERT_TRUE(Keys({ "alt+f", "s" }));
    const std::string saved = WaitForChange(file, before);
    EXPECT_NE(saved.find("Kept The first line."), std::string::npos)
        << "the typed text or File > Save by Alt+F, S did not reach the file";
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(kHangLimitMs));
}

} // namespace
} // namespace vel
