// Web pages against outside programs. Our HTML export of every corpus document must be well formed
// for libxml2's HTML parser (xmllint) and show something in a real browser (headless Chromium: a
// handful of pages per run, every page with VEL_CHROMIUM_ALL=1, since each start costs seconds), and
// our own import must read the page back to the text we read from the document.
// Our HTML import must find in LibreOffice's web pages of the corpus the text LibreOffice finds in the
// same documents (comparison rules in TextAgreement.cpp, floors in InteropFloors.h).
#include "ConvertCommand.h"
#include "containers/pictures/PngImage.h"
#include "formats/import/ImportTestSupport.h"
#include "interop/InteropFixture.h"
#include "interop/InteropFloors.h"
#include "interop/LibreOffice.h"
#include "interop/TextAgreement.h"
#include "platform/Files.h"

#include <cstdlib>
#include <iostream>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

// The pages a normal run shows in the browser: tables with borders and shading, a picture, and lists
// with their bullet pictures.
const std::vector<std::string> kBrowserPages
    = { "libreoffice/rtf/tables.rtf", "libreoffice/rtf/image.rtf", "libreoffice/rtf/lists.rtf" };

// Dark pixels that a page showing at least a short word has (a three-letter word has about 70).
constexpr size_t kInkOfAWord = 20;

fs::path FindChromium()
{
    if (const char* named = std::getenv("VEL_CHROMIUM"); named && *named)
        return named;
    if (fs::exists("/usr/bin/chromium"))
        return "/usr/bin/chromium";
    return FindOnPath("chromium");
}

// Pixels of the screenshot darker than a light grey: text, rules and pictures of the page.
size_t InkedPixels(const fs::path& png)
{
    const std::string bytes = FileText(png);
    TPNGImage image;
    try {
        image.LoadFromBytes({ reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() });
    } catch (const std::exception&) {
        return 0;
    }
    size_t inked = 0;
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            const uint32_t pixel = image.IsIndexed() ? 0 : image.Row32(y)[x];
            const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
            inked += !image.IsIndexed() && (r * 3 + g * 6 + b) / 10 < 200;
        }
    }
    return inked;
}

bool Screenshot(const fs::path& chromium, const fs::path& page, const fs::path& png, const fs::path& folder,
    std::string& log)
{
    const fs::path profile = folder / ("chromium-" + png.stem().string());
    std::error_code ec;
    fs::create_directories(profile, ec);
    const std::vector<std::string> argv = { chromium.string(), "--headless", "--no-sandbox", "--disable-gpu",
        "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update",
        "--disable-sync", "--hide-scrollbars", "--user-data-dir=" + profile.string(),
        "--window-size=1024,1200", "--screenshot=" + png.string(), FileUrl(page) };
    const TProcessResult result
        = RunProcess(argv, std::chrono::seconds(90), folder / (png.stem().string() + ".log"));
    log = FileText(folder / (png.stem().string() + ".log"));
    fs::remove_all(profile, ec);
    return result.started && !result.timedOut && result.exitStatus == 0 && fs::exists(png);
}

// Our lines of a page read back. A list label comes back as text followed by the no-break spaces
// that stood for its tab; the tab is put back, so the label is compared as one.
std::vector<std::string> ReadBackLines(const TDoc& doc)
{
    static constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
    constexpr size_t kLongestLabel = 16;
    std::vector<std::string> lines;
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
    return lines;
}

class HtmlExportInterop : public ImportTest { };

