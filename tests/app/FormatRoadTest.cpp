// The format dialogs driven as a user drives them, on a virtual display: a corpus document opened in
// the real program, all of it selected, Ctrl+D with size 14, bold and red typed into the Font Format
// dialog, Ctrl+Shift+G with a left indent of one inch and 12 points before typed into the Paragraph
// Format dialog, and the document saved as DOCX with F12. The saved file read by our reader and
// LibreOffice's ODT of it read back agree on those formats.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/model/Par.h"
#include "editing/selection/SelectionFormats.h"
#include "formats/import/ImportTestSupport.h"
#include "interop/LibreOffice.h"
#include "support/CorpusCopy.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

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
    // Gives the window the keyboard, then types into it.
    bool KeysInto(const QString& window, const QStringList& keys) { return Focus(window) && Keys(keys); }
    bool TypeInto(const QString& window, const QString& text)
    {
        return Focus(window) && Xdo({ "type", "--delay", "40", text }).has_value();
    }
    // Waits until no visible window has the name (the dialog closed).
    bool Closed(const char* name) { return WindowGone(name); }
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

TEST_F(FormatRoadTest, FontAndParagraphDialogsByKeysThenSaveAsDocx)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("format-road");
    const fs::path file = folder / kCorpusFile;
    fs::copy_file(test::PrivateCopy(test::SharedDir() / "corpus" / "pandoc" / "rtf" / kCorpusFile), file,
        fs::copy_options::overwrite_existing);
    const fs::path saved = folder / "formatted.docx";

    ASSERT_TRUE(StartProgram({ file }));
    const std::optional<QString> window = Window(kCorpusFile);
    ASSERT_TRUE(window) << "the document window did not show";
    ASSERT_TRUE(KeysInto(*window, { "ctrl+a", "ctrl+d" }));

    const std::optional<QString> font = Window("Font Format");
    ASSERT_TRUE(font) << "Ctrl+D did not open the Font Format dialog";
    ASSERT_TRUE(KeysInto(*font, { "alt+z", "ctrl+a" }));
    ASSERT_TRUE(TypeInto(*font, "14"));
    ASSERT_TRUE(KeysInto(*font, { "alt+b", "alt+n", "r", "Return" }));
    ASSERT_TRUE(Closed("Font Format")) << "OK did not close the Font Format dialog";

    ASSERT_TRUE(KeysInto(*window, { "ctrl+shift+g" })) << "the main window took no focus back";
    const std::optional<QString> paragraph = Window("Paragraph Format");
    ASSERT_TRUE(paragraph) << "Ctrl+Shift+G did not open the Paragraph Format dialog";
    ASSERT_TRUE(KeysInto(*paragraph, { "alt+l", "ctrl+a" }));
    ASSERT_TRUE(TypeInto(*paragraph, "1in"));
    ASSERT_TRUE(KeysInto(*paragraph, { "alt+b", "ctrl+a" }));
    ASSERT_TRUE(TypeInto(*paragraph, "12"));
    ASSERT_TRUE(KeysInto(*paragraph, { "Return" }));
    ASSERT_TRUE(Closed("Paragraph Format")) << "OK did not close the Paragraph Format dialog";

    ASSERT_TRUE(KeysInto(*window, { "F12" })) << "the main window took no focus back";
    const std::optional<QString> saveAs = Window("Save Document As");
    ASSERT_TRUE(saveAs) << "F12 did not open the save dialog";
    ASSERT_TRUE(KeysInto(*saveAs, { "ctrl+a" }));
    ASSERT_TRUE(TypeInto(*saveAs, QString::fromStdString(saved.string())));
    ASSERT_TRUE(KeysInto(*saveAs, { "Return" }));
    // The save writes a temporary file and renames it: the name appears complete.
    ASSERT_TRUE(WaitFor([&saved] { return fs::exists(saved); })) << "the document was not saved as DOCX";
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(kHangLimitMs));

    // Our reader.
    {
        auto doc = test::ReadFixture(saved);
        ASSERT_TRUE(doc);
        CheckFormats(*doc, "our DOCX reader", 0);
    }
    // LibreOffice's ODT of the saved file.
    const fs::path out = temp / "lo-out";
    fs::create_directories(out);
    const test::TConversion conversion
        = test::ConvertWithLibreOffice({ saved }, "odt", out, temp / "lo-profile");
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << conversion.log;
    auto odt = test::ReadFixture(out / "formatted.odt");
    ASSERT_TRUE(odt);
    // LibreOffice writes the space before in its own length units (read back as 245 twips).
    CheckFormats(*odt, "LibreOffice's ODT", 10);
}

} // namespace
} // namespace vel
