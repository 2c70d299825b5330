// The HTML writer on documents read through the load method (RTF fixtures) and saved as web pages:
// the head and its style rule, paragraphs and runs, tables, pictures, links and notes, and the work
// of Save As Web Page around them.
#include "formats/export/html/HtmlWriter.h"
#include "containers/pictures/PngImage.h"
#include "containers/pictures/SavePicture.h"
#include "document/borders/BorderSet.h"
#include "document/fields/Field.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/pages/Section.h"
#include "document/pictures/Shape.h"
#include "formats/export/html/CssValues.h"
#include "formats/export/html/SaveAsWebPage.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SettingsRecords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRtfHead = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}{\\f1\\fcharset2 "
                                 "Symbol;}{\\f2\\fcharset2 Webdings;}}\\f0\\fs24 ";

std::string Hex(const std::string& bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::string PngBytes(int32_t width, int32_t height)
{
    TPNGImage png;
    png.Allocate(width, height, TPixelFormat::Rgb24);
    TMemory stream;
    png.SaveToStream(stream);
    return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Size());
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class HtmlWriterTest : public ImportTest {
protected:
    // Reads the RTF through the load method and writes it with Save As Web Page to `name`.
    std::string Export(const std::string& body, const std::string& name = "page.htm", bool clipboard = false)
    {
        loaded = LoadMemory(std::string(kRtfHead) + body + "}", dfRtf, true);
        EXPECT_TRUE(loaded.ok);
        return Save(name, clipboard);
    }
    std::string Save(const std::string& name = "page.htm", bool clipboard = false)
    {
        fs::path written;
        EXPECT_EQ(SaveAsWebPage(*loaded.doc, temp / name, clipboard, &written), 0);
        page = written;
        return ReadFileBytes(written);
    }
    TLoaded loaded;
    fs::path page;
};

class WebPagesOfRealDocuments : public HtmlWriterTest, public ::testing::WithParamInterface<const char*> { };

// A conversion writes the page without paginating the document (only tabs are measured, on lines of
// Draft view laid out for them); the page is the one a document laid out in Print Layout gives, whose
// layout the writer throws away and makes again in Draft view.
TEST_P(WebPagesOfRealDocuments, AConversionWithoutPagesGivesThePageOfTheLaidOutDocument)
{
    std::string pages[2];
    for (const bool laidOut : { false, true }) {
        loaded = {}; // the first document lets go of the file before it is opened again
        loaded = LoadFile(CorpusDir() / GetParam());
        ASSERT_TRUE(loaded.ok);
        if (laidOut)
            PaginateToEnd(*loaded.doc);
        // The pictures of symbol characters are named by the clock.
        pages[laidOut] = std::regex_replace(Save(), std::regex("symbol[0-9]+"), "symbol");
    }
    EXPECT_GT(pages[0].size(), 200u);
    EXPECT_EQ(pages[0], pages[1]);
}

// Notes, automatic and contextual spacing in and around tables, lists in cells, pictures; tabs (in a
// table of contents with dot leaders).
INSTANTIATE_TEST_SUITE_P(Corpus, WebPagesOfRealDocuments,
    ::testing::Values("libreoffice/rtf/notes.rtf", "pandoc/docx/notes.docx", "poi/drawing.docx",
        "libreoffice/rtf/table_header_rowspan.rtf", "pandoc/docx/table_with_list_cell.docx",
        "libreoffice/rtf/0_level_headers.rtf", "libreoffice/rtf/pageref.rtf"));

class TabsOfRealDocuments : public HtmlWriterTest, public ::testing::WithParamInterface<const char*> { };

// The writer lays out only the paragraphs that hold a tab (and no page at all); their tabs come out as
// wide as on the lines of the whole document laid out in Draft view, so the page is the same byte
// for byte.
TEST_P(TabsOfRealDocuments, TabParagraphsLaidOutAloneGiveThePageOfTheWholeLayout)
{
    std::string pages[2];
    for (const bool whole : { false, true }) {
        loaded = {};
        loaded = LoadFile(CorpusDir() / GetParam());
        ASSERT_TRUE(loaded.ok);
        loaded.doc->ViewMode = TViewMode::Draft;
        if (whole)
            PaginateToEnd(*loaded.doc);
        pages[whole] = std::regex_replace(Save(), std::regex("symbol[0-9]+"), "symbol");
        if (!whole) {
            EXPECT_EQ(PageCount(*loaded.doc), 0) << "the writer paginated";
        }
    }
    // Tabs were measured: some run of them is wider than one space.
    EXPECT_TRUE(std::regex_search(pages[0], std::regex("(&nbsp;){3}|\\.{4}|_{4}|-{4}")));
    EXPECT_EQ(pages[0], pages[1]);
}

// Tab stops of every alignment with leaders, list labels followed by tabs, a table of contents with
// dot leaders.
INSTANTIATE_TEST_SUITE_P(Corpus, TabsOfRealDocuments,
    ::testing::Values("libreoffice/rtf/tabs.rtf", "libreoffice/rtf/lists.rtf", "libreoffice/rtf/pageref.rtf",
        "pandoc/rtf/list_legacy.rtf", "libreoffice/rtf/lists_continuing.rtf"));

// A document laid out in Print Layout (as in its window) is laid out again in Draft view for the
// tabs: the dot leaders of its table of contents keep their width.
TEST_F(HtmlWriterTest, TabsOfALaidOutDocumentAreMeasuredOnDraftLines)
{
    loaded = LoadFile(CorpusDir() / "libreoffice/rtf/pageref.rtf");
    ASSERT_TRUE(loaded.ok);
    PaginateToEnd(*loaded.doc);
    EXPECT_NE(Save().find(
                  "Title</i></b></span><span style=\"font-family:Calibri;font-size:12pt;color:black;\"><b><i>"
                  "..........."),
        std::string::npos);
}

TEST_F(HtmlWriterTest, ThePageHeadAndItsStyleRule)
{
    const std::string html = Export("Plain text.\\par Plain again.\\par");
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" "
                         "content=\"text/html; charset=utf-8\">\r\n<meta name=Generator content=\"Velmoria "
                         "Word Processor 5.0.0.10\">\r\n",
                  0),
        0u);
    // Default formatting states the spacing, the font and its size, nothing else.
    EXPECT_NE(
        html.find(
            "<style>p{margin-top:0;margin-bottom:0;font-family:Times New Roman;font-size:12pt}</style>"),
        std::string::npos)
        << html;
    EXPECT_NE(html.find("<p>Plain text.</p>\r\n<p>Plain again.</p>"), std::string::npos) << html;
    // The title comes from the first line of text; no notes, no separator.
    EXPECT_NE(html.find("<title>Plain text</title>"), std::string::npos);
    EXPECT_EQ(html.find("<hr"), std::string::npos);
    EXPECT_EQ(html.substr(html.size() - 16), "</body>\r\n</html>");
}

