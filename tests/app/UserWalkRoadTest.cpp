// A user's whole walk through the program, on a virtual display with a print server of its own: a
// machine where the program never ran; a DOC, a DOCX, an RTF and an ODT of the corpus opened through
// the Open dialog; in a new document a paragraph typed and formatted through the Font and Paragraph
// dialogs, a picture, a table, page numbers and a footnote inserted, a word replaced through
// Find/Replace and a misspelt word through the spelling dialog; the document saved as DOC, DOCX and
// RTF through Save As and exported as PDF and EPUB, then printed; the RTF, changed, saved by the
// question Close All asks; the program quit and started again, and every file of the recent list
// opened from the File menu. Every saved file is read back: the DOC, DOCX and RTF through the load
// method, the PDF by its text and pictures, the EPUB by its package parts.
#include "TestPaths.h"
#include "app/PrivateCups.h"
#include "app/ProgramOnDisplay.h"
#include "editing/selection/SelectionFormats.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/Files.h"
#include "support/CorpusCopy.h"
#include "support/EngineFixture.h"
#include "support/TestFolders.h"

#include <QImage>
#include <QProcess>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace vel {
namespace {

constexpr const char* kFirstLine = "Notes from a walk through the program.";
constexpr const char* kTyped = "Walk report on Monday about blorpt plans";
constexpr const char* kWalked = "Walk report on Friday about bright plans";
constexpr const char* kNote = "Noted on the walk";
constexpr const char* kRtfChange = "Changed on the walk.";

std::string Output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(test::kHangLimitMs))
        return {};
    return process.readAllStandardOutput().toStdString();
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class UserWalkRoadTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        if (!test::TPrivateCups::Installed())
            GTEST_SKIP() << "cupsd is not installed (packages cups-daemon, cups-client)";
        test::EngineTest::SetUp();
        cups = std::make_unique<test::TPrivateCups>(temp / "cups");
        std::string error;
        ASSERT_TRUE(cups->Start(error)) << error;
        run = std::make_unique<test::TProgramOnDisplay>(temp / "machine");
        run->UseFreshHome();
        ASSERT_TRUE(run->StartDisplay()) << "Xvfb could not be started (package xvfb)";
        ASSERT_TRUE(run->Xdo({ "version" })) << "xdotool is missing (package xdotool)";
        documents = fs::canonical(test::NewDocumentFolder("user-walk"));
    }
    void TearDown() override
    {
        if (HasFailure() && run)
            std::cerr << "The program's last trace lines:\n" << TraceTail(40);
        run.reset();
        cups.reset();
        if (test::TPrivateCups::Installed())
            test::EngineTest::TearDown();
    }

    // A corpus file copied into the user's documents, where the user may save over it.
    fs::path FromCorpus(const fs::path& corpusFile)
    {
        const fs::path target = documents / corpusFile.filename();
        fs::copy_file(
            test::PrivateCopy(test::CorpusDir() / corpusFile), target, fs::copy_options::overwrite_existing);
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
        return target;
    }

    bool Keys(const QStringList& keys)
    {
        return run->Xdo(QStringList { "key", "--delay", "150" } + keys).has_value();
    }
    bool Type(const std::string& text)
    {
        return run->Xdo({ "type", "--delay", "30", QString::fromStdString(text) }).has_value();
    }
    // Focuses the window of that title (a pattern) once it shows.
    bool In(const QString& title)
    {
        const std::optional<QString> window = run->WaitForWindow(title);
        return window && run->Focus(*window);
    }
    // Waits until no visible window has that title: the dialog took its answer.
    bool Gone(const QString& title)
    {
        return test::WaitUntil([&] {
            const std::optional<std::string> found = run->Xdo({ "search", "--onlyvisible", "--name", title });
            return !found || found->empty();
        });
    }
    bool ToMain() { return In("^Velmoria Word Processor"); }
    // The main window's title while the file's document is active.
    static QString TitlePattern(const fs::path& file)
    {
        return "\\[" + QString::fromStdString(file.filename().string()).replace(".", "\\.") + "\\]";
    }

    size_t TraceSize() const { return run->Trace().size(); }
    // The index of the first trace line from `from` on that starts with `start`, once there is one.
    std::optional<size_t> WaitForLine(const std::string& start, size_t from)
    {
        std::optional<size_t> found;
        test::WaitUntil([&] {
            const std::vector<std::string> lines = run->Trace();
            for (size_t i = from; i < lines.size(); ++i)
                if (lines[i].rfind(start, 0) == 0) {
                    found = i;
                    return true;
                }
            return run->Program().state() == QProcess::NotRunning;
        });
        return found;
    }
    // Answers the message box that starts with `text`, asked from trace line `from` on, with a key.
    bool Answer(const std::string& text, size_t from, const QString& key)
    {
        const std::optional<size_t> asked = WaitForLine("message box: " + text, from);
        return asked && WaitForLine("message box button ", *asked)
            && In("^(Confirm|Warning|Information|Error)( |$)") && Keys({ key })
            && WaitForLine("message box answered", *asked);
    }

    // Types a file name into the file dialog of that title and accepts it.
    bool ChooseFile(const QString& title, const fs::path& file)
    {
        return In(title) && Keys({ "ctrl+a" }) && Type(file.string()) && Keys({ "Return" });
    }
    // The save writes a temporary file and renames it: the name appears complete.
    static bool Written(const fs::path& file)
    {
        return test::WaitUntil([&file] {
            std::error_code ec;
            return fs::exists(file, ec) && fs::file_size(file, ec) > 0;
        });
    }

    std::string TraceTail(size_t count) const
    {
        const std::vector<std::string> lines = run->Trace();
        return Joined(
            { lines.begin() + std::ptrdiff_t(lines.size() > count ? lines.size() - count : 0), lines.end() });
    }

    // Opens the file through File > Open, as the user does.
    void Open(const fs::path& file)
    {
        const size_t from = TraceSize();
        ASSERT_TRUE(ToMain());
        ASSERT_TRUE(Keys({ "ctrl+o" }));
        ASSERT_TRUE(ChooseFile("^Open Document", file)) << "no Open dialog";
        ASSERT_TRUE(WaitForLine("opened " + file.string(), from)) << file << " did not open";
        ASSERT_TRUE(run->WaitForWindow(TitlePattern(file))) << "no window for " << file;
    }

    // Save As under a name whose extension chooses the format.
    void SaveAs(const fs::path& file)
    {
        ASSERT_TRUE(ToMain());
        ASSERT_TRUE(Keys({ "F12" }));
        ASSERT_TRUE(ChooseFile("^Save Document As( |$)", file)) << "no Save As dialog";
        ASSERT_TRUE(Written(file)) << file << " was not saved";
        ASSERT_TRUE(Gone("^Save Document As( |$)"));
    }

    std::unique_ptr<test::TPrivateCups> cups;
    std::unique_ptr<test::TProgramOnDisplay> run;
    fs::path documents;
};

