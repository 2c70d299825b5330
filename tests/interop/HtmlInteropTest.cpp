// Web pages against outside programs. Our HTML export of every corpus document must be well formed
// for libxml2's HTML parser (xmllint) and show something in a real browser (headless Chromium), and
// our own import must read the page back to the text we read from the document. A browser start costs
// seconds, so the pages are shown side by side, each in a frame of its own, a few dozen to one
// screenshot, and each frame's part of the screenshot is checked on its own.
// Our HTML import must find in LibreOffice's web pages of the corpus the text LibreOffice finds in the
// same documents (comparison rules in TextAgreement.cpp, floors in InteropFloors.h).
#include "ConvertCommand.h"
#include "containers/pictures/PngImage.h"
#include "formats/import/ImportTestSupport.h"
#include "interop/EpubStructure.h"
#include "interop/InteropFixture.h"
#include "interop/InteropFloors.h"
#include "interop/LibreOffice.h"
#include "interop/TextAgreement.h"
#include "platform/Files.h"
#include "support/CorpusCopy.h"

#include <cstdlib>
#include <iostream>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

// The frames of one screenshot: each page is laid out in a frame of this size, columns by rows.
constexpr int32_t kFrameWidth = 400, kFrameHeight = 300, kFrameColumns = 5, kFrameRows = 8;
constexpr size_t kPagesPerShot = size_t(kFrameColumns * kFrameRows);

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

// Pixels of a part of the screenshot darker than a light grey: text, rules and pictures of the page.
size_t InkedPixels(const TPNGImage& image, int32_t left, int32_t top, int32_t width, int32_t height)
{
    if (image.IsIndexed())
        return 0;
    size_t inked = 0;
    for (int32_t y = top; y < std::min(top + height, image.Height()); ++y) {
        for (int32_t x = left; x < std::min(left + width, image.Width()); ++x) {
            const uint32_t pixel = image.Row32(y)[x];
            const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
            inked += (r * 3 + g * 6 + b) / 10 < 200;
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
        "--window-size=" + std::to_string(kFrameWidth * kFrameColumns) + ","
            + std::to_string(kFrameHeight * kFrameRows),
        "--screenshot=" + png.string(), FileUrl(page) };
    const TProcessResult result
        = RunProcess(argv, kOutsideProgramStallLimit, folder / (png.stem().string() + ".log"));
    log = FileText(folder / (png.stem().string() + ".log"));
    fs::remove_all(profile, ec);
    return result.started && !result.stalled && result.exitStatus == 0 && fs::exists(png);
}

struct TShownPage {
    std::string name;
    fs::path page;
    bool hasText = true; // the document's main text shows a word or more; an empty one makes a blank page
};

// A document whose main text holds fewer visible characters than a short word makes a page that may
// well be blank (an empty body with only headers, or a lone full stop).
bool ShowsAWord(const TDoc& doc)
{
    size_t visible = 0;
    for (const std::string& line : OurLines(doc))
        for (char c : line)
            visible += c != ' ';
    return visible >= 3;
}

// Shows the pages in frames of one screenshot and returns how many of them show something; every blank
// page is reported.
size_t ShowPages(
    const fs::path& chromium, const std::vector<TShownPage>& pages, const fs::path& folder, size_t shot)
{
    std::string mosaic = "<!DOCTYPE html><html><head><style>body{margin:0}iframe{position:absolute;width:"
        + std::to_string(kFrameWidth) + "px;height:" + std::to_string(kFrameHeight)
        + "px;border:0}</style></head><body>";
    for (size_t i = 0; i < pages.size(); ++i)
        mosaic += "<iframe src=\"" + FileUrl(pages[i].page)
            + "\" style=\"left:" + std::to_string(kFrameWidth * int32_t(i % kFrameColumns))
            + "px;top:" + std::to_string(kFrameHeight * int32_t(i / kFrameColumns)) + "px\"></iframe>";
    mosaic += "</body></html>";
    const fs::path html = folder / ("pages" + std::to_string(shot) + ".html");
    const fs::path png = folder / ("pages" + std::to_string(shot) + ".png");
    WriteBytes(html, mosaic);
    std::string log;
    const bool made = Screenshot(chromium, html, png, folder, log);
    EXPECT_TRUE(made) << log;
    TPNGImage image;
    if (made) {
        const std::string bytes = FileText(png);
        try {
            image.LoadFromBytes({ reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() });
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the browser's screenshot cannot be read: " << error.what();
        }
    }
    size_t shown = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        const size_t inked = made ? InkedPixels(image, kFrameWidth * int32_t(i % kFrameColumns),
                                 kFrameHeight * int32_t(i / kFrameColumns), kFrameWidth, kFrameHeight)
                                  : 0;
        if (pages[i].hasText) {
            EXPECT_GT(inked, kInkOfAWord) << "the browser shows a blank page for " << pages[i].name;
        }
        shown += inked > kInkOfAWord || !pages[i].hasText;
    }
    return shown;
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

    std::vector<fs::path> sources = CorpusFolder("pandoc/rtf", ".rtf");
    for (const fs::path& rtf : CorpusFolder("libreoffice/rtf", ".rtf"))
        sources.push_back(rtf);
    std::vector<fs::path> docx;
    for (const std::string folder : { "pandoc/docx", "poi" })
        for (const fs::path& package : CorpusFolder(folder, { ".docx", ".docm", ".dotx" }))
            docx.push_back(package);
    size_t wellFormed = 0, docxOpened = 0;
    std::vector<TShownPage> pages;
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
        pages.push_back({ name, page, !original.ok || ShowsAWord(*original.doc) });
    }
    // Every DOCX package our reader opens; the damaged ones it refuses with a message have no page.
    for (const fs::path& source : docx) {
        const fs::path page
            = temp / (source.stem().string() + "-" + source.parent_path().filename().string() + "-docx.html");
        const auto opened = LoadFile(PrivateCopy(source));
        if (!opened.ok || RunConvertCommand(PrivateCopy(source).c_str(), page.c_str()) != 0)
            continue;
        ++docxOpened;
        pages.push_back(
            { fs::relative(source, CorpusDir()).generic_string(), page, ShowsAWord(*opened.doc) });
    }
    // xmllint reads many pages to a run; a page it complains about is named with its complaints.
    std::vector<fs::path> written;
    for (const TShownPage& page : pages)
        written.push_back(page.page);
    const std::vector<std::string> complaints
        = XmllintComplaints(xmllint, { "--html", "--noout" }, written, temp / "xmllint.log");
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(complaints[i].empty()) << pages[i].name << "\n" << complaints[i];
        wellFormed += complaints[i].empty();
    }
    size_t shown = 0;
    for (size_t first = 0; first < pages.size(); first += kPagesPerShot) {
        const std::vector<TShownPage> batch(
            pages.begin() + long(first), pages.begin() + long(std::min(pages.size(), first + kPagesPerShot)));
        shown += ShowPages(chromium, batch, temp.Path(), first / kPagesPerShot);
    }
    MessageBoxes().SetPresenter(&messages);
    std::cout << "[ interop ] html written: " << wellFormed << " of " << sources.size() + docxOpened
              << " pages well formed (xmllint --html); " << docxOpened << " of " << docx.size()
              << " DOCX documents open; the browser shows " << shown << " of " << pages.size() << " pages\n";
    roundTrip.Print(std::cout, "html round trip");
    EXPECT_GE(sources.size(), 100u);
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
