// The program driven as a user drives it, on a virtual display: a corpus document opened in the real
// program, Ctrl+H, a word to find and a bold replacement typed into the Find/Replace window, Replace
// All, the count the program shows, Ctrl+S. The saved file read back has every occurrence replaced and
// bold; one Ctrl+Z and another save give back the original text.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "support/CorpusCopy.h"
#include "support/TestFolders.h"

#include <QProcess>
#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace vel {
namespace {

// Two paragraphs of running text in which "the" occurs four times.
constexpr const char* kCorpusFile = "hanging_indent.rtf";

class FindReplaceRoadTest : public test::ProgramOnDisplayTest {
protected:
    void SetUp() override
    {
        test::ProgramOnDisplayTest::SetUp();
        // The keys ask for the window here: the default edit flags less the one that sends Find and
        // Replace to the control board's find panel.
        std::ofstream(temp / "config" / "velmoria" / "Velmoria.ini", std::ios::app)
            << "[Edit]\nFlags=" << (0x2095BF & ~0x200000) << "\n";
    }
    QString FocusedWindow()
    {
        const std::optional<std::string> out = Xdo({ "getwindowfocus" });
        return out ? QString::fromStdString(*out).trimmed() : QString();
    }

    // The window's width and height as xdotool prints them.
    std::string Size(const QString& window)
    {
        const std::optional<std::string> out = Xdo({ "getwindowgeometry", "--shell", window });
        const size_t at = out ? out->find("WIDTH=") : std::string::npos;
        return at == std::string::npos ? std::string() : out->substr(at, out->find("SCREEN=") - at);
    }

    // Focuses the document window, presses the keys and Ctrl+S, and waits for the file to change.
    std::string SaveWithKeys(
        const QString& window, const QStringList& keys, const fs::path& file, const std::string& before)
    {
        if (!Focus(window) || !Keys(keys + QStringList { "ctrl+s" }))
            return before;
        return WaitForChange(file, before);
    }

    std::unique_ptr<TDoc> Load(const fs::path& file)
    {
        auto doc = test::LoadFixture(file, false);
        return doc;
    }

    static std::u16string MainText(TDoc& doc)
    {
        std::u16string text;
        for (int32_t p = 0; p < doc.StoryCounts[stMain]; ++p) {
            TParText chars(*doc.ParAt(p));
            text.append(chars.Data(), size_t(doc.ParAt(p)->CharCount));
        }
        return text;
    }
};

TEST_F(FindReplaceRoadTest, ReplaceAllWithABoldWordSaveAndUndo)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("find-road");
    const fs::path file = folder / kCorpusFile;
    fs::copy_file(test::PrivateCopy(test::SharedDir() / "corpus" / "libreoffice" / "rtf" / kCorpusFile), file,
        fs::copy_options::overwrite_existing);
    std::string original;
    std::error_code ec;
    ReadFileBytes(file, original, ec);
    const fs::path originalCopy = temp / "original.rtf";
    fs::copy_file(file, originalCopy);
    const std::u16string originalText = MainText(*Load(originalCopy));
    ASSERT_NE(originalText.find(u"the"), std::u16string::npos);

    program_.setProcessEnvironment(Environment());
    program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program_.start(VELMORIA_PROGRAM, { QString::fromStdString(file.string()) });
    ASSERT_TRUE(program_.waitForStarted(kHangLimitMs));
    const std::optional<QString> docWindow = Window(kCorpusFile);
    ASSERT_TRUE(docWindow) << "the document window did not show";
    ASSERT_TRUE(WaitForTrace("document view of "));

