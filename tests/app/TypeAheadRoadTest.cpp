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
#include "formats/import/ImportTestSupport.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>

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

    ASSERT_TRUE(StartProgram());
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
        auto doc = test::ReadFixture(saved);
        ASSERT_TRUE(doc);
        ASSERT_GT(doc->ParAt(0)->CharCount, 1);
        EXPECT_EQ(GetCharAttr(*doc, 0, 0, csBold), 1) << "Bold, typed right before Enter, was not applied";
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// The Open dialog's completion list pops up as the first letter of a name reaches the name field.
// The keys typed with the name, before the list showed, belong to the dialog, as they did when they
// were typed: Enter opens the typed file, Escape closes the dialog (the list would have taken it for
// itself and stayed). The program is held (SIGSTOP) while the keys are typed, so that all of them wait
// for it when the list shows, however fast or slow the machine.
TEST_F(TypeAheadRoadTest, KeysTypedBeforeTheCompletionListShowedGoToTheDialog)
{
    struct TCase {
        const char* name;
        const char* key;
        bool opens;
    };
    for (const TCase& c : { TCase { "Ahead.rtf", "Return", true }, TCase { "Ahe", "Escape", false } }) {
        SCOPED_TRACE(c.key);
        const size_t before = TraceLines().size();
        ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
        ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
        const fs::path folder = fs::canonical(test::NewDocumentFolder("type-ahead-list"));
        const fs::path file = folder / "Ahead.rtf";
        // Two names the first letter completes to, so the list has a choice to offer.
        for (const fs::path& made : { file, folder / "Ahead notes.rtf" })
            std::ofstream(made, std::ios::binary) << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Listed\\par}";

        // The Open dialog starts in the program's working folder.
        program_.setProcessEnvironment(Environment());
        program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program_.setWorkingDirectory(QString::fromStdString(folder.string()));
        program_.start(VELMORIA_PROGRAM, {});
        ASSERT_TRUE(program_.waitForStarted(kHangLimitMs));
        const std::optional<QString> main = Window("Velmoria");
        ASSERT_TRUE(main) << "the main window did not show";
        ASSERT_TRUE(SettledViewPlace()) << "no document view";
        ASSERT_TRUE(Focus(*main));
        ASSERT_TRUE(Xdo({ "key", "ctrl+o" }));
        const std::optional<QString> dialog = Window("Open Document");
        ASSERT_TRUE(dialog) << "no Open dialog";
        ASSERT_TRUE(Focus(*dialog));
        ASSERT_TRUE(WaitForTrace("file dialog: folder " + folder.string() + " listed", before));

        const pid_t pid = pid_t(program_.processId());
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        const auto state = [pid] {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            const size_t end = text.rfind(')');
            return end != std::string::npos && end + 2 < text.size() ? text[end + 2] : '?';
        };
        ASSERT_TRUE(WaitFor([&] { return state() == 'T'; })) << "the program was not held";
        const bool typed = Xdo({ "type", "--delay", "0", c.name }) && Xdo({ "key", c.key });
        ASSERT_EQ(::kill(pid, SIGCONT), 0);
        ASSERT_TRUE(typed);

        ASSERT_TRUE(WaitForTrace("keys typed before a list popped up go to its field", before))
            << "the completion list did not show while the keys waited";
        if (c.opens) {
            EXPECT_TRUE(WaitForTrace("opened " + file.string(), before))
                << "Enter typed with the name did not open the file";
        } else {
            EXPECT_TRUE(WindowGone("Open Document")) << "Escape typed with the name did not close the dialog";
        }
        program_.terminate();
        EXPECT_TRUE(program_.waitForFinished(kHangLimitMs));
        display_.kill();
        display_.waitForFinished(kHangLimitMs);
        const std::vector<std::string> lines = TraceLines();
        const bool chose
            = std::any_of(lines.begin() + std::ptrdiff_t(std::min(before, lines.size())), lines.end(),
                [](const std::string& line) { return line.find("file dialog: chose") != std::string::npos; });
        EXPECT_EQ(chose, c.opens);
    }
}

} // namespace
} // namespace vel