TEST_F(HtmlWriterTest, TitleAndAuthorAreEscaped)
{
    loaded = LoadMemory(std::string(kRtfHead) + "x\\par}", dfRtf, true);
    loaded.doc->WebPageInfo.Title = u"Tom & Jerry";
    loaded.doc->WebPageInfo.Author = u"A \"quoted\" name";
    const std::string html = Save();
    EXPECT_NE(html.find("<title>Tom &amp; Jerry</title>"), std::string::npos);
    EXPECT_NE(html.find("<meta name=\"Author\" content=\"A &quot;quoted&quot; name\">"), std::string::npos);
}

TEST_F(HtmlWriterTest, ClipboardModeWritesAFragment)
{
    GetConfigMan().saveAsWeb.bkClr = 0x00FF00;
    const std::string html = Export("Copied.\\par", "ignored.htm", true);
    EXPECT_EQ(page.filename(), "clip.htm");
    EXPECT_EQ(html.find("<!DOCTYPE"), std::string::npos);
    EXPECT_NE(
        html.find(
            "<body>\r\n<!--StartFragment-->\r\n\r\n<p>Copied.</p>\r\n\r\n<!--EndFragment-->\r\n</body>"),
        std::string::npos)
        << html;
    // No background on the clipboard, and the setting stays as it was.
    EXPECT_EQ(GetConfigMan().saveAsWeb.bkClr, 0x00FF00);
    const std::string saved = Save("page.htm");
    EXPECT_NE(saved.find("<body bgcolor=lime>"), std::string::npos);
}

struct TRunCase {
    const char* name;
    const char* rtf;
    const char* expected;
};

class HtmlRuns : public HtmlWriterTest, public ::testing::WithParamInterface<TRunCase> { };

TEST_P(HtmlRuns, WritesTheMarkup)
{
    const std::string html
        = Export(std::string("Base text for the base format, long enough to win.\\par ") + GetParam().rtf);
    EXPECT_NE(html.find(GetParam().expected), std::string::npos) << html;
}

