// Our PDF export against outside readers: every corpus RTF and DOCX file our load method reads is
// exported through doctool's convert command, then qpdf must find no fault in the file, pdftotext
// must find our text in it, and pdffonts must list every font as an embedded subset. An encrypted
// export opens in qpdf with its password and with no other.
//
// pdftotext prints the page's visual lines (a paragraph wraps over several, and headers, footers and
// notes are there too; with -layout the cells of a table row share a line), so the comparison goes by
// words: after the rules of TextAgreement.cpp are applied to both sides, each of our paragraph lines
// must appear as a run of words of the PDF's text, in document order. One rule more for the PDF's
// side: tab leaders (runs of three or more dots, hyphens, underscores or middle dots) are drawn as
// text and read back as such, so they become blanks.
#include "ConvertCommand.h"
#include "formats/export/pdf/PdfExport.h"
#include "formats/export/pdf/PdfSecurity.h"
#include "formats/import/ImportTestSupport.h"
#include "interop/InteropFloors.h"
#include "interop/InteropRun.h"
#include "interop/LibreOffice.h"
#include "interop/TextAgreement.h"
#include "support/CorpusCopy.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vel::test {
namespace {

namespace fs = std::filesystem;

struct TPdfFile {
    std::string name;
    bool loaded = false;
    bool docx = false;
    std::vector<std::string> ourLines;
    bool exported = false;
    TProcessResult qpdf;
    std::string qpdfLog;
    std::string text; // pdftotext's
    std::string fonts; // pdffonts's table
};

struct TPdfRun {
    std::vector<TPdfFile> files;
    size_t unreadableDocx = 0; // DOCX files our load method cannot open yet
    double exportSeconds = 0;
};

std::vector<fs::path> CorpusFiles()
{
    std::vector<fs::path> out;
    for (const auto& entry : fs::recursive_directory_iterator(CorpusDir())) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".rtf" || ext == ".docx"))
            out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string ToolOutput(
    const std::vector<std::string>& argv, const fs::path& log, TProcessResult* result = nullptr)
{
    const TProcessResult r = RunProcess(argv, kOutsideProgramStallLimit, log);
    if (result)
        *result = r;
    return FileText(log);
}

// One run of an outside tool among many started at once.
struct TToolRun {
    std::vector<std::string> argv;
    fs::path log;
    pid_t pid = -1;
    int exitStatus = -1;
};

// Starts every tool at once (argument lists, no shell; output to its log) and waits for all: a few
// hundred short runs one after another would cost more in waiting than in work.
void RunTools(std::vector<TToolRun>& runs)
{
    for (TToolRun& run : runs) {
        std::vector<char*> args;
        for (const std::string& a : run.argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, run.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&run.pid, args[0], &actions, nullptr, args.data(), environ) != 0)
            run.pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // Every run is reaped as it ends; one still running after the stall limit has hung and is killed.
    const auto reap = [&runs] {
        bool pending = false;
        for (TToolRun& run : runs) {
            if (run.pid < 0)
                continue;
            int status = 0;
            if (waitpid(run.pid, &status, WNOHANG) == run.pid) {
                run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                run.pid = -1;
            } else
                pending = true;
        }
        return !pending;
    };
    if (WaitUntil(reap, kOutsideProgramStallLimit))
        return;
    for (TToolRun& run : runs) {
        if (run.pid < 0)
            continue;
        int status = 0;
        kill(run.pid, SIGKILL);
        waitpid(run.pid, &status, 0);
        run.pid = -1;
    }
}

