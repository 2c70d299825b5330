// The clip library end to end in the real program on a virtual display: a sentence selected in one
// document is added to the library from the text's context menu (the save dialog's proposal taken
// with Enter); in another document its name typed after an asterisk opens the clip-name list, Enter
// inserts the clip in place of what was typed, Ctrl+S saves, and our reader finds the clip's text.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/model/Par.h"
#include "document/text/TextExtraction.h"
#include "platform/TextConv.h"
#include "support/TestFolders.h"

#include <QProcess>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace vel {
namespace {

using namespace std::chrono_literals;

class ClipLibraryProgramTest : public test::ProgramOnDisplayTest {
protected:
    // The file of the name below the folder, waiting for it to appear.
    std::optional<fs::path> WaitForFile(
        const fs::path& below, const std::string& name, std::chrono::milliseconds wait = 30s)
    {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < deadline) {
            std::error_code ec;
            for (const auto& entry : fs::recursive_directory_iterator(below, ec))
                if (entry.is_regular_file() && entry.path().filename() == name)
                    return entry.path();
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }
    std::optional<QString> Window(const char* name, int timeoutMs = 30000)
    {
        const std::optional<std::string> found
            = Xdo({ "search", "--sync", "--onlyvisible", "--name", name }, timeoutMs);
        if (!found)
            return std::nullopt;
        return QString::fromStdString(found->substr(0, found->find('\n')));
    }
};

TEST_F(ClipLibraryProgramTest, AddASelectionThenInsertItByNameWhileTyping)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    // Clip names as you type are on in this user's settings.
    std::ofstream(temp / "config" / "velmoria" / "Velmoria.ini")
        << "[General]\nRunCount=1\n[ClipLib]\nFlags=7\n";
    const fs::path folder = test::NewDocumentFolder("cliplib-program");
    const fs::path source = folder / "source.rtf";
    const fs::path letter = folder / "letter.rtf";
    std::ofstream(source, std::ios::binary)
        << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Best wishes to all.\\par Another line\\par}";
    std::ofstream(letter, std::ios::binary) << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Dear friend,\\par}";

    program_.setProcessEnvironment(Environment());
    program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program_.start(VELMORIA_PROGRAM, { QString::fromStdString(source.string()) });
    ASSERT_TRUE(program_.waitForStarted(10000));
    const std::optional<QString> first = Window("source.rtf");
    ASSERT_TRUE(first) << "the document window did not show";
    ASSERT_TRUE(SettledViewPlace()) << "the document view did not settle";
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *first }));
    // The first paragraph selected, then the context menu's "Add to Clip Library...".
    ASSERT_TRUE(Xdo({ "key", "--window", *first, "ctrl+Home", "shift+End" }));
    // A loaded machine may show the menu after the key meant for it: the menu is asked for again.
    std::optional<QString> dialog;
    for (int attempt = 0; attempt < 3 && !dialog; ++attempt) {
        if (attempt > 0) {
            ASSERT_TRUE(Xdo({ "key", "Escape" }));
            ASSERT_TRUE(Xdo({ "key", "--window", *first, "ctrl+Home", "shift+End" }));
        }
        ASSERT_TRUE(Xdo({ "key", "--window", *first, "Menu" }));
        std::this_thread::sleep_for(std::chrono::milliseconds(800 * (attempt + 1)));
        ASSERT_TRUE(Xdo({ "key", "a" }));
        dialog = Window("Add To Clip Library", 10000);
    }
    ASSERT_TRUE(dialog) << "the save dialog did not show";
    std::this_thread::sleep_for(1000ms);
    // A bare display has no window manager to give the dialog the focus, and a loaded machine may
    // still be filling the dialog when the key comes: while the dialog stays, it is focused and
    // Return is pressed again.
    std::optional<fs::path> clip;
    for (int attempt = 0; attempt < 3 && !clip; ++attempt) {
        if (attempt > 0 && !Window("Add To Clip Library", 1000))
            break;
        ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *dialog }));
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(Xdo({ "key", "Return" }));
        clip = WaitForFile(temp / "data", "Best wishes to all.rtf", 10s);
    }
    if (!clip)
        clip = WaitForFile(temp / "data", "Best wishes to all.rtf", 10s);
    ASSERT_TRUE(clip) << "no clip was written into the library";
    EXPECT_EQ(clip->parent_path().filename(), "Clip Library");

    // The second document goes to the running program.
    QProcess second;
    second.setProcessEnvironment(Environment());
    second.start(VELMORIA_PROGRAM, { QString::fromStdString(letter.string()) });
    ASSERT_TRUE(second.waitForFinished(30000));
    const std::optional<QString> window = Window("letter.rtf");
    ASSERT_TRUE(window) << "the second document did not show";
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *window }));
    ASSERT_TRUE(Xdo({ "key", "--window", *window, "ctrl+End" }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "40", " *Bes" }));
    std::this_thread::sleep_for(700ms);
    std::string original;
    std::error_code ec;
    ReadFileBytes(letter, original, ec);
    ASSERT_TRUE(Xdo({ "key", "Return", "ctrl+s" }));

    const auto deadline = std::chrono::steady_clock::now() + 30s;
    std::string saved = original;
    while (saved == original && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        ReadFileBytes(letter, saved, ec);
    }
    ASSERT_NE(saved, original) << "the document was not saved";
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(20000));

    auto doc = NewDocWithForm();
    TDocOpeningOptions options;
    options.Format = 7;
    options.FileName = letter;
    ASSERT_TRUE(LoadDocument(*doc, options));
    std::string text;
    for (int32_t p = 0; p < doc->ParCount(); ++p) {
        const TPar* par = doc->ParAt(p);
        text += Utf16ToUtf8(GetRangeTextInPar(*doc, { { p, 0, 0, 0 }, { p, par->CharCount - 1, 0, 0 } }, 0));
    }
    EXPECT_NE(text.find("Dear friend, Best wishes to all."), std::string::npos) << text;
    EXPECT_EQ(text.find('*'), std::string::npos) << text;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace
} // namespace vel
