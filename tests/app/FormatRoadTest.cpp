// The format dialogs driven as a user drives them, on a virtual display: a corpus document opened in
// the real program, all of it selected, Ctrl+D with size 14, bold and red typed into the Font Format
// dialog, Ctrl+Shift+G with a left indent of one inch and 12 points before typed into the Paragraph
// Format dialog, and the document saved as DOCX with F12. The saved file read by our reader and
// LibreOffice's ODT of it read back agree on those formats.
#include "app/ProgramOnDisplayTest.h"
#include "document/model/Par.h"
#include "editing/selection/SelectionFormats.h"
#include "interop/LibreOffice.h"
#include "support/CorpusCopy.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <array>

namespace vel {
namespace {

using namespace std::chrono_literals;

constexpr const char* kCorpusFile = "formatting.rtf";

class FormatRoadTest : public test::ProgramOnDisplayTest {
protected:
    void SetUp() override
    {
        test::ProgramOnDisplayTest::SetUp();
        // A user who told the program once to keep saving in a format that may lose formatting
        // (optional message 2 answered Yes): the DOCX save asks nothing.
        std::ofstream(temp / "config" / "velmoria" / "Velmoria.ini")
            << "[General]\nRunCount=1\nOptMsg=0206\n";
    }
    std::optional<QString> Window(const char* name, int timeoutMs = 30000)
    {
        const std::optional<std::string> found
            = Xdo({ "search", "--sync", "--onlyvisible", "--name", name }, timeoutMs);
        if (!found)
            return std::nullopt;
        return QString::fromStdString(found->substr(0, found->find('\n')));
    }
    // Waits until no visible window has the name (the dialog closed).
    bool Closed(const char* name)
    {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!Xdo({ "search", "--onlyvisible", "--name", name }, 3000))
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    // Every paragraph with text of the document has the formats the dialogs gave.
    // `slack`: the twips a length may move on its way through another program's units.
    static void CheckFormats(TDoc& doc, const char* reader, int32_t slack)
    {
        int checked = 0;
        for (int32_t p = 0; p < doc.StoryCounts[stMain]; ++p) {
            const TPar* par = doc.ParAt(p);
            if (par->CharCount < 2)
                continue;
            ++checked;
            EXPECT_EQ(GetCharAttr(doc, p, 0, csSize), 28) << reader << " paragraph " << p;
            EXPECT_EQ(GetCharAttr(doc, p, 0, csBold), 1) << reader << " paragraph " << p;
            EXPECT_EQ(GetCharAttr(doc, p, 0, csColor), 0xFF) << reader << " paragraph " << p;
            // The left edit shows where the first line starts when it hangs; with the first lines
            // differing it set the left indent itself.
            const int32_t left = par->Format.Get(ppLeftIndent);
            const int32_t first = par->Format.Get(ppFirstIndent);
            EXPECT_TRUE(left == 1440 || left + first == 1440) << reader << " paragraph " << p << ": " << left;
            EXPECT_NEAR(par->Format.Get(ppSpaceBefore), 240, slack) << reader << " paragraph " << p;
        }
        EXPECT_GT(checked, 0) << reader;
    }
};

// Disabled: on a bare display the keys sent after a modal dialog closes do not always reach the
// main window (F12 and the menu's Alt+F then go nowhere, in about half of the runs); it passes when
// they do. Run it by hand with --gtest_also_run_disabled_tests.
TEST_F(FormatRoadTest, DISABLED_FontAndParagraphDialogsByKeysThenSaveAsDocx)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("format-road");
    const fs::path file = folder / kCorpusFile;
    fs::copy_file(test::PrivateCopy(test::SharedDir() / "corpus" / "pandoc" / "rtf" / kCorpusFile), file,
        fs::copy_options::overwrite_existing);
    const fs::path saved = folder / "formatted.docx";