INSTANTIATE_TEST_SUITE_P(Cases, HtmlRuns,
    ::testing::Values(TRunCase { "EmptyParagraph", "\\par", "<p>&nbsp;</p>" },
        TRunCase { "LineBreakBeforeTheEnd", "a\\line\\par", "<p>a<br>&nbsp;</p>" },
        TRunCase { "LeadingSpaces", "   indented\\par", "<p>&nbsp;&nbsp;&nbsp;indented</p>" },
        TRunCase { "ThreeSpaces", "a   b\\par", "<p>a\xC2\xA0\xC2\xA0 b</p>" },
        TRunCase { "BoldAsElement", "{\\b bold}\\par", "<p><b>bold</b></p>" },
        TRunCase { "SuperscriptOfTenPoints", "{\\fs20\\super x}\\par",
            "<span style=\"font-size:10pt;\"><sup><span style=\"font-size:8pt;\">x</span></sup></span>" },
        TRunCase { "Escapes", "a<b>&c\\par", "<p>a&lt;b&gt;&amp;c</p>" },
        TRunCase { "ColourAndStrike", "{\\colortbl;\\red255\\green0\\blue0;}{\\cf1\\strike red}\\par",
            "<span style=\"color:red;\"><s>red</s></span>" },
        TRunCase { "Tab", "a\\tab b\\par", "a&nbsp;" }),
    [](const ::testing::TestParamInfo<TRunCase>& info) { return std::string(info.param.name); });

TEST_F(HtmlWriterTest, NormalTextInABoldBaseSaysSo)
{
    const std::string html
        = Export("{\\b Bold text is what most of this document is made of.}\\par plain\\par");
    EXPECT_NE(html.find("font-weight:bold"), std::string::npos);
    EXPECT_NE(html.find("<span style=\"font-weight:normal;\">plain</span>"), std::string::npos) << html;
}

// Lists are written as lists: numbered ones as <ol>, bulleted ones as <ul>, a paragraph an item, a
// deeper level a list inside the item before it, another list a list of its own. The items keep the
// labels the document shows, so the lists add no markers of their own.
TEST_F(HtmlWriterTest, ListsOfARealDocumentAreListsOfItems)
{
    loaded = LoadFile(CorpusDir() / "libreoffice/rtf/lists.rtf");
    ASSERT_TRUE(loaded.ok);
    const std::string html = Save();
    std::string tags;
    const std::regex tag("<(/?)(ol|ul|li)[ >]");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), tag); it != std::sregex_iterator(); ++it)
        tags += (*it)[1].str() + (*it)[2].str() + " ";
    EXPECT_EQ(tags,
        "ol li /li li ol li /li li /li /ol /li /ol "
        "ul li /li li ul li ul li /li /ul /li /ul /li /ul "
        "ul li /li /ul ul li /li /ul ")
        << html;
    EXPECT_NE(html.find("<li>1.&nbsp;&nbsp;&nbsp;one</li>"), std::string::npos) << html;
    EXPECT_EQ(Count(html, "<ol style=\"list-style-type:none;margin:0;padding:0\">"), 2u);
    EXPECT_EQ(Count(html, "<p>") + Count(html, "<p "), Count(html, "</p>"));
}

TEST_F(HtmlWriterTest, ABorderGroupIsOneBoxWithSeparators)
{
    const std::string border
        = "\\brdrt\\brdrs\\brdrw10\\brdrl\\brdrs\\brdrw10\\brdrb\\brdrs\\brdrw10\\brdrr\\brdrs\\brdrw10"
          "\\brdrbtw\\brdrs\\brdrw10 ";
    const std::string html = Export("before\\par\\pard" + border + "one\\par" + border + "two\\par" + border
        + "three\\par\\pard after\\par");
    EXPECT_EQ(Count(html, "<div style=\"border:0.5pt solid black;padding:"), 1u) << html;
    EXPECT_EQ(Count(html, "<div style=\"border-top:0.5pt solid black;padding-bottom:"), 2u);
    EXPECT_NE(html.find("<p>three</p>\r\n</div>\r\n<p>after</p>"), std::string::npos) << html;
}

