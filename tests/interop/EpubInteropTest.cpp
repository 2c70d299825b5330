// EPUB books against outside checkers. Our structural check (EpubStructure.h) must first accept the
// books another converter made; then the book of every corpus document must pass it, every chapter
// must be well-formed for xmllint, our own HTML import must read the chapters back, in spine order,
// to the text we read from the document, and epubcheck must accept the books of a set of documents
// that covers headings, notes, pictures, links, lists and tables (epubcheck takes half a minute a
// book; VEL_EPUBCHECK_ALL=1 runs it on every book).
#include "ConvertCommand.h"
#include "formats/import/ImportTestSupport.h"
#include "interop/EpubStructure.h"
#include "interop/InteropFloors.h"
#include "interop/InteropRun.h"
#include "interop/LibreOffice.h"
#include "interop/TextAgreement.h"
#include "support/CorpusCopy.h"

#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <list>
#include <set>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

// Books epubcheck reads in every run: one of each feature the writer has.
const std::set<std::string> kEpubcheckSample
    = { "pandoc/rtf/footnote.rtf", "pandoc/rtf/heading.rtf", "pandoc/rtf/image.rtf", "pandoc/rtf/link.rtf",
          "pandoc/rtf/list_complex.rtf", "pandoc/rtf/table_nested.rtf" };

// Our import's lines of a chapter: a list label written as text and no-break spaces becomes the
// label and a tab again, as our own lines have it.
void AppendReadBackLines(const TDoc& doc, std::vector<std::string>& lines)
{
    static constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
    constexpr size_t kLongestLabel = 16;
    for (int32_t p = doc.FirstParOfStory(stMain); p >= 0 && p <= doc.LastParOfStory(stMain); ++p) {
        std::string text = OurParagraphLine(*doc.Pars[size_t(p)]);
        const size_t label = text.find(kNoBreakSpace);
        if (label != std::string::npos && label > 0 && label <= kLongestLabel && text.find(' ') > label) {
            size_t end = label;
            while (text.compare(end, kNoBreakSpace.size(), kNoBreakSpace) == 0)
                end += kNoBreakSpace.size();
            text.replace(label, end - label, "\t");
        }
        for (size_t start = 0; start <= text.size();) {
            const size_t end = std::min(text.find('\n', start), text.size());
            std::string line = NormalizeLine(std::string_view(text).substr(start, end - start));
            if (!line.empty())
                lines.push_back(std::move(line));
            start = end + 1;
        }
    }
}

std::string EpubcheckComplaints(const fs::path& book, const fs::path& log)
{
    // The Debian package installs an executable jar; java runs it wherever binfmt is not set up.
    const TProcessResult result = RunProcess(
        { FindOnPath("java").string(), "-jar", FindOnPath("epubcheck").string(), "--quiet", book.string() },
        kOutsideProgramStallLimit, log);
    if (result.started && !result.stalled && result.exitStatus == 0)
        return {};
    return "epubcheck exit " + std::to_string(result.exitStatus) + "\n" + FileText(log);
}

class EpubExportInterop : public ImportTest { };

// xmllint reads many pages to one run; a run with one broken page must name that page alone, with
// xmllint's complaint about it, and pass the others.
TEST_F(EpubExportInterop, XmllintNamesEachBrokenPageOfARun)
{
    const fs::path xmllint = FindOnPath("xmllint");
    ASSERT_FALSE(xmllint.empty()) << "xmllint was not found: install libxml2-utils (scripts/deps.txt)";
    const std::string good = "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>a</p></body></html>\n";
    std::vector<fs::path> files;
    for (const std::string name : { "one", "two", "three", "four" }) {
        files.push_back(temp / (name + ".xhtml"));
        std::ofstream(files.back(), std::ios::binary)
            << (name == "two" ? "<html><body><p>a</body></html>\n" : good);
    }
    files.push_back(temp / "missing.xhtml");
    const std::vector<std::string> complaints
        = XmllintComplaints(xmllint, { "--noout", "--nonet" }, files, temp / "xmllint.log");
    ASSERT_EQ(complaints.size(), files.size());
    EXPECT_EQ(complaints[0], "");
    EXPECT_NE(complaints[1].find("two.xhtml"), std::string::npos) << complaints[1];
    EXPECT_EQ(complaints[1].find("one.xhtml"), std::string::npos) << complaints[1];
    EXPECT_EQ(complaints[2], "");
    EXPECT_EQ(complaints[3], "");
    EXPECT_NE(complaints[4], "");
    // Pages that all pass take one run and report nothing.
    const std::vector<fs::path> passing { files[0], files[2], files[3] };
    EXPECT_EQ(XmllintComplaints(xmllint, { "--noout" }, passing, temp / "xmllint.log"),
        std::vector<std::string>(3));
}