TEST_F(HtmlExportInterop, EveryCorpusDocumentMakesAWellFormedPageThatABrowserShows)
{
    const fs::path xmllint = FindOnPath("xmllint");
    ASSERT_FALSE(xmllint.empty()) << "xmllint was not found: install libxml2-utils (scripts/deps.txt)";
    const fs::path chromium = FindChromium();
    ASSERT_FALSE(chromium.empty()) << "Chromium was not found: install chromium (scripts/deps.txt)";
    const bool everyPage = std::getenv("VEL_CHROMIUM_ALL") != nullptr;

    std::vector<fs::path> sources = CorpusFolder("pandoc/rtf", ".rtf");
    for (const fs::path& rtf : CorpusFolder("libreoffice/rtf", ".rtf"))
        sources.push_back(rtf);
    const std::vector<fs::path> docx = CorpusFolder("pandoc/docx", ".docx");
    size_t wellFormed = 0, docxOpened = 0, shown = 0, shot = 0;
    TAgreementTally roundTrip;
    for (const fs::path& source : sources) {
        const std::string name = fs::relative(source, CorpusDir()).generic_string();
        const fs::path page = temp
            / (source.stem().string() + "-" + source.parent_path().parent_path().filename().string()
                + ".html");
        ASSERT_EQ(RunConvertCommand(PrivateCopy(source).c_str(), page.c_str()), 0) << name;
        MessageBoxes().SetPresenter(&messages);
        // Our own import reads the page back to the text we read from the document.
        auto original = LoadFile(PrivateCopy(source));
        auto readBack = LoadFile(page);
        EXPECT_TRUE(original.ok && readBack.ok) << name;
        if (original.ok && readBack.ok)
            roundTrip.Add(name, CompareLines(OurLines(*original.doc), ReadBackLines(*readBack.doc)));
        const fs::path log = temp / "xmllint.log";
        const TProcessResult lint = RunProcess(
            { xmllint.string(), "--html", "--noout", page.string() }, std::chrono::seconds(30), log);
        const std::string complaints = FileText(log);
        EXPECT_TRUE(lint.started && lint.exitStatus == 0 && complaints.empty()) << name << "\n" << complaints;
        wellFormed += lint.exitStatus == 0 && complaints.empty();
        if (!everyPage && std::find(kBrowserPages.begin(), kBrowserPages.end(), name) == kBrowserPages.end())
            continue;
        ++shot;
        const fs::path png = temp / (page.stem().string() + ".png");
        std::string browserLog;
        const bool made = Screenshot(chromium, page, png, temp.Path(), browserLog);
        EXPECT_TRUE(made) << name << "\n" << browserLog;
        const size_t inked = made ? InkedPixels(png) : 0;
        EXPECT_GT(inked, kInkOfAWord) << "the browser shows a blank page for " << name;
        shown += inked > kInkOfAWord;
    }
    // DOCX documents join the check once the DOCX reader opens them.
    for (const fs::path& source : docx) {
        const fs::path page = temp / (source.stem().string() + "-docx.html");
        if (!LoadFile(PrivateCopy(source)).ok
            || RunConvertCommand(PrivateCopy(source).c_str(), page.c_str()) != 0)
            continue;
        ++docxOpened;
        const fs::path log = temp / "xmllint.log";
        const TProcessResult lint = RunProcess(
            { xmllint.string(), "--html", "--noout", page.string() }, std::chrono::seconds(30), log);
        EXPECT_TRUE(lint.exitStatus == 0 && FileText(log).empty()) << source << "\n" << FileText(log);
        wellFormed += lint.exitStatus == 0 && FileText(log).empty();
    }
    MessageBoxes().SetPresenter(&messages);
    std::cout << "[ interop ] html written: " << wellFormed << " of " << sources.size() + docxOpened
              << " pages well formed (xmllint --html); " << docxOpened << " of " << docx.size()
              << " DOCX documents open; the browser shows " << shown << " of " << shot << " pages\n";
    roundTrip.Print(std::cout, "html round trip");
    EXPECT_GE(sources.size(), 100u);
    EXPECT_GE(shot, kBrowserPages.size());
    EXPECT_GE(roundTrip.wholeFiles, kHtmlRoundTripFloor.wholeFiles);
    EXPECT_GE(roundTrip.agreeingLines, kHtmlRoundTripFloor.agreeingLines);
}

class HtmlImportInterop : public InteropTest { };

TEST_F(HtmlImportInterop, LibreOfficeWebPagesReadAsLibreOfficeReadsTheirDocuments)
{
    ASSERT_TRUE(run->webPageError.empty()) << run->webPageError << "\n" << run->log;
    TAgreementTally tally;
    size_t rejected = 0;
    for (const TInteropFile& file : run->webPages) {
        if (!file.libreOfficeRead) {
            std::cout << "[ interop ]   LibreOffice made no web page of " << file.name << "\n";
            ++rejected;
            continue;
        }
        auto loaded = LoadFile(file.libreOfficeHtml);
        EXPECT_TRUE(loaded.ok) << file.name;
        EXPECT_EQ(loaded.doc->FormatCode, dfClipboardHtml) << file.name;
        const auto ours = loaded.ok ? OurLines(*loaded.doc) : std::vector<std::string>();
        tally.Add(file.name, CompareLines(ours, LibreOfficeLines(FileText(file.libreOfficeText))));
    }
    tally.Print(std::cout, "html read");
    std::cout << "[ interop ]   (LibreOffice's web pages made in one run of " << run->webPageSeconds
              << " s)\n";
    EXPECT_GE(run->webPages.size(), 100u);
    EXPECT_LE(rejected, kMostCorpusFilesLibreOfficeRejects);
    EXPECT_GE(tally.wholeFiles, kLibreOfficeWebPagesFloor.wholeFiles);
    EXPECT_GE(tally.agreeingLines, kLibreOfficeWebPagesFloor.agreeingLines);
}

} // namespace
} // namespace vel::test