TEST_F(HtmlWriterTest, TablesOnTheGridOfTheirEdges)
{
    const std::string row3 = "\\trowd\\cellx1000\\cellx2000\\cellx3000\\intbl a\\cell b\\cell c\\cell\\row ";
    const std::string regular = Export(row3 + row3 + row3 + "\\pard end\\par");
    EXPECT_EQ(Count(regular, "width:50pt;"), 3u) << regular;
    EXPECT_EQ(regular.find("height:0;border:none"), std::string::npos);

    const std::string uneven = Export("\\trowd\\cellx1000\\cellx3000\\intbl a\\cell b\\cell\\row "
                                      "\\trowd\\cellx2000\\cellx3000 c\\cell d\\cell\\row \\pard end\\par");
    EXPECT_NE(uneven.find("<tr style=\"height:0;border:none\">"), std::string::npos) << uneven;
    EXPECT_EQ(Count(uneven, "colspan=\"2\""), 2u);

    const std::string merged
        = Export("\\trowd\\clvmgf\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row "
                 "\\trowd\\clvmrg\\cellx1000\\cellx2000 \\cell c\\cell\\row "
                 "\\trowd\\clvmrg\\cellx1000\\cellx2000 \\cell d\\cell\\row \\pard end\\par");
    EXPECT_NE(merged.find("rowspan=\"3\""), std::string::npos) << merged;
    EXPECT_EQ(Count(merged, "<td "), 4u);

    const std::string indented = Export("\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row "
                                        "\\trowd\\trleft1000\\cellx2000 c\\cell\\row \\pard end\\par");
    EXPECT_NE(indented.find("<td colspan=\"1\" style=\"width:50pt;border:none\"></td>"), std::string::npos)
        << indented;

    const std::string percent
        = Export("\\trowd\\trftsWidth2\\trwWidth5000\\cellx1000\\cellx3000\\intbl a\\cell b\\cell\\row "
                 "\\pard end\\par");
    EXPECT_NE(percent.find("width:100%"), std::string::npos) << percent;
    EXPECT_NE(percent.find("width:33.33%;"), std::string::npos) << percent;
}

TEST_F(HtmlWriterTest, PicturesGetFilesBesideThePage)
{
    const std::string png = Hex(PngBytes(4, 2));
    TRaster raster;
    raster.Allocate(3, 3, TPixelFormat::Rgb24);
    const std::vector<uint8_t> emf = EncodeBitmapAsEmf(raster);
    const std::string pictures = "{\\pict\\pngblip\\picw4\\pich2 " + png + "}{\\pict\\pngblip " + png
        + "}{\\pict\\emfblip " + Hex(std::string(emf.begin(), emf.end())) + "}\\par";
    loaded = LoadMemory(std::string(kRtfHead) + pictures + "}", dfRtf, true);
    ASSERT_TRUE(loaded.ok);
    fs::create_directories(temp / "page_files");
    WriteBytes(temp / "page_files" / "Img000001.png", "old");
    TSaveAsWebOptions options;
    options.sepFldr = false;
    fs::create_directories(temp / "site");
    WriteBytes(temp / "site" / "Img000001.png", "someone else's");
    fs::path written;
    ASSERT_EQ(SaveAsWebPage(*loaded.doc, temp / "site" / "page.htm", false, options, &written), 0);
    const std::string html = ReadFileBytes(written);
    EXPECT_NE(html.find("src=\"Img000002.png\" width=\"4\" height=\"2\""), std::string::npos) << html;
    EXPECT_NE(html.find("src=\"Img000003.png\""), std::string::npos);
    EXPECT_NE(html.find("src=\"Img000004.png\""), std::string::npos);
    EXPECT_EQ(ReadFileBytes(temp / "site" / "Img000001.png"), "someone else's");
    const std::string emfFile = ReadFileBytes(temp / "site" / "Img000004.png");
    EXPECT_TRUE(HasPngSignature({ reinterpret_cast<const uint8_t*>(emfFile.data()), emfFile.size() }));

    // With a folder of their own, an earlier save's folder goes first.
    const std::string separate = Save("page.htm");
    EXPECT_NE(separate.find("src=\"page_files/Img000001.png\""), std::string::npos) << separate;
    EXPECT_NE(ReadFileBytes(temp / "page_files" / "Img000001.png"), "old");
}