const TPdfRun& SharedPdfRun(IMessageBoxPresenter* presenter)
{
    static std::unique_ptr<TPdfRun> run;
    if (run)
        return *run;
    run = std::make_unique<TPdfRun>();
    static TTempDir folder;
    std::vector<fs::path> pdfs;
    for (const fs::path& source : CorpusFiles()) {
        TPdfFile file;
        file.name = fs::relative(source, CorpusDir()).generic_string();
        file.docx = source.extension() == ".docx";
        const fs::path copy = PrivateCopy(source);
        TLoaded loaded = LoadFile(copy);
        file.loaded = loaded.ok;
        run->unreadableDocx += file.docx && !file.loaded;
        const fs::path pdf = folder / (std::to_string(run->files.size()) + ".pdf");
        if (file.loaded) {
            file.ourLines = OurLines(*loaded.doc);
            loaded.doc.reset();
            const auto start = std::chrono::steady_clock::now();
            file.exported = RunConvertCommand(copy.c_str(), pdf.c_str()) == 0 && fs::exists(pdf);
            run->exportSeconds
                += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            MessageBoxes().SetPresenter(presenter);
        }
        pdfs.push_back(pdf);
        run->files.push_back(std::move(file));
    }
    // qpdf, pdftotext and pdffonts over the files, a batch of files at a time.
    constexpr size_t kBatch = 16;
    for (size_t first = 0; first < run->files.size(); first += kBatch) {
        std::vector<TToolRun> tools;
        for (size_t i = first; i < std::min(first + kBatch, run->files.size()); ++i) {
            if (!run->files[i].exported)
                continue;
            const std::string pdf = pdfs[i].string(), base = (folder / std::to_string(i)).string();
            tools.push_back({ { FindOnPath("qpdf").string(), "--check", pdf }, base + ".qpdf" });
            tools.push_back(
                { { FindOnPath("pdftotext").string(), "-layout", "-enc", "UTF-8", pdf, base + ".txt" },
                    base + ".log" });
            tools.push_back({ { FindOnPath("pdffonts").string(), pdf }, base + ".fonts" });
        }
        RunTools(tools);
        for (const TToolRun& tool : tools) {
            const size_t i = size_t(std::stoul(tool.log.stem().string()));
            TPdfFile& file = run->files[i];
            if (tool.log.extension() == ".qpdf") {
                file.qpdf.exitStatus = tool.exitStatus;
                file.qpdfLog = FileText(tool.log);
            } else if (tool.log.extension() == ".fonts")
                file.fonts = FileText(tool.log);
            else
                file.text = FileText(folder / (std::to_string(i) + ".txt"));
        }
    }
    return *run;
}

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// Where the PDF's text broke a word after a hyphen at a line end.
constexpr char kLineEndBreak = '\x1F';

// A word of ours with a note's number in it (kNoteNumber) matches theirs with a short label there.
bool WordsAgree(const std::string& ours, const std::string& theirs)
{
    if (const size_t cut = theirs.find(kLineEndBreak); cut != std::string::npos) {
        const std::string head = theirs.substr(0, cut - 1), tail = theirs.substr(cut + 1);
        return ours == head + tail || ours == head + "-" + tail;
    }
    const size_t note = ours.find(kNoteNumber);
    if (note == std::string::npos)
        return ours == theirs;
    const std::string before = ours.substr(0, note), after = ours.substr(note + 1);
    return theirs.size() >= before.size() + after.size() && theirs.size() <= before.size() + after.size() + 3
        && theirs.compare(0, before.size(), before) == 0
        && theirs.compare(theirs.size() - after.size(), after.size(), after) == 0;
}

