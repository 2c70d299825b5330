// Hyphenation as a user meets it, on a virtual display: a corpus document opened in the real program,
// Tools > Hyphenation..., Automatic off and on again, OK, saved; its PDF breaks words at the line ends,
// and only where the English patterns allow. Then Manual... (automatic hyphenation switched off when asked),
// Hyphenate on the first word offered, Cancel on the next, Ctrl+S: the RTF holds "\-" in that word, and
// LibreOffice reads a soft hyphen there.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/doc/Doc.h"
#include "formats/export/pdf/PdfDoc.h"
#include "formats/export/pdf/PdfExport.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "interop/LibreOffice.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "proofing/hyphenation/HyphManager.h"
#include "support/CorpusCopy.h"
#include "support/EngineFixture.h"
#include "support/TestFolders.h"

#include <QProcess>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <unicode/uchar.h>

namespace vel {
namespace {

constexpr const char* kCorpusFile = "nested_smart_tags.rtf";

class HyphenationDisplayTest : public test::ProgramOnDisplayTest {
protected:
    // Our PDF of an RTF text, read through pdftotext: the number of words broken at a line end, each
    // checked to break at one of its English points.
    int HyphenatedLineEnds(const std::string& rtf)
    {
        const fs::path copy = temp / ("pdf" + std::to_string(++pdfs_) + ".rtf");
        const fs::path pdf = temp / ("pdf" + std::to_string(pdfs_) + ".pdf");
        std::ofstream(copy, std::ios::binary) << rtf;
        {
            auto doc = test::LoadFixture(copy, false);
            EXPECT_EQ(doc->AutoHyphenation, 1);
            EXPECT_TRUE(ExportToPdf(*doc, pdf, TPDFDoc_Options {}));
        }
        QProcess pdftotext;
        // The layout mode keeps each line as drawn: the reading-order mode joins a word broken at a
        // line end and drops its hyphen, which would hide every hyphen this looks for.
        pdftotext.start("pdftotext", { "-layout", QString::fromStdString(pdf.string()), "-" });
        EXPECT_TRUE(pdftotext.waitForFinished(kHangLimitMs));
        std::istringstream lines(pdftotext.readAllStandardOutput().toStdString());
        std::vector<std::string> text;
        for (std::string line; std::getline(lines, line);)
            text.push_back(line);
        int broken = 0;
        // The hyphen as a hyphen-minus, a soft hyphen or U+2010, whichever the text layer holds.
        const std::regex head("([A-Za-z]+)(-|\xC2\xAD|\xE2\x80\x90)$");
        const std::regex tail("^\\s*([a-z]+)");
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            std::smatch a, b;
            if (!std::regex_search(text[i], a, head) || !std::regex_search(text[i + 1], b, tail))
                continue;
            const std::u16string word = Utf8ToUtf16(a[1].str() + b[1].str());
            const std::vector<int32_t> points = HyphManager().Hyphenate(word, 1033);
            EXPECT_NE(std::find(points.begin(), points.end(), int32_t(a[1].length())), points.end())
                << a[1] << "-" << b[1];
            ++broken;
        }
        return broken;
    }
    int pdfs_ = 0;
};

TEST_F(HyphenationDisplayTest, AutomaticThenManualHyphenation)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("hyphenation-road");
    const fs::path file = folder / kCorpusFile;
    fs::copy_file(test::PrivateCopy(test::SharedDir() / "corpus" / "libreoffice" / "rtf" / kCorpusFile), file,
        fs::copy_options::overwrite_existing);
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    std::string original;
    std::error_code ec;
    ReadFileBytes(file, original, ec);

    ASSERT_TRUE(StartProgram({ file }));
    const std::optional<QString> window = Window(kCorpusFile);
    ASSERT_TRUE(window) << "the document window did not show";
    ASSERT_TRUE(SettledViewPlace()) << "the program did not say where its document view lies";