// The pictures of an earlier page are replaced only once the new page is written: a save that fails
// leaves them as they were, a save that succeeds leaves exactly the new ones, and neither leaves a
// folder of its own work behind.
TEST_F(HtmlWriterTest, AFailedSaveKeepsTheEarlierPagesPictures)
{
    loaded = LoadMemory(
        std::string(kRtfHead) + "{\\pict\\pngblip " + Hex(PngBytes(4, 2)) + "}\\par}", dfRtf, true);
    ASSERT_TRUE(loaded.ok);
    fs::create_directories(temp / "page_files");
    WriteBytes(temp / "page_files" / "Img000001.png", "earlier picture");
    WriteBytes(temp / "page_files" / "Img000007.png", "earlier picture");
    fs::create_directories(temp / "page.htm"); // the page's name names a folder: the save fails
    EXPECT_NE(SaveAsWebPage(*loaded.doc, temp / "page.htm", false), 0);
    EXPECT_EQ(ReadFileBytes(temp / "page_files" / "Img000001.png"), "earlier picture");
    EXPECT_EQ(ReadFileBytes(temp / "page_files" / "Img000007.png"), "earlier picture");

    fs::remove(temp / "page.htm");
    fs::path written;
    ASSERT_EQ(SaveAsWebPage(*loaded.doc, temp / "page.htm", false, &written), 0);
    EXPECT_NE(ReadFileBytes(written).find("src=\"page_files/Img000001.png\""), std::string::npos);
    std::vector<std::string> pictures;
    for (const auto& entry : fs::directory_iterator(temp / "page_files"))
        pictures.push_back(entry.path().filename().string());
    EXPECT_EQ(pictures, std::vector<std::string> { "Img000001.png" });
    const std::string png = ReadFileBytes(temp / "page_files" / "Img000001.png");
    EXPECT_TRUE(HasPngSignature({ reinterpret_cast<const uint8_t*>(png.data()), png.size() }));
    for (const auto& entry : fs::directory_iterator(temp.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".page_files"), std::string::npos) << entry.path();
}

// A picture of the page that cannot be written (a full disk, a failing flush or rename) fails the
// save with the write error, naming the picture: the earlier page and its pictures stay as they were,
// and nothing of the failed save is left beside them.
struct TPictureFault {
    const char* name;
    TFileStep step;
    int error;
    bool background; // the page has a background picture, written before the others
    const char* file; // the picture the message names
};

class WebPagePictureFaults : public HtmlWriterTest, public ::testing::WithParamInterface<TPictureFault> { };