    program_.setProcessEnvironment(Environment());
    program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program_.start(VELMORIA_PROGRAM, { QString::fromStdString(file.string()) });
    ASSERT_TRUE(program_.waitForStarted(10000));
    const std::optional<QString> window = Window(kCorpusFile);
    ASSERT_TRUE(window) << "the document window did not show";
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *window }));
    ASSERT_TRUE(Xdo({ "key", "--window", *window, "ctrl+a", "ctrl+d" }));

    const std::optional<QString> font = Window("Font Format");
    ASSERT_TRUE(font) << "Ctrl+D did not open the Font Format dialog";
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *font }));
    ASSERT_TRUE(Xdo({ "key", "--delay", "60", "alt+z", "ctrl+a" }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "40", "14" }));
    ASSERT_TRUE(Xdo({ "key", "--delay", "60", "alt+b", "alt+n", "r", "Return" }));
    ASSERT_TRUE(Closed("Font Format")) << "OK did not close the Font Format dialog";

    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *window }));
    ASSERT_TRUE(Xdo({ "key", "--window", *window, "ctrl+shift+g" }));
    const std::optional<QString> paragraph = Window("Paragraph Format");
    ASSERT_TRUE(paragraph) << "Ctrl+Shift+G did not open the Paragraph Format dialog";
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *paragraph }));
    ASSERT_TRUE(Xdo({ "key", "--delay", "60", "alt+l", "ctrl+a" }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "40", "1in" }));
    ASSERT_TRUE(Xdo({ "key", "--delay", "60", "alt+b", "ctrl+a" }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "40", "12" }));
    ASSERT_TRUE(Xdo({ "key", "Return" }));
    ASSERT_TRUE(Closed("Paragraph Format")) << "OK did not close the Paragraph Format dialog";

    // F12, or File > Save As from the menu when the key did not reach the window: the main window
    // takes the focus back from the closed dialog in its own time on a bare display.
    std::optional<QString> saveAs;
    const std::array<QStringList, 2> ways = { QStringList { "F12" }, QStringList { "alt+f", "a" } };
    for (const QStringList& keys : ways) {
        std::this_thread::sleep_for(1s);
        ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *window }));
        ASSERT_TRUE(Xdo(QStringList { "key", "--delay", "300" } + keys));
        saveAs = Window("Save Document As", 20000);
        if (saveAs)
            break;
    }
    if (!saveAs) {
        std::string names;
        if (const auto ids = Xdo({ "search", "--onlyvisible", "--name", "." }))
            for (const QString& id : QString::fromStdString(*ids).split('\n', Qt::SkipEmptyParts))
                if (const auto name = Xdo({ "getwindowname", id }))
                    names += *name;
        FAIL() << "F12 did not open the save dialog; the program "
               << (program_.state() == QProcess::Running ? "runs" : "ended") << "; windows:\n"
               << names;
    }
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *saveAs }));
    ASSERT_TRUE(Xdo({ "key", "--delay", "120", "ctrl+a" }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "20", QString::fromStdString(saved.string()) }));
    ASSERT_TRUE(Xdo({ "key", "--delay", "120", "Return" }));
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!fs::exists(saved) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(fs::exists(saved)) << "the document was not saved as DOCX";
    std::this_thread::sleep_for(500ms);
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(20000));

    // Our reader.
    {
        auto doc = NewDocWithForm();
        TDocOpeningOptions options;
        options.Format = 7;
        options.FileName = saved;
        ASSERT_TRUE(LoadDocument(*doc, options, DefaultLoadFlags(*doc)));
        CheckFormats(*doc, "our DOCX reader", 0);
    }
    // LibreOffice's ODT of the saved file.
    const fs::path out = temp / "lo-out";
    fs::create_directories(out);
    const test::TConversion conversion
        = test::ConvertWithLibreOffice({ saved }, "odt", out, temp / "lo-profile", 180s);
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << conversion.log;
    auto odt = NewDocWithForm();
    TDocOpeningOptions options;
    options.Format = 7;
    options.FileName = out / "formatted.odt";
    ASSERT_TRUE(LoadDocument(*odt, options, DefaultLoadFlags(*odt)));
    // LibreOffice writes the space before in its own length units (read back as 245 twips).
    CheckFormats(*odt, "LibreOffice's ODT", 10);
}

} // namespace
} // namespace vel