    // Ctrl+H opens the window on its Replace page with the focus in "Find what". The keys go to the
    // focused window as typed keys: xdotool's "--window" sends the release as a synthetic event once
    // the focus has moved to the new window, which leaves Ctrl and H held down on the display.
    ASSERT_TRUE(Focus(*docWindow));
    ASSERT_TRUE(Keys({ "ctrl+h" }));
    const std::optional<QString> findWindow = Window("Find/Replace");
    ASSERT_TRUE(findWindow) << "Ctrl+H did not open the Find/Replace window";
    ASSERT_TRUE(WaitFor([&] { return FocusedWindow() == *findWindow; })) << "the window took no focus";
    ASSERT_TRUE(Type("the"));
    // The replacement, then More, the replacement's Format box and its font criteria: bold. A button
    // takes its access key at once, so the keys follow one another; the window's size tells what
    // each did.
    ASSERT_TRUE(Keys({ "alt+r" }));
    ASSERT_TRUE(Type("a"));
    const std::string lessSize = Size(*findWindow);
    ASSERT_TRUE(Keys({ "alt+o" }));
    ASSERT_TRUE(WaitFor([&] { return Size(*findWindow) != lessSize; })) << "More did not open";
    const std::string moreSize = Size(*findWindow);
    ASSERT_TRUE(Keys({ "alt+t" }));
    ASSERT_TRUE(WaitFor([&] { return Size(*findWindow) != moreSize; })) << "Format was not checked";
    ASSERT_TRUE(Keys({ "alt+o" }));
    const std::optional<QString> fontWindow = Window("Replacement Font");
    ASSERT_TRUE(fontWindow) << "the replacement's Font button did not open its dialog";
    ASSERT_TRUE(Keys({ "alt+b", "Return" }));
    ASSERT_TRUE(WindowGone("Replacement Font")) << "the font dialog stayed open";
    // The Find/Replace window takes the focus back from its dialog.
    ASSERT_TRUE(WaitFor([&] { return FocusedWindow() == *findWindow; })) << "the focus was not given back";
    ASSERT_TRUE(Keys({ "alt+a" }));
    const std::optional<std::string> shown = WaitForTrace("find and replace: Search complete.");
    ASSERT_TRUE(shown) << "Replace All showed no result";
    EXPECT_NE(shown->find("Replaced 4 occurrence(s)."), std::string::npos) << *shown;
    const std::optional<QString> message = Window("Information");
    ASSERT_TRUE(message) << "the count was not shown";
    // Escape closes the message: the search no longer holds the key once it has ended.
    ASSERT_TRUE(Focus(*message));
    ASSERT_TRUE(Keys({ "Escape" }));
    ASSERT_TRUE(WindowGone("Information")) << "Escape did not close the message";
    // The find window takes the focus back once the message is gone; then the document gets it.
    ASSERT_TRUE(WaitFor([&] { return FocusedWindow() == *findWindow; })) << "the focus was not given back";

    // Save: every "the" became a bold "a".
    const std::string saved = SaveWithKeys(*docWindow, {}, file, original);
    ASSERT_NE(saved, original) << "the document was not saved";
    {
        const fs::path copy = temp / "saved.rtf";
        fs::copy_file(file, copy);
        auto doc = Load(copy);
        const std::u16string text = MainText(*doc);
        EXPECT_EQ(text.find(u"the"), std::u16string::npos) << Utf16ToUtf8(text);
        std::u16string expected = originalText;
        int replaced = 0;
        for (size_t at = expected.find(u"the"); at != std::u16string::npos;
             at = expected.find(u"the", at + 1))
            expected.replace(at, 3, u"a"), ++replaced;
        EXPECT_EQ(replaced, 4);
        EXPECT_EQ(Utf16ToUtf8(text), Utf16ToUtf8(expected));
        // Each replacement is bold, the text around it is not.
        int bold = 0;
        for (int32_t p = 0; p < doc->StoryCounts[stMain]; ++p) {
            const TPar& par = *doc->ParAt(p);
            TParText chars(par);
            for (int32_t i = 0; i < par.CharCount; ++i)
                bold += par.CharFormatAt(i)[csBold] == 1;
        }
        EXPECT_EQ(bold, 4);
    }

    // One Ctrl+Z takes the whole Replace All back. The save just made left the document unmodified at
    // the state the Undo goes past, so a letter typed and deleted again gives Ctrl+S something to save.
    const std::string undone
        = SaveWithKeys(*docWindow, { "ctrl+z", "ctrl+End", "q", "BackSpace" }, file, saved);
    ASSERT_NE(undone, saved) << "the undone document was not saved";
    const fs::path copy = temp / "undone.rtf";
    fs::copy_file(file, copy);
    EXPECT_EQ(Utf16ToUtf8(MainText(*Load(copy))), Utf16ToUtf8(originalText));

    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(kHangLimitMs));
}

} // namespace
} // namespace vel