TEST_P(WebPagePictureFaults, FailTheSaveAndKeepTheEarlierPage)
{
    const TPictureFault& c = GetParam();
    loaded = LoadMemory(std::string(kRtfHead) + "{\\pict\\pngblip " + Hex(PngBytes(4, 2))
            + "}{\\pict\\pngblip " + Hex(PngBytes(2, 4)) + "}\\par}",
        dfRtf, true);
    ASSERT_TRUE(loaded.ok);
    WriteBytes(temp / "page.htm", "earlier page");
    fs::create_directories(temp / "page_files");
    WriteBytes(temp / "page_files" / "Img000001.png", "earlier picture");
    TSaveAsWebOptions options;
    if (c.background) {
        WriteBytes(temp / "paper.png", PngBytes(2, 2));
        options.bkImg = temp / "paper.png";
    }
    const std::vector<std::string> before = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(temp.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }();
    messages.defaultAnswer = { mrCancel, false };
    InjectFileFault(c.step, c.error);
    const int result = SaveAsWebPage(*loaded.doc, temp / "page.htm", false, options);
    ClearFileFault();

    EXPECT_NE(result, 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    const std::string& text = messages.shown[0].text;
    EXPECT_EQ(text.rfind("Error writing file \"" + (temp / "page_files" / c.file).string() + "\".", 0), 0u)
        << text;
    EXPECT_EQ(messages.shown[0].buttons, mbCancelRetry);
    EXPECT_EQ(ReadFileBytes(temp / "page.htm"), "earlier page");
    std::vector<std::string> pictures;
    for (const auto& entry : fs::directory_iterator(temp / "page_files"))
        pictures.push_back(entry.path().filename().string());
    EXPECT_EQ(pictures, std::vector<std::string> { "Img000001.png" });
    EXPECT_EQ(ReadFileBytes(temp / "page_files" / "Img000001.png"), "earlier picture");
    std::vector<std::string> after;
    for (const auto& entry : fs::directory_iterator(temp.Path()))
        after.push_back(entry.path().filename().string());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);

    // Retried once the disk has room, the same save writes the page and every picture it links.
    messages.shown.clear();
    ASSERT_EQ(SaveAsWebPage(*loaded.doc, temp / "page.htm", false, options), 0);
    const std::string html = ReadFileBytes(temp / "page.htm");
    const std::regex source("src=\"page_files/([^\"]+)\"");
    size_t linked = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), source); it != std::sregex_iterator();
         ++it, ++linked)
        EXPECT_TRUE(fs::is_regular_file(temp / "page_files" / (*it)[1].str())) << (*it)[1].str();
    EXPECT_EQ(linked, 2u) << html;
    EXPECT_TRUE(messages.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, WebPagePictureFaults,
    ::testing::Values(
        TPictureFault { "PictureOnAFullDisk", TFileStep::Write, ENOSPC, false, "Img000001.png" },
        TPictureFault { "PictureFlushFails", TFileStep::Flush, EIO, false, "Img000001.png" },
        TPictureFault { "PictureRenameFails", TFileStep::Rename, EIO, false, "Img000001.png" },
        TPictureFault { "BackgroundOnAFullDisk", TFileStep::Write, ENOSPC, true, "Img000001.png" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HtmlWriterTest, APageNamedRelativeToTheWorkingFolderKeepsItsPictures)
{
    // doctool hands over the page's name as the user typed it, often without a folder.
    const fs::path before = fs::current_path();
    fs::current_path(temp.Path());
    loaded = LoadMemory(
        std::string(kRtfHead) + "{\\pict\\pngblip " + Hex(PngBytes(4, 2)) + "}\\par}", dfRtf, true);
    ASSERT_TRUE(loaded.ok);
    fs::path written;
    const int result = SaveAsWebPage(*loaded.doc, "relative.htm", false, &written);
    fs::current_path(before);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(written, temp / "relative.htm");
    const std::string html = ReadFileBytes(temp / "relative.htm");
    EXPECT_NE(html.find("src=\"relative_files/Img000001.png\""), std::string::npos) << html;
    EXPECT_TRUE(fs::exists(temp / "relative_files" / "Img000001.png"));
}

// Characters of a symbol font whose encoding has no Unicode counterparts here are drawn.
TEST_F(HtmlWriterTest, SymbolCharactersBecomeOnePicturePerCharacterAndFormat)
{
    const std::string html = Export("{\\f2 A}x{\\f2 A}y{\\f2\\fs40 A}\\par");
    EXPECT_EQ(Count(html, "<img alt=\"\" src=\"page_files/symbol"), 3u) << html;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(temp / "page_files")) {
        if (entry.path().filename().string().rfind("symbol", 0) != 0)
            continue;
        ++files;
        // Each picture shows the bullet, not a blank.
        const std::string bytes = ReadFileBytes(entry.path());
        TPNGImage png;
        png.LoadFromBytes(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        int32_t dark = 0;
        for (int32_t y = 0; y < png.Height(); ++y)
            for (int32_t x = 0; x < png.Width(); ++x) {
                const uint32_t c = png.ColorAt(x, y);
                dark += (c & 0xFF) < 128 && ((c >> 8) & 0xFF) < 128 && ((c >> 16) & 0xFF) < 128;
            }
        EXPECT_GT(dark, 4) << entry.path().filename();
    }
    EXPECT_EQ(files, 2u);
}

// The codes of the Symbol encoding, typed or those of list bullets, are written as the Unicode
// characters of the same shape: a browser shows the codes themselves as other glyphs or boxes.
TEST_F(HtmlWriterTest, SymbolEncodedCharactersAreWrittenAsTheirUnicodeCharacters)
{
    const std::string html = Export(
        "{\\f1 \\'b7} one {\\f1 \\u-3922 ?}{\\f1 a}\\par{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\"}"
        "{\\fldrslt \\f1 \\'b7}}\\par");
    const std::string text = std::regex_replace(html, std::regex("<[^>]*>"), "");
    EXPECT_NE(text.find("\u2022 one \u2192\u03b1"), std::string::npos) << html;
    EXPECT_EQ(Count(text, "\u2022"), 2u) << html;
    EXPECT_EQ(html.find("<img"), std::string::npos) << html;
    EXPECT_EQ(html.find("\uf0b7"), std::string::npos) << html;
}

// A real document's bullets (the Symbol bullet of its numbering definitions) are bullets on the page.
TEST_F(HtmlWriterTest, BulletsOfARealDocumentAreUnicodeBullets)
{
    loaded = LoadFile(CorpusDir() / "pandoc/docx/lists.docx");
    ASSERT_TRUE(loaded.ok);
    const std::string html = Save();
    std::string bullets;
    const std::regex item("<li>(<span[^>]*>)?([^<&]*)");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), item); it != std::sregex_iterator(); ++it)
        if ((*it)[1].matched)
            bullets += (*it)[2].str() + " ";
    EXPECT_EQ(bullets, "\u2022 \u2022 \u2022 ") << html;
    EXPECT_EQ(html.find("src=\"page_files/symbol"), std::string::npos) << html;
}

