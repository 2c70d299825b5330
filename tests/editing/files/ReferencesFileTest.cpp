// Lists, tables of contents and indexes the program's own way: RTF files read through the load
// method, changed through the command executor, then saved and read back or exported to PDF. The
// large check generates a document of 50 headings and 200 index entries, builds its table of contents
// and its index with the commands and reads the exported PDF page by page with pdftotext: every page
// number the table and the index show is the page where the heading or the entry really stands.
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/lists/AutoList.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/lists/ListCommands.h"
#include "editing/marks/MarkList.h"
#include "editing/references/Index.h"
#include "editing/references/TableOfContents.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/pdf/PdfExport.h"
#include "formats/export/pdf/PdfOptions.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/ImportTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vel::test {
namespace {

constexpr int kHeadings = 50;
constexpr int kEntries = 200;
constexpr int kTerms = 80;

const char* const kFiller
    = "The survey walked the valley from the old mill to the river mouth and wrote down what "
      "the farmers told about floods, roads and the seasons of the year. ";

std::string TermName(int term)
{
    char name[16];
    std::snprintf(name, sizeof name, "Term%03d", term);
    return name;
}

std::string HeadingName(int heading)
{
    char name[32];
    std::snprintf(name, sizeof name, "Chapter %02d", heading + 1);
    return name;
}

// An empty first paragraph for the table of contents, then 50 headings (every fifth of level 1, the
// others of level 2), each followed by body text in which 4 index entries stand right after the words
// they index; an empty last paragraph for the index.
std::string BookRtf()
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
                      "{\\stylesheet{\\s0\\f0\\fs24 Normal;}{\\s1\\sb240\\b\\f0\\fs32\\snext0 heading 1;}"
                      "{\\s2\\sb120\\b\\f0\\fs28\\snext0 heading 2;}}"
                      "\\pard\\plain\\s0\\f0\\fs24\\par";
    int entry = 0;
    for (int h = 0; h < kHeadings; ++h) {
        const int level = h % 5 == 0 ? 1 : 2;
        rtf += "\\pard\\plain\\s" + std::to_string(level) + "\\b\\f0\\fs" + (level == 1 ? "32" : "28") + " "
            + HeadingName(h) + "\\par";
        for (int p = 0; p < 4; ++p) {
            rtf += "\\pard\\plain\\s0\\f0\\fs24 ";
            for (int f = 0; f < 3; ++f)
                rtf += kFiller;
            const std::string term = TermName((entry * 37) % kTerms);
            rtf += "See " + term + "{\\field{\\*\\fldinst {XE \"" + term + "\"}}{\\fldrslt }} here.\\par";
            ++entry;
        }
    }
    rtf += "\\pard\\plain\\s0\\f0\\fs24\\par}";
    return rtf;
}