TEST_F(UserWalkRoadTest, OpenEditSaveExportPrintQuitAndReopenFromTheRecentList)
{
    const fs::path doc = FromCorpus("libreoffice/doc/inline_formatting.doc");
    const fs::path docx = FromCorpus("pandoc/docx/relative_indentation_blockquotes.docx");
    const fs::path rtf = FromCorpus("pandoc/rtf/formatting.rtf");
    const fs::path odt = FromCorpus("pandoc/odt/paragraph.odt");
    const fs::path picture = documents / "dot.png";
    {
        QImage image(48, 32, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(QString::fromStdString(picture.string()), "PNG"));
    }
    const fs::path savedDoc = documents / "walk.doc";
    const fs::path savedDocx = documents / "walk.docx";
    const fs::path savedRtf = documents / "walk.rtf";
    const fs::path pdf = documents / "walk.pdf";
    const fs::path epub = documents / "walk.epub";

    // The search keys ask for the window in this walk: the settings hold only the edit flags, the
    // default ones less the flag that sends Find and Replace to the control board's find panel.
    fs::create_directories(run->ConfigFolder());
    std::ofstream(run->ConfigFolder() / "Velmoria.ini") << "[Edit]\nFlags=" << (0x2095BF & ~0x200000) << "\n";

    // 1. A machine where the program never ran: the greeting, answered "later", and its hint.
    ASSERT_TRUE(run->Start({}));
    ASSERT_TRUE(Answer("Thanks for installing", 0, "Escape")) << "no greeting";
    ASSERT_TRUE(Answer("You can always personalize", 0, "Return")) << "no hint after the greeting";

    // 2. The four documents through the Open dialog; the RTF changed on its way.
    Open(doc);
    Open(docx);
    Open(rtf);
    ASSERT_TRUE(ToMain());
    ASSERT_TRUE(Keys({ "ctrl+End" }));
    ASSERT_TRUE(Type(std::string(" ") + kRtfChange));
    Open(odt);

    // 3. A new document (Ctrl+N): two paragraphs typed, the second formatted through the Font and
    // Paragraph dialogs. (The ODT's text is German: English words typed into it are misspelt.)
    ASSERT_TRUE(ToMain());
    ASSERT_TRUE(Keys({ "ctrl+n" }));
    ASSERT_TRUE(run->WaitForWindow(R"(\[Doc[0-9]+\.rtf\])")) << "Ctrl+N made no document";
    ASSERT_TRUE(ToMain());
    ASSERT_TRUE(Type(kFirstLine));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(Type(kTyped));
    ASSERT_TRUE(Keys({ "Home", "shift+End", "ctrl+d" }));
    ASSERT_TRUE(In("^Font Format$")) << "Ctrl+D did not open the Font dialog";
    ASSERT_TRUE(Keys({ "alt+z", "ctrl+a" }));
    ASSERT_TRUE(Type("14"));
    ASSERT_TRUE(Keys({ "alt+b", "Return" }));
    ASSERT_TRUE(Gone("^Font Format$"));
    ASSERT_TRUE(ToMain());
    ASSERT_TRUE(Keys({ "ctrl+shift+g" }));
    ASSERT_TRUE(In("^Paragraph Format$")) << "Ctrl+Shift+G did not open the Paragraph dialog";
    ASSERT_TRUE(Keys({ "alt+a", "c", "alt+l", "ctrl+a" }));
    ASSERT_TRUE(Type("1in"));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(Gone("^Paragraph Format$"));

    // A picture in a paragraph of its own (Insert > Picture...).
    ASSERT_TRUE(ToMain());
    ASSERT_TRUE(Keys({ "End", "Return", "alt+i", "p" }));
    ASSERT_TRUE(ChooseFile("^Insert Picture", picture)) << "no picture dialog";
    ASSERT_TRUE(Gone("^Insert Picture"));

    // A table of two columns and two rows (Insert > Table...), its cells typed.
    ASSERT_TRUE(ToMain());
    ASSERT_TRUE(Keys({ "End", "Return", "alt+i", "t" }));
    ASSERT_TRUE(In("^Insert Table$")) << "Insert Table did not open";
    ASSERT_TRUE(Keys({ "alt+c", "ctrl+a" }));
    ASSERT_TRUE(Type("2"));
    ASSERT_TRUE(Keys({ "alt+r", "ctrl+a" }));
    ASSERT_TRUE(Type("2"));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(Gone("^Insert Table$"));
    ASSERT_TRUE(ToMain());
    ASSERT_TRUE(Type("alpha"));
    ASSERT_TRUE(Keys({ "Tab" }));
    ASSERT_TRUE(Type("beta"));

    // Page numbers (Insert > Page Numbers...): the footer is edited afterwards, Escape leaves it.
    ASSERT_TRUE(Keys({ "alt+i", "n" }));
    ASSERT_TRUE(In("^Insert Page Numbers$")) << "Page Numbers did not open";
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(Gone("^Insert Page Numbers$"));
    ASSERT_TRUE(ToMain());
    ASSERT_TRUE(Keys({ "Escape" }));

    // Find/Replace (Ctrl+H): Monday becomes Friday; the count is shown, Escape closes the window.
    size_t from = TraceSize();
    ASSERT_TRUE(Keys({ "ctrl+Home", "ctrl+h" }));
    ASSERT_TRUE(In("^Find/Replace$")) << "Ctrl+H did not open Find/Replace";
    ASSERT_TRUE(Keys({ "alt+f", "ctrl+a" }));
    ASSERT_TRUE(Type("Monday"));
    ASSERT_TRUE(Keys({ "alt+r", "ctrl+a" }));
    ASSERT_TRUE(Type("Friday"));
    ASSERT_TRUE(Keys({ "alt+a" }));
    ASSERT_TRUE(Answer("Search complete. Replaced 1 occurrence(s).", from, "Return"))
        << "no count of the replacements";
    ASSERT_TRUE(In("^Find/Replace$"));
    ASSERT_TRUE(Keys({ "Escape" }));
    ASSERT_TRUE(Gone("^Find/Replace$"));

    // Spelling (F7 from the start): the made-up word gets a replacement typed in the dialog.
    from = TraceSize();
    ASSERT_TRUE(ToMain());
    ASSERT_TRUE(Keys({ "ctrl+Home", "F7" }));
    ASSERT_TRUE(WaitForLine("spelling dialog: blorpt", from)) << "the spelling dialog did not stop at blorpt";
    ASSERT_TRUE(In("^Spellcheck - "));
    ASSERT_TRUE(Keys({ "alt+r", "ctrl+a" }));
    ASSERT_TRUE(Type("bright"));
    ASSERT_TRUE(Keys({ "alt+c" }));
    // The body done, the check offers the headers and footers (Yes: the footer holds no words).
    ASSERT_TRUE(Answer("Velmoria has finished checking the body of this document.", from, "Return"))
        << "no offer to check the footer";
    ASSERT_TRUE(Answer("Spellchecking complete.", from, "Return")) << "no end of the check";
    ASSERT_TRUE(Gone("^Spellcheck - "));

    // A footnote at the end (Insert > Footnote & Endnote...), its words typed.
    ASSERT_TRUE(ToMain());
    ASSERT_TRUE(Keys({ "ctrl+End", "alt+i", "o" }));
    ASSERT_TRUE(In("^Footnote & Endnote$")) << "the note dialog did not open";
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(Gone("^Footnote & Endnote$"));
    ASSERT_TRUE(ToMain());
    ASSERT_TRUE(Type(kNote));

    // 4. Save As DOC, DOCX and RTF; the PDF and the eBook from File > Save Special.
    SaveAs(savedDoc);
    SaveAs(savedDocx);
    SaveAs(savedRtf);
    ASSERT_TRUE(ToMain());
    ASSERT_TRUE(Keys({ "alt+f", "l", "p" }));
    const std::optional<QString> pdfOptions = run->WaitForWindow("^Save as PDF$");
    ASSERT_TRUE(pdfOptions && run->Focus(*pdfOptions)) << "no PDF options";
    // The PDF reader is not to be started afterwards (on at the first export).
    ASSERT_TRUE(Keys({ "alt+p", "Return" }));
    std::optional<QString> pdfDialog;
    ASSERT_TRUE(test::WaitUntil([&] {
        pdfDialog = run->WaitForWindow("^Save as PDF$");
        return pdfDialog && *pdfDialog != *pdfOptions;
    })) << "no file dialog for the PDF";
    ASSERT_TRUE(run->Focus(*pdfDialog) && Keys({ "ctrl+a" }) && Type(pdf.string()) && Keys({ "Return" }));
    ASSERT_TRUE(Written(pdf)) << "no PDF";
    ASSERT_TRUE(Gone("^Save as PDF$"));
    ASSERT_TRUE(ToMain());
    ASSERT_TRUE(Keys({ "alt+f", "l", "e" }));
    ASSERT_TRUE(ChooseFile("^Save Document As eBook", epub)) << "no file dialog for the eBook";
    ASSERT_TRUE(In("^Save As eBook$")) << "no eBook options";
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(Written(epub)) << "no eBook";
    ASSERT_TRUE(Gone("^Save As eBook$"));

    // 5. Printed (Ctrl+P, OK) to the private queue, the program's default printer.
    ASSERT_TRUE(ToMain());
    ASSERT_TRUE(Keys({ "ctrl+p" }));
    ASSERT_TRUE(In("^Print$")) << "no Print dialog";
    ASSERT_TRUE(Keys({ "Return" }));
    const std::vector<test::TPrivateCups::TJob> jobs = cups->WaitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u) << "no print job";

    // 6. Close All: the changed RTF asks to be saved, Yes saves it; then Exit.
    std::string rtfBefore;
    std::error_code ec;
    ReadFileBytes(rtf, rtfBefore, ec);
    from = TraceSize();
    ASSERT_TRUE(ToMain());
    ASSERT_TRUE(Keys({ "alt+f", "e" }));
    ASSERT_TRUE(Answer("Document \"formatting.rtf\" has been modified. Save changes?", from, "Return"));
    ASSERT_TRUE(test::WaitUntil([&] {
        std::string now;
        return ReadFileBytes(rtf, now, ec) && now != rtfBefore;
    })) << "Yes did not save the RTF";
    for (const fs::path& file : { doc, docx, rtf, odt, savedRtf })
        ASSERT_TRUE(WaitForLine("closed " + file.string(), from)) << file << " was not closed";
    ASSERT_TRUE(ToMain());
    ASSERT_TRUE(Keys({ "alt+f", "x" }));
    ASSERT_TRUE(test::WaitUntil([&] { return run->Program().state() == QProcess::NotRunning; }))
        << "Exit did not end the program";
    EXPECT_EQ(run->Program().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run->Program().exitCode(), 0);

    // The recent list the program kept.
    std::string ini;
    ASSERT_TRUE(ReadFileBytes(run->ConfigFolder() / "Velmoria.ini", ini, ec));
    std::vector<fs::path> recent;
    {
        const size_t section = ini.find("[RecentDocs]");
        ASSERT_NE(section, std::string::npos) << ini;
        std::istringstream lines(ini.substr(section + 13));
        for (std::string line; std::getline(lines, line) && !line.starts_with("[");) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (const size_t eq = line.find('='); eq != std::string::npos && std::isdigit(line[0]))
                recent.emplace_back(line.substr(eq + 1));
        }
    }
    for (const fs::path& file : { doc, docx, rtf, odt, savedDoc, savedDocx, savedRtf })
        EXPECT_NE(std::find(recent.begin(), recent.end(), file), recent.end()) << file << "\n" << ini;

    // 7. The program started again with the same settings: every recent entry opened from
    // File > Recent Documents. An opened entry goes to the top of the list, so the last entry is
    // always one not opened yet.
    ASSERT_TRUE(run->Start({}));
    ASSERT_TRUE(run->WaitForTrace("main loop"));
    EXPECT_FALSE(run->Traced("message box: ")) << "the second start asked something";
    std::set<fs::path> opened;
    for (size_t i = 0; i < recent.size(); ++i) {
        from = TraceSize();
        ASSERT_TRUE(ToMain());
        QStringList keys { "alt+f", "d" };
        for (size_t down = 0; down + 1 < recent.size(); ++down)
            keys << "Down";
        ASSERT_TRUE(Keys(keys << "Return"));
        const std::optional<size_t> line = WaitForLine("opened ", from);
        ASSERT_TRUE(line) << "the recent entry did not open";
        opened.insert(fs::path(run->Trace()[*line].substr(7)));
    }
    EXPECT_EQ(opened, std::set<fs::path>(recent.begin(), recent.end()));
    EXPECT_EQ(run->Terminate(), 0);

    // 8. What was saved, read back.
    const std::string walked = kWalked;
    for (const fs::path& saved : { savedDoc, savedDocx, savedRtf }) {
        SCOPED_TRACE(saved.filename().string());
        test::TLoaded loaded = test::LoadFile(saved);
        ASSERT_TRUE(loaded.ok);
        TDoc& d = *loaded.doc;
        const std::vector<std::string> body = test::DescribeStory(d, stMain);
        const std::string all = Joined(body);
        // The words: the first line, the formatted paragraph after the replacement and the spelling.
        EXPECT_NE(all.find(kFirstLine), std::string::npos) << all;
        EXPECT_EQ(all.find("Monday"), std::string::npos) << all;
        EXPECT_EQ(all.find("blorpt"), std::string::npos) << all;
        int32_t typed = -1;
        for (int32_t p = 0; p < d.StoryCounts[stMain]; ++p)
            if (test::PlainParText(*d.ParAt(p)).find(walked) != std::string::npos)
                typed = p;
        ASSERT_GE(typed, 0) << all;
        // Its formats: bold 14 pt, centred, indented by an inch.
        EXPECT_EQ(GetCharAttr(d, typed, 0, csBold), 1);
        EXPECT_EQ(GetCharAttr(d, typed, 0, csSize), 28);
        EXPECT_EQ(d.ParAt(typed)->Format.Get(ppAlignment), 1);
        EXPECT_EQ(d.ParAt(typed)->Format.Get(ppLeftIndent), 1440);
        // The picture, the table's cells, the note's reference.
        EXPECT_NE(all.find("<pic>"), std::string::npos) << all;
        EXPECT_NE(all.find("alpha<4>"), std::string::npos) << all;
        EXPECT_NE(all.find("beta<4>"), std::string::npos) << all;
        EXPECT_NE(all.find("[R"), std::string::npos) << all;
        // The footnote's words and the footer's page number.
        const std::string notes = Joined(test::DescribeStory(d, stFootnotes));
        EXPECT_NE(notes.find(kNote), std::string::npos) << notes;
        const std::string footer = Joined(test::DescribeStory(d, stHeadersFooters));
        EXPECT_NE(footer.find("[F33"), std::string::npos) << footer;
    }
    // The RTF saved at Close All holds the typed change.
    {
        test::TLoaded loaded = test::LoadFile(rtf);
        ASSERT_TRUE(loaded.ok);
        EXPECT_NE(Joined(test::DescribeStory(*loaded.doc, stMain)).find(kRtfChange), std::string::npos);
    }
    // The PDF: the words, the note, the page number, the picture.
    {
        const std::string text = Output("pdftotext", { "-q", QString::fromStdString(pdf.string()), "-" });
        EXPECT_NE(text.find(kWalked), std::string::npos) << text;
        EXPECT_NE(text.find(kNote), std::string::npos) << text;
        EXPECT_NE(text.find("alpha"), std::string::npos) << text;
        EXPECT_NE(text.find("\n1\n"), std::string::npos) << "no page number in the footer:\n" << text;
        const std::string images = Output("pdfimages", { "-list", QString::fromStdString(pdf.string()) });
        EXPECT_NE(images.find(" 48 "), std::string::npos) << images;
    }
    // The eBook: its package parts hold the words, the note, the table and the picture.
    {
        const std::string list = Output("unzip", { "-l", QString::fromStdString(epub.string()) });
        EXPECT_NE(list.find("mimetype"), std::string::npos) << list;
        EXPECT_NE(list.find(".png"), std::string::npos) << list;
        const std::string pages = Output("unzip", { "-p", QString::fromStdString(epub.string()), "*.html" });
        EXPECT_NE(pages.find(kWalked), std::string::npos) << pages;
        EXPECT_NE(pages.find(kNote), std::string::npos) << pages;
        EXPECT_NE(pages.find("<table"), std::string::npos) << pages;
    }
    // The printed job: the pages of the document.
    const std::string printed
        = Output("pdftotext", { "-q", QString::fromStdString(jobs[0].Document.string()), "-" });
    EXPECT_NE(printed.find(kWalked), std::string::npos) << printed;
}

} // namespace
} // namespace vel