TEST_F(HtmlWriterTest, AFloatingPictureKeepsItsDistanceFromTheText)
{
    loaded = LoadMemory(
        std::string(kRtfHead) + "{\\pict\\pngblip " + Hex(PngBytes(4, 4)) + "} text\\par}", dfRtf, true);
    ASSERT_TRUE(loaded.ok);
    TShape& shape = *loaded.doc->Shapes.front();
    // The picture floats at the right, 0.125 inch (114300 EMU) from the text on its left.
    shape.Props.WrapKind = wkSquare;
    shape.Props.SetProp(spPosH, 3);
    shape.Props.SetProp(spWrapDistLeft, 114300);
    const std::string html = Save();
    EXPECT_NE(html.find("style=\"float:right;margin:0 0 0 9pt\""), std::string::npos) << html;
}

TEST_F(HtmlWriterTest, LinksBookmarksAndNotes)
{
    loaded = LoadMemory(std::string(kRtfHead)
            + "{\\field{\\*\\fldinst HYPERLINK \"www.example.org\"}{\\fldrslt site}} "
              "{\\field{\\*\\fldinst HYPERLINK \"sub\\\\\\\\doc.rtf\" \\\\l \"here\"}{\\fldrslt file}} "
              "{\\field{\\*\\fldinst HYPERLINK \"http://x.org/?a=1&b=2\"}{\\fldrslt {\\*\\bkmkstart "
              "in}amp{\\*\\bkmkend in}}} "
              "{\\field{\\*\\fldinst PAGEREF in}{\\fldrslt 1}} "
              "note{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} The note.}\\par}",
        dfRtf, true);
    ASSERT_TRUE(loaded.ok);
    // A file link relative to the document's folder is written relative to the page's.
    loaded.doc->FileName = temp / "docs" / "links.rtf";
    const std::string html = Save();
    // The text of these links is black, not the hyperlink colour: the link says so.
    EXPECT_NE(html.find("<a href=\"http://www.example.org\" style=\"color:black;\">"), std::string::npos)
        << html;
    EXPECT_NE(html.find("<a href=\"docs/sub/doc.rtf#here\""), std::string::npos) << html;
    EXPECT_NE(
        html.find("<a href=\"http://x.org/?a=1&amp;b=2\" style=\"color:black;\"><span id=\"in\"></span>"),
        std::string::npos)
        << html;
    // A page reference without \h links nowhere.
    EXPECT_EQ(Count(html, "<a href="), 5u) << html;
    // The reference links to its note, the note's number back to its reference.
    const size_t reference = html.find("<a id=\"_");
    ASSERT_NE(reference, std::string::npos);
    const std::string ownId = html.substr(reference + 8, html.find('"', reference + 8) - reference - 8);
    const size_t link = html.find("<a href=\"#_", reference);
    ASSERT_NE(link, std::string::npos);
    const std::string noteId = html.substr(link + 11, html.find('"', link + 11) - link - 11);
    EXPECT_NE(html.find("<p>&nbsp;</p>\r\n<hr align=\"left\" size=\"1\" width=\"33%\">"), std::string::npos);
    EXPECT_NE(
        html.find("<p><a id=\"_" + noteId + "\"></a><a href=\"#_" + ownId + "\"><sup>"), std::string::npos)
        << html;
}

TEST_F(HtmlWriterTest, WebPageNumbersNotesStraightThroughAndRestoresTheRules)
{
    loaded = LoadMemory(std::string(kRtfHead)
            + "\\sftnrstpg a{\\chftn}{\\footnote{\\chftn} one}\\page b{\\chftn}{\\footnote{\\chftn} "
              "two}\\par}",
        dfRtf, true);
    ASSERT_TRUE(loaded.ok);
    const int32_t restart = loaded.doc->Sections.front()->FootnoteOptions.Restart;
    EXPECT_EQ(restart & 0xFF, 2);
    const std::string html = Save();
    EXPECT_NE(html.find(">2</a>"), std::string::npos) << html;
    EXPECT_EQ(loaded.doc->Sections.front()->FootnoteOptions.Restart, restart);
}

// A right tab after note references: its width depends on the numbers they show. A document laid
// out in Print Layout (as in its window) shows them restarted on every page; the writer gives them
// the numbers of Draft view, which runs them on through the text (a 10 where the page showed a 1),
// without laying out a page.
TEST_F(HtmlWriterTest, TabsAfterNoteReferencesAreMeasuredWithTheirDraftNumbers)
{
    std::string rtf = std::string(kRtfHead) + "\\sftnrstpg\\pard\\tqr\\tx6000 ";
    for (int i = 0; i < 9; ++i)
        rtf += "a{\\chftn}{\\footnote{\\chftn} note}";
    rtf += "\\tab c\\par\\page\\pard\\tqr\\tx6000 d{\\chftn}{\\footnote{\\chftn} ten}\\tab e\\par}";
    std::string pages[2];
    for (const bool whole : { false, true }) {
        loaded = {};
        loaded = LoadMemory(rtf, dfRtf, true);
        ASSERT_TRUE(loaded.ok);
        if (whole)
            loaded.doc->ViewMode = TViewMode::Draft;
        PaginateToEnd(*loaded.doc);
        pages[whole] = Save();
        if (!whole) {
            EXPECT_EQ(PageCount(*loaded.doc), 0) << "the writer left pages";
        }
    }
    EXPECT_NE(pages[1].find(">10</a>&nbsp;&nbsp;&nbsp;&nbsp;"), std::string::npos) << pages[1];
    EXPECT_EQ(pages[0], pages[1]);
}