    // The document hyphenates automatically already: Tools > Hyphenation..., the first box (on) off,
    // OK, save; then on again the same way, and save.
    const auto toggleAutomatic = [&] {
        ASSERT_TRUE(Focus(*window));
        ASSERT_TRUE(Keys({ "alt+t", "h" }));
        const std::optional<QString> options = Window("^Hyphenation: ");
        ASSERT_TRUE(options) << "the hyphenation options did not show";
        ASSERT_TRUE(Focus(*options));
        // The dialog opens on "Automatically hyphenate document"; Return presses OK.
        ASSERT_TRUE(Keys({ "space", "Return" }));
        ASSERT_TRUE(WindowGone("^Hyphenation: "));
        ASSERT_TRUE(Focus(*window));
        ASSERT_TRUE(Keys({ "ctrl+s" }));
    };
    ASSERT_NE(original.find("\\hyphauto1"), std::string::npos);
    toggleAutomatic();
    const std::string off = WaitForChange(file, original);
    ASSERT_NE(off, original) << "the document was not saved";
    EXPECT_EQ(off.find("\\hyphauto1"), std::string::npos) << "automatic hyphenation stayed on";
    toggleAutomatic();
    const std::string automatic = WaitForChange(file, off);
    ASSERT_NE(automatic.find("\\hyphauto1"), std::string::npos) << "automatic hyphenation was not saved";

    // OK alone kept the zone as it was read.
    EXPECT_EQ(automatic.find("\\hyphhotz"), std::string::npos) << "the zone changed";
    // Our PDF of what was saved breaks words at line ends, each at one of its points.
    EXPECT_GE(HyphenatedLineEnds(automatic), 3);

    // Manual...: automatic hyphenation goes off when asked; Hyphenate on the first word, then Cancel.
    ASSERT_TRUE(Focus(*window));
    ASSERT_TRUE(Keys({ "ctrl+Home", "alt+t", "h" }));
    const std::optional<QString> options = Window("^Hyphenation: ");
    ASSERT_TRUE(options);
    ASSERT_TRUE(Focus(*options));
    // From the first box to "Manual...": the other box, the two edits, "Customize...".
    ASSERT_TRUE(Keys({ "Tab", "Tab", "Tab", "Tab", "Tab", "space" }));
    const std::optional<QString> question = Window("^Confirm");
    ASSERT_TRUE(question) << "no question about automatic hyphenation";
    ASSERT_TRUE(Focus(*question));
    ASSERT_TRUE(Keys({ "Return" }));
    const std::optional<QString> manual = Window("^Manual Hyphenation: ");
    ASSERT_TRUE(manual) << "no word was offered";
    ASSERT_TRUE(Focus(*manual));
    // "Hyphenate" is the default button while a point is chosen; the next word offered is left with
    // Escape (typed at once: a dialog on its way gets the keys typed ahead of it).
    ASSERT_TRUE(Keys({ "Return", "Escape" }));
    ASSERT_TRUE(WindowGone("^Manual Hyphenation: "));
    ASSERT_TRUE(Focus(*window));
    ASSERT_TRUE(Keys({ "ctrl+s" }));
    const std::string saved = WaitForChange(file, automatic);
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(kHangLimitMs));
    std::smatch hyphen;
    ASSERT_TRUE(std::regex_search(saved, hyphen, std::regex("([A-Za-z]+)\\\\-([a-z]+)"))) << "no \\- saved";
    EXPECT_EQ(saved.find("\\hyphauto1"), std::string::npos) << "automatic hyphenation stayed on";
    const std::string before = hyphen[1].str();
    const std::string after = hyphen[2].str();

    // LibreOffice reads a soft hyphen there.
    const fs::path out = temp / "lo-out";
    fs::create_directories(out);
    const test::TConversion conversion
        = test::ConvertWithLibreOffice({ file }, "txt:Text (encoded):UTF8", out, temp / "lo-profile");
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << conversion.log;
    std::string plain;
    ReadFileBytes(out / "nested_smart_tags.txt", plain, ec);
    EXPECT_NE(plain.find(before + "\xC2\xAD" + after), std::string::npos) << before << "|" << after;
}

} // namespace
} // namespace vel