// The text of each page: pdftotext ends every page with a form feed.
std::vector<std::string> PdfPages(const std::filesystem::path& pdf)
{
    const std::string command = "pdftotext -q -layout '" + pdf.string() + "' -";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        pclose(pipe);
    }
    std::vector<std::string> pages;
    size_t start = 0;
    for (size_t end = text.find('\f'); end != std::string::npos; end = text.find('\f', start)) {
        pages.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pages;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class ReferencesFileTest : public ImportTest {
protected:
    std::unique_ptr<TDoc> Load(const std::string& rtf, const std::string& name)
    {
        const auto file = temp / name;
        WriteBytes(file, rtf);
        auto doc = LoadForLayout(file);
        if (doc)
            PaginateToEnd(*doc);
        return doc;
    }
    std::unique_ptr<TDoc> SaveAndReload(TDoc& doc, const std::string& name)
    {
        const auto file = temp / name;
        TDocSavingOptions options;
        options.Format = 0;
        options.FileName = file;
        options.Range = MainTextRange(doc);
        EXPECT_EQ(SaveDocument(doc, options), srOk);
        return LoadForLayout(file);
    }
};

TEST_F(ReferencesFileTest, NumberingTypedListDropsTheTypedNumbersAndSurvivesSaving)
{
    const auto doc = Load("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
                          "\\pard 1.\\tab Apples\\par\\pard 2.\\tab Pears\\par\\pard 3.\\tab Plums\\par"
                          "\\pard After the list.\\par}",
        "typed.rtf");
    ASSERT_TRUE(doc);
    TAutoList* list = doc->AddList(NewAutoList());
    list->ListKind = 1;
    list->Levels[0].NumberText = std::u16string(1, char16_t(0)) + u".";
    list->Levels[0].ParFormat.Set(ppFirstIndent, -360);
    list->Levels[0].ParFormat.Set(ppLeftIndent, 720);
    doc->Selection->SetRange(0, 0, 2, 3);
    ExecuteCommand<dcApplyList>(*doc, { .List = list });
    EXPECT_EQ(ParTexts(*doc)[0], "Apples<2>");
    EXPECT_EQ(ParTexts(*doc)[2], "Plums<2>");
    EXPECT_EQ(ParTexts(*doc)[3], "After the list.<2>");
    EXPECT_EQ(doc->ParAt(1)->Format.List(), list->Handle());
    EXPECT_EQ(doc->ParAt(1)->Format.Get(ppLeftIndent), 720);
    EXPECT_EQ(doc->ParAt(3)->Format.List(), kNilHandle);

    const auto back = SaveAndReload(*doc, "typed-out.rtf");
    ASSERT_TRUE(back);
    EXPECT_EQ(ParText(*back->ParAt(1)), "Pears<2>");
    EXPECT_NE(back->ParAt(1)->Format.List(), kNilHandle);
    EXPECT_EQ(back->ParAt(0)->Format.List(), back->ParAt(2)->Format.List());

    // One undo brings the typed numbers back.
    Undo(*doc);
    EXPECT_EQ(ParTexts(*doc)[0], "1.<9>Apples<2>");
    EXPECT_EQ(doc->ParAt(0)->Format.List(), kNilHandle);
}

TEST_F(ReferencesFileTest, TableOfContentsAndIndexShowThePagesOfTheExportedPdf)
{
    const auto doc = Load(BookRtf(), "book.rtf");
    ASSERT_TRUE(doc);
    ASSERT_EQ(UpdateIndexEntryList(*doc, false).size(), size_t(kEntries));

    TTOC_Options toc;
    toc.RightAlignGiven = 1;
    toc.RightAlignKind = 0;
    doc->Selection->SetRange(0, 0, 0, 0);
    doc->Caret = { 0, 0, 0, 0 };
    ExecuteCommand<dcGenerateToc>(*doc, { .Options = &toc });
    const int32_t last = doc->StoryCounts[stMain] - 1;
    doc->Caret = { last, 0, 0, 0 };
    doc->Selection->SetRange(last, 0, last, 0);
    const std::u16string instruction = u"INDEX \\c \"1\"";
    ExecuteCommand<dcGenerateIndex>(*doc, { .Instruction = &instruction });

    // The document with its table and index goes through the save method and back, and what was
    // read back is exported.
    const auto back = SaveAndReload(*doc, "book-out.rtf");
    ASSERT_TRUE(back);
    EXPECT_EQ(UpdateIndexEntryList(*back, false).size(), size_t(kEntries));
    const auto pdf = temp / "book.pdf";
    TPdfOptionsModel model(back.get(), RememberedPdfFlags());
    ASSERT_TRUE(ExportToPdf(*back, pdf, model.Accepted()));
    PaginateToEnd(*back);
    const std::vector<std::string> pages = PdfPages(pdf);
    EXPECT_EQ(int32_t(pages.size()), PageCount(*back));
    ASSERT_GT(pages.size(), 20u);

    // Where each heading and each indexed word stands, and what the table and the index say.
    std::map<std::string, int> headingPage;
    std::map<std::string, int> tocPage;
    std::map<std::string, std::set<int>> termPages;
    std::map<std::string, std::set<int>> indexPages;
    const std::regex tocLine(R"(^\s*(Chapter \d\d)\s+(\d+)\s*$)");
    const std::regex headingLine(R"(^\s*(Chapter \d\d)\s*$)");
    const std::regex indexLine(R"(^\s*(Term\d\d\d), ([\d, ]+)$)");
    const std::regex termWord(R"(Term\d\d\d)");
    for (size_t p = 0; p < pages.size(); ++p) {
        for (const std::string& line : Lines(pages[p])) {
            std::smatch match;
            if (std::regex_match(line, match, tocLine)) {
                tocPage[match[1]] = std::stoi(match[2]);
            } else if (std::regex_match(line, match, headingLine)) {
                headingPage[match[1]] = int(p) + 1;
            } else if (std::regex_match(line, match, indexLine)) {
                std::istringstream numbers(match[2].str());
                for (std::string number; std::getline(numbers, number, ',');)
                    indexPages[match[1]].insert(std::stoi(number));
            } else {
                for (std::sregex_iterator it(line.begin(), line.end(), termWord), end; it != end; ++it)
                    termPages[it->str()].insert(int(p) + 1);
            }
        }
    }
    ASSERT_EQ(headingPage.size(), size_t(kHeadings));
    EXPECT_EQ(tocPage, headingPage);
    ASSERT_EQ(termPages.size(), size_t(kTerms));
    EXPECT_EQ(indexPages, termPages);
    EXPECT_GT(headingPage["Chapter 50"], headingPage["Chapter 01"] + 10);
}

} // namespace
} // namespace vel::test