// How many of our lines appear in the PDF's text as runs of words, in order.
TAgreement CompareWords(const std::vector<std::string>& ourLines, const std::string& pdfText)
{
    std::string text = pdfText;
    for (const char* leader : { "...", "---", "___", "\xC2\xB7\xC2\xB7\xC2\xB7" }) {
        const std::string mark = leader, unit = mark.substr(0, mark.size() / 3);
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
            size_t end = at;
            while (text.compare(end, unit.size(), unit) == 0)
                end += unit.size();
            text.replace(at, end - at, " ");
        }
    }
    std::vector<std::string> theirs;
    bool brokenAtEnd = false;
    for (const std::string& line : LibreOfficeLines(text)) {
        std::vector<std::string> words = Words(line);
        // A word broken at the line end ("hyphen-" then "ation") is read as one, with a mark where it
        // broke: that hyphen is ours (hyphenation) or the word's own (a compound), WordsAgree takes both.
        if (brokenAtEnd && !words.empty() && std::islower(static_cast<unsigned char>(words.front()[0]))) {
            theirs.back() += kLineEndBreak + words.front();
            words.erase(words.begin());
        }
        for (std::string& word : words)
            theirs.push_back(std::move(word));
        const std::string& last = theirs.empty() ? std::string() : theirs.back();
        brokenAtEnd = !words.empty() && last.size() >= 2 && last.back() == '-'
            && std::isalpha(static_cast<unsigned char>(last[last.size() - 2]));
    }
    TAgreement a;
    a.theirs = ourLines.size();
    a.ours = ourLines.size();
    size_t at = 0;
    for (const std::string& line : ourLines) {
        std::vector<std::string> words = Words(line);
        words.erase(std::remove(words.begin(), words.end(), std::string(1, kNoteNumber)), words.end());
        bool found = words.empty();
        for (size_t start = at; !found && start + words.size() <= theirs.size(); ++start) {
            size_t k = 0;
            while (k < words.size() && WordsAgree(words[k], theirs[start + k]))
                ++k;
            if (k == words.size()) {
                found = true;
                at = start + k;
            }
        }
        if (found)
            ++a.agreeing;
        else if (a.firstDifference.empty())
            a.firstDifference = line + " | (not in the PDF's text)";
    }
    a.whole = a.agreeing == a.theirs;
    return a;
}

class PdfInterop : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        messages.defaultAnswer = { mrYes, false };
        for (const char* tool : { "qpdf", "pdftotext", "pdffonts" })
            ASSERT_FALSE(FindOnPath(tool).empty()) << tool << " is missing (packages qpdf, poppler-utils)";
        run = &SharedPdfRun(&messages);
    }
    const TPdfRun* run = nullptr;
};

TEST_F(PdfInterop, QpdfFindsNoFaultInAnyExport)
{
    size_t exported = 0, passed = 0, rtf = 0;
    for (const TPdfFile& file : run->files) {
        if (!file.loaded)
            continue;
        rtf += !file.docx;
        EXPECT_TRUE(file.exported) << "our export failed for " << file.name;
        if (!file.exported)
            continue;
        ++exported;
        // qpdf exits with 3 for warnings: they count as faults too.
        EXPECT_EQ(file.qpdf.exitStatus, 0) << file.name << "\n" << file.qpdfLog;
        passed += file.qpdf.exitStatus == 0;
    }
    std::cout << "[ interop ] pdf: qpdf passes " << passed << " of " << exported << " exported files (" << rtf
              << " RTF; " << run->unreadableDocx
              << " DOCX files our load method cannot open yet); export took " << run->exportSeconds << " s\n";
    EXPECT_GE(rtf, 100u);
}

TEST_F(PdfInterop, PdftotextFindsOurTextInEveryExport)
{
    TAgreementTally tally;
    for (const TPdfFile& file : run->files)
        if (file.exported)
            tally.Add(file.name, CompareWords(file.ourLines, file.text));
    tally.Print(std::cout, "pdf text");
    EXPECT_GE(tally.wholeFiles, kPdfTextFloor.wholeFiles);
    EXPECT_GE(tally.agreeingLines, kPdfTextFloor.agreeingLines);
}