TEST_F(HtmlWriterTest, RulesAndTheBackgroundPicture)
{
    WriteBytes(temp / "rules.html", "<p>a</p><hr width=50%><hr align=right style=\"width:2in;height:3pt\">");
    loaded = LoadFile(temp / "rules.html");
    ASSERT_TRUE(loaded.ok);
    WriteBytes(temp / "paper.PNG", PngBytes(2, 2));
    TSaveAsWebOptions options;
    options.bkImg = temp / "paper.PNG";
    fs::path written;
    ASSERT_EQ(SaveAsWebPage(*loaded.doc, temp / "out.htm", false, options, &written), 0);
    const std::string html = ReadFileBytes(written);
    // A centred rule of half the width has no side margin; a right-aligned one keeps none on its right.
    EXPECT_NE(html.find("<hr style=\"width:50%;height:1.5pt;background:gray;border:0;margin-top:"),
        std::string::npos)
        << html;
    EXPECT_NE(html.find("<hr style=\"width:144pt;height:3pt;background:gray;border:0;margin-right:0;"),
        std::string::npos)
        << html;
    EXPECT_NE(html.find("<body background=\"out_files/Img000001.png\">"), std::string::npos) << html;
    EXPECT_TRUE(fs::exists(temp / "out_files" / "Img000001.png"));
}

TEST_F(HtmlWriterTest, TheSaveMethodWritesAnOpenedWebPageBackAsHtml)
{
    WriteBytes(temp / "opened.html", "<p>Opened <b>page</b></p>");
    auto opened = LoadFile(temp / "opened.html");
    ASSERT_TRUE(opened.ok);
    TDocSavingOptions options;
    options.Format = opened.doc->FormatCode;
    options.Range = MainTextRange(*opened.doc);
    options.FileName = temp / "opened.html";
    ASSERT_EQ(SaveDocument(*opened.doc, options), 0);
    const std::string html = ReadFileBytes(temp / "opened.html");
    EXPECT_NE(html.find("<b>page</b>"), std::string::npos) << html;
    EXPECT_EQ(opened.doc->FormatCode, dfClipboardHtml);
}

struct TColorCase {
    const char* text;
    bool parsed;
    int32_t colour;
};

TEST(CssValues, ColoursReadAndWritten)
{
    const TColorCase cases[] = {
        { "#FF8000", true, 0x0080FF },
        { "#ff8000", true, 0x0080FF },
        { "#f80", false, 0 },
        { "rgb(100%, 50%, 0%)", true, 0x0080FF },
        { "rgb(300,0,0)", false, 0 },
        { "rgb(1,2)", false, 0 },
        { "rgb(150%,0,0)", true, 150 },
        { "Red", false, 0 },
        { "darkgoldenrod", false, 0 },
        { "grey", false, 0 },
        { "red", true, 0x0000FF },
        { "yellowgreen", true, 0x32CD9A },
    };
    for (const TColorCase& c : cases) {
        int32_t colour = 0;
        EXPECT_EQ(ParseCssColor(c.text, colour), c.parsed) << c.text;
        EXPECT_EQ(colour, c.colour) << c.text;
    }
    EXPECT_EQ(ColorToCss(0x0000FF), "red");
    EXPECT_EQ(ColorToCss(0x000001), "#010000");
    EXPECT_EQ(ColorToCssHex(0x0080FF), "#ff8000");
    int32_t style = 0;
    EXPECT_TRUE(ParseTextDecorationStyle("wavy", style));
    EXPECT_EQ(style, 11);
    EXPECT_FALSE(ParseTextDecorationStyle("Wavy", style));
    EXPECT_EQ(TwipsToCssPt(0), "0");
    EXPECT_EQ(TwipsToCssPt(-108), "-5.4pt");
    EXPECT_EQ(TwipsToCssPt(1234567), "61728pt");
}

} // namespace
} // namespace vel::test
