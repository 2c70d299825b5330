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

namespace vel {
namespace {

class ClipLibraryProgramTest : public test::ProgramOnDisplayTest {
protected:
    // The file of the name below the folder, once it is there.
    static std::optional<fs::path> WaitForFile(const fs::path& below, const std::string& name)
    {
        std::optional<fs::path> found;
        WaitFor([&] {
            std::error_code ec;
            for (const auto& entry : fs::recursive_directory_iterator(below, ec))
                if (entry.is_regular_file() && entry.path().filename() == name)
                    found = entry.path();
            return found.has_value();
        });
        return found;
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

    ASSERT_TRUE(StartProgram({ source }));
    const std::optional<QString> first = Window("source.rtf");
    ASSERT_TRUE(first) << "the document window did not show";
    ASSERT_TRUE(SettledViewPlace()) << "the document view did not settle";
    ASSERT_TRUE(Focus(*first));
    // The first paragraph selected, then the context menu's "Add to Clip Library..." and Enter for
    // the save dialog's proposal, typed at once: keys typed before a menu or a dialog shows reach it.
    ASSERT_TRUE(Keys({ "ctrl+Home", "shift+End", "Menu", "a", "Return" }));
    const std::optional<fs::path> clip = WaitForFile(temp / "data", "Best wishes to all.rtf");
    ASSERT_TRUE(clip) << "no clip was written into the library";
    EXPECT_EQ(clip->parent_path().filename(), "Clip Library");
    ASSERT_TRUE(WindowGone("Add To Clip Library"));

    // The second document goes to the running program.
    QProcess second;
    second.setProcessEnvironment(Environment());
    second.start(VELMORIA_PROGRAM, { QString::fromStdString(letter.string()) });
    ASSERT_TRUE(second.waitForFinished(kHangLimitMs));
    const std::optional<QString> window = Window("letter.rtf");
    ASSERT_TRUE(window) << "the second document did not show";
    ASSERT_TRUE(WaitForTrace("opened " + letter.string()));
    std::string original;
    std::error_code ec;
    ReadFileBytes(letter, original, ec);
    ASSERT_TRUE(Focus(*window));
    ASSERT_TRUE(Keys({ "ctrl+End" }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "40", " *Bes" }));
    ASSERT_TRUE(Keys({ "Return", "ctrl+s" }));
    ASSERT_NE(WaitForChange(letter, original), original) << "the document was not saved";
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(kHangLimitMs));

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