TEST_F(PdfInterop, PdffontsListsEveryFontAsAnEmbeddedSubset)
{
    size_t fonts = 0;
    for (const TPdfFile& file : run->files) {
        if (!file.exported)
            continue;
        std::istringstream table(file.fonts);
        std::string line;
        std::getline(table, line); // the heading
        std::getline(table, line); // the rule under it
        while (std::getline(table, line)) {
            // name, type, encoding, emb, sub, uni, object id (two numbers); the type has as many
            // words as pdffonts needs ("TrueType", "CID TrueType", "CID Type 0C (OT)"), so the flags
            // are read from the end of the line.
            std::istringstream columns(line);
            std::vector<std::string> words;
            for (std::string word; columns >> word;)
                words.push_back(word);
            ASSERT_GE(words.size(), 7u) << file.name << ": " << line;
            const std::string& name = words.front();
            const std::string& emb = words[words.size() - 5];
            const std::string& sub = words[words.size() - 4];
            const std::string& uni = words[words.size() - 3];
            ++fonts;
            EXPECT_EQ(emb, "yes") << file.name << ": " << line;
            EXPECT_EQ(sub, "yes") << file.name << ": " << line;
            EXPECT_EQ(uni, "yes") << file.name << ": " << line;
            EXPECT_TRUE(name.size() > 7 && name[6] == '+') << file.name << ": " << line;
        }
    }
    std::cout << "[ interop ] pdf fonts: " << fonts << " fonts, all embedded subsets with text maps\n";
    EXPECT_GT(fonts, 100u);
}

TEST_F(PdfInterop, AnEncryptedExportOpensWithItsPasswordOnly)
{
    TLoaded loaded = LoadFile(PrivateCopy(CorpusDir() / "libreoffice/rtf/tables.rtf"));
    ASSERT_TRUE(loaded.ok);
    TPDFDoc_Options options;
    options.Password = "right-pass";
    const fs::path pdf = temp / "encrypted.pdf";
    ASSERT_TRUE(ExportToPdf(*loaded.doc, pdf, options));

    TProcessResult right, wrong;
    const std::string shown = ToolOutput({ FindOnPath("qpdf").string(), "--password=right-pass",
                                             "--show-encryption-key", "--show-encryption", pdf.string() },
        temp / "right.log", &right);
    EXPECT_EQ(right.exitStatus, 0) << shown;
    EXPECT_NE(shown.find("stream encryption method: AESv2"), std::string::npos) << shown;
    EXPECT_NE(shown.find("P = -1060"), std::string::npos) << shown;
    TProcessResult check;
    const std::string checked
        = ToolOutput({ FindOnPath("qpdf").string(), "--password=right-pass", "--check", pdf.string() },
            temp / "check.log", &check);
    EXPECT_EQ(check.exitStatus, 0) << checked;
    const std::string refused
        = ToolOutput({ FindOnPath("qpdf").string(), "--password=wrong-pass", "--check", pdf.string() },
            temp / "wrong.log", &wrong);
    EXPECT_NE(wrong.exitStatus, 0);
    EXPECT_NE(refused.find("invalid password"), std::string::npos) << refused;

    // qpdf derives the same document key from the password and the file's identifier as we do.
    const std::string file = FileText(pdf);
    const size_t id = file.find("/ID[<");
    ASSERT_NE(id, std::string::npos);
    TPdfFileId fileId;
    for (size_t i = 0; i < fileId.size(); ++i)
        fileId[i] = uint8_t(std::stoi(file.substr(id + 5 + 2 * i, 2), nullptr, 16));
    const TAesKey key = ComputeEncryptionKey("right-pass", fileId, kPdfPermissions);
    std::string hex;
    for (uint8_t b : key) {
        char buf[3];
        std::snprintf(buf, sizeof buf, "%02x", b);
        hex += buf;
    }
    EXPECT_NE(shown.find("Encryption key = " + hex), std::string::npos) << shown;

    ToolOutput({ FindOnPath("pdftotext").string(), "-upw", "right-pass", pdf.string(),
                   (temp / "text.txt").string() },
        temp / "text.log");
    EXPECT_NE(FileText(temp / "text.txt").find("Lebron James"), std::string::npos);
}

} // namespace
} // namespace vel::test