TEST_F(EpubExportInterop, TheStructuralCheckAcceptsAnotherConvertersBooks)
{
    const fs::path xmllint = FindOnPath("xmllint");
    ASSERT_FALSE(xmllint.empty()) << "xmllint was not found: install libxml2-utils (scripts/deps.txt)";
    const std::vector<fs::path> books = CorpusFolder("pandoc/epub", ".epub");
    ASSERT_GE(books.size(), 8u);
    for (const fs::path& book : books) {
        const TEpubStructure check = CheckEpubStructure(book, temp / book.stem(), xmllint);
        EXPECT_TRUE(check.problems.empty()) << book << "\n"
                                            << (check.problems.empty() ? "" : check.problems[0]);
        EXPECT_FALSE(check.spine.empty()) << book;
    }
}

TEST_F(EpubExportInterop, EveryCorpusDocumentMakesAValidBookThatReadsBack)
{
    const fs::path xmllint = FindOnPath("xmllint");
    ASSERT_FALSE(xmllint.empty()) << "xmllint was not found: install libxml2-utils (scripts/deps.txt)";
    ASSERT_FALSE(FindOnPath("epubcheck").empty())
        << "epubcheck was not found: install epubcheck (scripts/deps.txt)";
    ASSERT_FALSE(FindOnPath("java").empty()) << "java was not found (epubcheck needs it)";
    const bool epubcheckAll = std::getenv("VEL_EPUBCHECK_ALL") && *std::getenv("VEL_EPUBCHECK_ALL") == '1';

    std::vector<fs::path> sources = CorpusFolder("pandoc/rtf", ".rtf");
    for (const fs::path& rtf : CorpusFolder("libreoffice/rtf", ".rtf"))
        sources.push_back(rtf);
    for (const fs::path& docx : CorpusFolder("pandoc/docx", ".docx"))
        sources.push_back(docx);
    size_t valid = 0;
    TAgreementTally roundTrip;
    std::vector<std::pair<std::string, std::future<std::string>>> epubchecks;
    std::list<std::pair<std::string, TEpubStructure>> checks; // by corpus name
    for (const fs::path& source : sources) {
        const std::string name = fs::relative(source, CorpusDir()).generic_string();
        const std::string stem = source.stem().string() + "-"
            + source.parent_path().parent_path().filename().string() + "-"
            + source.extension().string().substr(1);
        const fs::path book = temp / (stem + ".epub");
        ASSERT_EQ(RunConvertCommand(PrivateCopy(source).c_str(), book.c_str()), 0) << name;
        MessageBoxes().SetPresenter(&messages);
        // xmllint checks every book's pages in a few runs after the loop.
        checks.emplace_back(name, CheckEpubStructure(book, temp / stem, xmllint, false));
        const TEpubStructure& check = checks.back().second;
        // Our HTML import reads the chapters back, in reading order, to our text of the document.
        auto original = LoadFile(PrivateCopy(source));
        std::vector<std::string> readBack;
        bool chaptersRead = true;
        for (const fs::path& chapter : check.spine) {
            if (chapter.filename().string().starts_with("notes"))
                continue; // notes are not part of the main text's lines
            auto loaded = LoadFile(chapter);
            chaptersRead = chaptersRead && loaded.ok;
            if (loaded.ok)
                AppendReadBackLines(*loaded.doc, readBack);
        }
        EXPECT_TRUE(original.ok && chaptersRead) << name;
        if (original.ok)
            roundTrip.Add(name, CompareLines(OurLines(*original.doc), readBack));
        if (epubcheckAll || kEpubcheckSample.count(name)) {
            const fs::path log = temp / (stem + "-epubcheck.log");
            epubchecks.emplace_back(name, std::async(std::launch::async, EpubcheckComplaints, book, log));
        }
    }
    std::vector<TEpubStructure*> books;
    for (auto& [name, check] : checks)
        books.push_back(&check);
    LintEpubXhtml(books, xmllint, temp / "xmllint.log");
    for (const auto& [name, check] : checks) {
        EXPECT_TRUE(check.problems.empty()) << name << "\n"
                                            << (check.problems.empty() ? "" : check.problems[0]);
        valid += check.problems.empty();
    }
    for (auto& [name, complaints] : epubchecks) {
        const std::string text = complaints.get();
        EXPECT_TRUE(text.empty()) << name << "\n" << text;
    }
    MessageBoxes().SetPresenter(&messages);
    std::cout << "[ interop ] epub written: " << valid << " of " << sources.size()
              << " books pass the structural check; epubcheck read " << epubchecks.size() << " books\n";
    roundTrip.Print(std::cout, "epub read-back");
    EXPECT_EQ(valid, sources.size());
    EXPECT_GE(epubchecks.size(), kEpubcheckSample.size());
    EXPECT_GE(roundTrip.wholeFiles, kEpubReadBackFloor.wholeFiles);
    EXPECT_GE(roundTrip.agreeingLines, kEpubReadBackFloor.agreeingLines);
}

} // namespace
} // namespace vel::test
