// The EPUB export on documents read through the load method (RTF fixtures): the container and its
// package documents, chapter division, the chapters' XHTML, pictures stored once, links, notes and
// the metadata checks. Books are read back with the program's zip reader and XML reader.
#include "formats/export/epub/EpubExport.h"
#include "containers/pictures/PngImage.h"
#include "containers/xml/Xml.h"
#include "containers/zip/ZipReader.h"
#include "document/doc/ModeFlags.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "editing/EditState.h"
#include "editing/content/InsertContent.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/ExportTestSupport.h"
#include "formats/export/epub/EpubWriteState.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/TextConv.h"
#include "services/files/TempFiles.h"
#include "services/settings/FileLists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRtfHead = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}"
                                 "{\\stylesheet{\\s0 Normal;}{\\s1 heading 1;}{\\s2 heading 2;}}\\f0\\fs24 ";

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

struct TBook {
    std::vector<std::string> order; // entry names in archive order
    std::map<std::string, std::string> files;
    std::string raw;
    const std::string& operator[](const std::string& name) const
    {
        static const std::string none;
        const auto it = files.find(name);
        return it == files.end() ? none : it->second;
    }
};

class EpubExportTest : public ImportTest {
protected:
    void Load(const std::string& body)
    {
        loaded = LoadMemory(std::string(kRtfHead) + body + "}", dfRtf, true);
        ASSERT_TRUE(loaded.ok);
        PaginateToEnd(*loaded.doc);
    }
    TEbookMetadata Metadata() const
    {
        TEbookMetadata m;
        m[efTitle] = u"The Book";
        m[efAuthor] = u"Anna Maria Rosa Berg";
        return m;
    }
    TBook Export(const std::string& body, const TEbookOptions& options = {})
    {
        Load(body);
        return ExportLoaded(Metadata(), options);
    }
    TBook ExportLoaded(const TEbookMetadata& metadata, const TEbookOptions& options = {})
    {
        std::string error;
        const fs::path file = temp / "book.epub";
        EXPECT_TRUE(ExportEbook(*loaded.doc, file, metadata, options, error)) << error;
        return Read(file);
    }
    static TBook Read(const fs::path& file)
    {
        TBook book;
        book.raw = ReadFileBytes(file);
        auto zip = TUnpackedZip::OpenFile(file, fs::path("x"));
        EXPECT_TRUE(zip);
        if (!zip)
            return book;
        for (int i = 0; i < zip->Count(); ++i) {
            std::vector<uint8_t> bytes;
            EXPECT_TRUE(zip->ReadEntry(zip->Entry(i), bytes));
            book.files[zip->Entry(i).name] = std::string(bytes.begin(), bytes.end());
        }
        // The local headers in archive order.
        for (size_t at = book.raw.find("PK\3\4"); at != std::string::npos;
             at = book.raw.find("PK\3\4", at + 4)) {
            const size_t nameLength = uint8_t(book.raw[at + 26]) | uint8_t(book.raw[at + 27]) << 8;
            if (at + 30 + nameLength <= book.raw.size())
                book.order.push_back(book.raw.substr(at + 30, nameLength));
        }
        return book;
    }
    static bool WellFormed(const std::string& xml)
    {
        TXmlTree root(ParseXML({ reinterpret_cast<const uint8_t*>(xml.data()), xml.size() }));
        return root != nullptr;
    }
    std::string SaveToMemoryRtf() { return SaveToMemory(*loaded.doc, 0); }
    // Entries of the program's temporary folder, where the package is built.
    static size_t TempEntries()
    {
        std::error_code ec;
        size_t count = 0;
        for (auto it = fs::directory_iterator(GetTempFolder(), ec); !ec && it != fs::directory_iterator();
             ++it)
            ++count;
        return count;
    }
    TLoaded loaded;
};

TEST_F(EpubExportTest, ThePackageHasMimetypeFirstAndStoredAndItsThreeDocuments)
{
    const TBook book = Export("Plain text.\\par");
    ASSERT_FALSE(book.order.empty());
    EXPECT_EQ(book.order.front(), "mimetype");
    // Stored: compression method 0, the bytes right after the name.
    EXPECT_EQ(book.raw[8], 0);
    EXPECT_EQ(book.raw[9], 0);
    EXPECT_EQ(book.raw.substr(38, 20), "application/epub+zip");
    EXPECT_EQ(book["META-INF/container.xml"],
        "<?xml version=\"1.0\"?><container version=\"1.0\" "
        "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
        "full-path=\"Ops/content.opf\" "
        "media-type=\"application/oebps-package+xml\"/></rootfiles></container>");
    const std::string& opf = book["Ops/content.opf"];
    EXPECT_NE(opf.find("<dc:title>The Book</dc:title>"), std::string::npos) << opf;
    EXPECT_NE(
        opf.find("opf:file-as=\"Berg, Anna Maria Rosa\" opf:role=\"aut\">Anna Maria Rosa Berg</dc:creator>"),
        std::string::npos);
    EXPECT_NE(opf.find("<dc:identifier id=\"BookId\">VLM-"), std::string::npos);
    EXPECT_NE(opf.find("<item id=\"id001\" href=\"001.html\" media-type=\"application/xhtml+xml\"/>"),
        std::string::npos);
    EXPECT_NE(opf.find("<spine toc=\"ncx\">\r\n    <itemref idref=\"id001\"/>"), std::string::npos);
    EXPECT_NE(opf.find("\"schema:accessModeSufficient\" content=\"textual\""), std::string::npos);
    EXPECT_EQ(opf.find("visual"), std::string::npos);
    // A book without headings: one chapter, one navPoint named by the title.
    const std::string& ncx = book["Ops/toc.ncx"];
    EXPECT_EQ(Count(ncx, "<navPoint"), 1u);
    EXPECT_NE(ncx.find("<text>The Book</text>\r\n    </navLabel>\r\n    <content src=\"001.html\"/>"),
        std::string::npos)
        << ncx;
    for (const char* part : { "Ops/content.opf", "Ops/toc.ncx", "Ops/001.html" })
        EXPECT_TRUE(WellFormed(book[part])) << part;
}

TEST_F(EpubExportTest, ChapterTextIsXmlThatReadersWithoutTheDtdAccept)
{
    const TBook book = Export("Tom & Jerry <3> say \"hi\".\\par\\par   three  spaces\\par");
    const std::string& chapter = book["Ops/001.html"];
    EXPECT_NE(chapter.find("Tom &amp; Jerry &lt;3&gt; say \"hi\"."), std::string::npos) << chapter;
    // An empty paragraph keeps its height with a no-break space, written as a character reference.
    EXPECT_NE(chapter.find(">&#160;</p>"), std::string::npos) << chapter;
    EXPECT_EQ(chapter.find("&nbsp;"), std::string::npos);
    // Leading blanks and the first of two blanks are no-break spaces (the RTF reader takes the first
    // of the three blanks after "\par" as the control word's end).
    EXPECT_NE(chapter.find("\u00A0\u00A0three\u00A0 spaces"), std::string::npos) << chapter;
    EXPECT_TRUE(WellFormed(chapter));
}

// A one-level numbered list and a symbol-font bullet list become HTML lists whose items carry no label
// of their own; with manual lists, or for a list the reader's numbering cannot show, the labels stay
// text.
TEST_F(EpubExportTest, SimpleListsBecomeHtmlListsAndManualListsKeepTheirLabels)
{
    const std::string rtf
        = R"({\rtf1\ansi{\fonttbl{\f0 Times New Roman;}{\f1\ftech Symbol;}})"
          R"({\*\listtable{\list\listtemplateid1\listsimple{\listlevel\levelnfc0\leveljc0\levelfollow0)"
          R"(\levelstartat1{\leveltext\'02\'00.;}{\levelnumbers\'01;}\fi-360\li720}\listid1})"
          R"({\list\listtemplateid2\listsimple{\listlevel\levelnfc23\leveljc0\levelfollow0\levelstartat1)"
          R"({\leveltext\'01\'b7;}{\levelnumbers;}\f1\fi-360\li720}\listid2}})"
          R"({\*\listoverridetable{\listoverride\listid1\listoverridecount0\ls1})"
          R"({\listoverride\listid2\listoverridecount0\ls2}}\f0\fs24 )"
          R"({\pard\ls1\fi-360\li720 first\par second\par third\par})"
          R"({\pard plain middle\par})"
          R"({\pard\ls2\fi-360\li720 dot\par})";
    loaded = LoadMemory(rtf + "}", dfRtf, true);
    ASSERT_TRUE(loaded.ok);
    PaginateToEnd(*loaded.doc);
    TBook book = ExportLoaded(Metadata());
    std::string chapter = book["Ops/001.html"];
    const size_t ol = chapter.find("<ol>");
    ASSERT_NE(ol, std::string::npos) << chapter;
    EXPECT_EQ(Count(chapter, "<li class=\"li0\">"), 3u) << chapter;
    EXPECT_LT(chapter.find("</ol>"), chapter.find("middle")) << "the plain paragraph ends the list";
    EXPECT_NE(chapter.find("<ul>"), std::string::npos) << chapter;
    EXPECT_EQ(chapter.find("1.&#160;first"), std::string::npos) << "the list numbers its items itself";
    EXPECT_TRUE(WellFormed(chapter));
    const std::string& css = book["Ops/style.css"];
    EXPECT_NE(css.find(".linone{list-style-type:none}"), std::string::npos) << css;
    EXPECT_NE(css.find(".li0{list-style-type:decimal;"), std::string::npos) << css;
    EXPECT_NE(css.find("list-style-type:disc;"), std::string::npos) << css;

    TEbookOptions manual;
    manual.ManualLists = true;
    book = ExportLoaded(Metadata(), manual);
    chapter = book["Ops/001.html"];
    EXPECT_EQ(chapter.find("<ol>"), std::string::npos);
    EXPECT_NE(chapter.find("2.&#160;second"), std::string::npos) << chapter;
}

TEST_F(EpubExportTest, ControlCharactersAndMarkersNeverReachAChapter)
{
    EXPECT_EQ(EpubText(u"a\u0001b\u0007c\u001Fd"), "abcd");
    EXPECT_EQ(EpubText(u"x\"y<", true), "x&quot;y&lt;");
}

TEST_F(EpubExportTest, HeadingsAndPageBreaksDivideTheChapters)
{
    const TBook book = Export("{\\pard\\s1 First\\par}{\\pard\\s2 Sub\\par}Body one.\\par\\page "
                              "{\\pard\\s1 Second\\par}Body two.\\par");
    // A subheading that follows its heading shares its file; the page break starts a new one.
    EXPECT_FALSE(book["Ops/001.html"].empty());
    EXPECT_FALSE(book["Ops/002.html"].empty());
    EXPECT_TRUE(book["Ops/003.html"].empty());
    EXPECT_NE(book["Ops/001.html"].find("<a id=\"ncx1\"></a>Sub"), std::string::npos) << book["Ops/001.html"];
    EXPECT_NE(book["Ops/002.html"].find("Second"), std::string::npos);
    const std::string& ncx = book["Ops/toc.ncx"];
    EXPECT_NE(ncx.find("<content src=\"001.html#ncx1\"/>"), std::string::npos) << ncx;
    EXPECT_NE(ncx.find("<content src=\"002.html\"/>"), std::string::npos);
    EXPECT_NE(ncx.find("<meta name=\"dtb:depth\" content=\"2\"/>"), std::string::npos);
    // The heading's element and the lone page break left out.
    EXPECT_NE(book["Ops/001.html"].find("<h1 class=\"h1"), std::string::npos);
    EXPECT_EQ(Count(book["Ops/002.html"], "<p"), 1u) << book["Ops/002.html"];
}

// XHTML has no h7 to h9: deeper headings are h6 elements that keep their level as a class, and the
// style sheet gives that level's look to the class.
TEST_F(EpubExportTest, HeadingsDeeperThanSixAreH6WithTheirLevelAsAClass)
{
    loaded = LoadMemory("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}{\\stylesheet{\\s0 Normal;}"
                        "{\\s1 heading 1;}{\\s6 heading 6;}{\\s7 heading 7;}{\\s9 heading 9;}}\\f0\\fs24 "
                        "{\\pard\\s1 Top\\par}{\\pard\\s6 Six\\par}{\\pard\\s7 Seven\\par}"
                        "{\\pard\\s9 Nine\\par}Body.\\par}",
        dfRtf, true);
    ASSERT_TRUE(loaded.ok);
    PaginateToEnd(*loaded.doc);
    const TBook book = ExportLoaded(Metadata());
    std::string chapters;
    for (const auto& [name, text] : book.files)
        if (name.ends_with(".html"))
            chapters += text;
    for (const char* deep : { "<h7", "<h8", "<h9", "</h7", "</h9" })
        EXPECT_EQ(chapters.find(deep), std::string::npos) << deep << "\n" << chapters;
    EXPECT_NE(chapters.find("<h6 class=\"h6"), std::string::npos) << chapters;
    EXPECT_NE(chapters.find("<h6 class=\"h7 h7"), std::string::npos) << chapters;
    EXPECT_NE(chapters.find("<h6 class=\"h9 h9"), std::string::npos) << chapters;
    const std::string& css = book["Ops/style.css"];
    EXPECT_EQ(css.find("\nh9{"), std::string::npos) << css;
    EXPECT_NE(css.find(".h9{"), std::string::npos) << css;
}

// Table cells sit on the grid of all the table's cell edges: a wide cell spans the columns it covers,
// and a row that starts further right begins with an empty cell.
TEST_F(EpubExportTest, TableCellsSpanTheGridColumnsBetweenTheirEdges)
{
    const TBook book = Export("\\trowd\\cellx4000 \\intbl Wide\\cell\\row "
                              "\\trowd\\cellx2000\\cellx4000 \\intbl A\\cell B\\cell\\row "
                              "\\trowd\\trleft2000\\cellx4000 \\intbl Right\\cell\\row After.\\par");
    const std::string& chapter = book["Ops/001.html"];
    const size_t wide = chapter.find("Wide");
    ASSERT_NE(wide, std::string::npos) << chapter;
    EXPECT_NE(chapter.rfind("colspan=\"2\"", wide), std::string::npos) << chapter;
    const size_t lastRow = chapter.rfind("<tr>", chapter.find("Right"));
    const std::string row = chapter.substr(lastRow, chapter.find("Right") - lastRow);
    EXPECT_NE(row.find("></td>"), std::string::npos) << "the row's empty start: " << row;
    EXPECT_EQ(row.find("colspan"), std::string::npos) << row;
    EXPECT_EQ(Count(chapter, "<tr"), 3u) << "a row shows the grid, so no row is added to fix it";
    EXPECT_NE(book["Ops/style.css"].find("{border:none}"), std::string::npos);
    EXPECT_TRUE(WellFormed(chapter));

    // A cell spanning two rows of their own heights: each row ends with a zero-width cell holding
    // its height, so the spanning cell cannot stretch one row at the other's cost.
    const TBook spanned
        = Export("\\trowd\\trrh330\\clvmgf\\cellx2000\\cellx4000 \\intbl Tall\\cell A\\cell\\row "
                 "\\trowd\\trrh-660\\clvmrg\\cellx2000\\cellx4000 \\intbl \\cell B\\cell\\row "
                 "After.\\par");
    const std::string& rows = spanned["Ops/001.html"];
    const std::string& css = spanned["Ops/style.css"];
    EXPECT_NE(rows.find("rowspan=\"2\""), std::string::npos) << rows;
    for (const char* height : { "width:0;height:1.5em;border:none", "width:0;height:3em;border:none" }) {
        const size_t rule = css.find(std::string("{") + height + "}");
        ASSERT_NE(rule, std::string::npos) << height << "\n" << css;
        const std::string cls = css.substr(css.rfind(".td", rule) + 1, rule - css.rfind(".td", rule) - 1);
        EXPECT_EQ(Count(rows, "<td class=\"" + cls + "\"></td>\r\n</tr>"), 1u) << cls << "\n" << rows;
    }
    EXPECT_TRUE(WellFormed(rows));
}

TEST_F(EpubExportTest, TheSizeLimitSplitsLongTextAtParagraphs)
{
    std::string body;
    const std::string paragraph(1000, 'x');
    for (int i = 0; i < 400; ++i)
        body += paragraph + "\\par ";
    TEbookOptions options;
    options.Limit300 = true;
    const TBook book = Export(body, options);
    EXPECT_FALSE(book["Ops/002.html"].empty());
    for (const auto& [name, bytes] : book.files)
        if (name.ends_with(".html")) {
            EXPECT_LE(bytes.size(), 250000u) << name;
        }
}

TEST_F(EpubExportTest, TheSamePictureTwiceIsStoredOnce)
{
    const std::string png = Hex(PngBytes(6, 3));
    const TBook book = Export("{\\pict\\pngblip " + png + "} and {\\pict\\pngblip " + png + "}\\par");
    EXPECT_EQ(book["Ops/images/img1.png"], PngBytes(6, 3));
    EXPECT_TRUE(book["Ops/images/img2.png"].empty());
    EXPECT_EQ(Count(book["Ops/001.html"], "src=\"images/img1.png\""), 2u) << book["Ops/001.html"];
    const std::string& opf = book["Ops/content.opf"];
    EXPECT_EQ(Count(opf, "images/img1.png"), 1u);
    EXPECT_NE(opf.find("\"schema:accessModeSufficient\" content=\"textual,visual\""), std::string::npos);
    // Pictures without a description: no claim of alternative texts or WCAG conformance.
    EXPECT_EQ(opf.find("alternativeText"), std::string::npos);
    EXPECT_EQ(opf.find("WCAG"), std::string::npos);
}

TEST_F(EpubExportTest, ALargePictureOpeningTheBookIsItsCoverPage)
{
    // 4 x 4 inches: a cover candidate; it gets a page of its own, outside the reading order.
    const TBook book = Export("{\\pict\\pngblip\\picwgoal5760\\pichgoal5760 " + Hex(PngBytes(8, 8))
        + "}\\par Text after the cover.\\par");
    EXPECT_EQ(book["Ops/images/cover.png"], PngBytes(8, 8));
    EXPECT_NE(book["Ops/001.html"].find("href=\"cover.css\""), std::string::npos) << book["Ops/001.html"];
    EXPECT_NE(book["Ops/002.html"].find("Text after the cover."), std::string::npos);
    const std::string& opf = book["Ops/content.opf"];
    EXPECT_NE(opf.find("<meta name=\"cover\" content=\"cover\"/>"), std::string::npos) << opf;
    EXPECT_NE(opf.find("<itemref idref=\"id001\" linear=\"no\"/>"), std::string::npos);
    EXPECT_NE(opf.find("<reference type=\"cover\" title=\"Cover\" href=\"001.html\"/>"), std::string::npos);
    EXPECT_EQ(book["Ops/cover.css"], "body{margin:0}\r\n.p0{text-indent:0;margin:0;text-align:center}");
}

TEST_F(EpubExportTest, LinksGetSchemesAndLocalFilesStayText)
{
    const TBook book = Export("{\\field{\\*\\fldinst HYPERLINK \"www.example.org\"}{\\fldrslt site}} "
                              "{\\field{\\*\\fldinst HYPERLINK \"someone@example.org\"}{\\fldrslt mail}} "
                              "{\\field{\\*\\fldinst HYPERLINK \"local.rtf\"}{\\fldrslt file}}\\par");
    const std::string& chapter = book["Ops/001.html"];
    EXPECT_NE(chapter.find("<a href=\"http://www.example.org\">site</a>"), std::string::npos) << chapter;
    EXPECT_NE(chapter.find("<a href=\"mailto:someone@example.org\">mail</a>"), std::string::npos) << chapter;
    EXPECT_EQ(chapter.find("local.rtf"), std::string::npos);
    EXPECT_NE(chapter.find(" file</p>"), std::string::npos);
}

TEST_F(EpubExportTest, NotesGoToANotesFileLinkedBothWays)
{
    TEbookOptions options;
    options.EncloseNoteRefs = true;
    const TBook book
        = Export("Text{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} The note.}\\par", options);
    const std::string& chapter = book["Ops/001.html"];
    const std::string& notes = book["Ops/notes.html"];
    EXPECT_NE(chapter.find("<a href=\"notes.html#a"), std::string::npos) << chapter;
    EXPECT_NE(chapter.find(">{1}</a>"), std::string::npos) << chapter;
    EXPECT_NE(notes.find("<a href=\"001.html#a"), std::string::npos) << notes;
    EXPECT_NE(notes.find("The note."), std::string::npos);
    // In the manifest and the spine, not in the table of contents.
    EXPECT_NE(book["Ops/content.opf"].find("<itemref idref=\"idnotes\"/>"), std::string::npos);
    EXPECT_EQ(book["Ops/toc.ncx"].find("notes"), std::string::npos);
}

TEST_F(EpubExportTest, TheLanguageCodeComesFromTheLanguageTable)
{
    const TBook book = Export("{\\lang1050 Dobar dan.\\par}");
    EXPECT_NE(book["Ops/content.opf"].find("<dc:language>hr</dc:language>"), std::string::npos)
        << book["Ops/content.opf"];
    EXPECT_NE(book["Ops/001.html"].find("xml:lang=\"hr\""), std::string::npos);
}

// Before writing, a page break, a horizontal rule and a fit-to-page picture in mid-paragraph each
// get a paragraph of their own (the break starts a chapter, the rule becomes <hr>, the picture a page);
// afterwards the document, its undo and redo history, its layout and its caret are as they were.
TEST_F(EpubExportTest, ThePreparationSplitsParagraphsAndIsTakenBackWhole)
{
    const std::string png = Hex(PngBytes(4, 4));
    const std::string rule = "{\\pict{\\*\\picprop{\\sp{\\sn fHorizRule}{\\sv 1}}{\\sp{\\sn pctHR}{\\sv 500}}"
                             "{\\sp{\\sn alignHR}{\\sv 1}}{\\sp{\\sn fillColor}{\\sv 255}}}"
                             "\\picwgoal30\\pichgoal30\\pngblip "
        + png + "}";
    Load("{\\pard\\s1 Head\\par}Text with a page\\page break inside and a " + rule
        + " rule, then {\\pict\\zoomtofitpage\\pngblip " + Hex(PngBytes(5, 5)) + "} a full page.\\par");
    TDoc& doc = *loaded.doc;
    // A change the user undid: its redo must survive the export.
    {
        TOperationScope scope(doc, okOperation);
        InsertPlainText(doc, u"X", TTextPos { 1, 0, 0, 0 }, 0);
        CommitOperation(doc, scope.Pop());
    }
    Undo(doc);
    PaginateToEnd(doc);
    ASSERT_TRUE(CanRedo(doc));
    const std::string rtf = SaveToMemoryRtf();
    const int32_t pars = doc.ParCount(), pages = PageCount(doc), history = UndoHistoryCount(doc);
    const uint8_t modified = doc.Modified;
    const bool safeguard = doc.Flag(TModeFlag::ChangedSinceSafeguard);
    const TTextPos caret = doc.Caret;
    const TCharFormat typing = EditState(doc).TypingFormat;

    const TBook book = ExportLoaded(Metadata());
    EXPECT_NE(book["Ops/001.html"].find("Text with a page</p>"), std::string::npos) << book["Ops/001.html"];
    const std::string& second = book["Ops/002.html"];
    EXPECT_NE(second.find(">break inside and a </p>"), std::string::npos) << second;
    EXPECT_NE(second.find("<hr class=\"hr0\"/>"), std::string::npos) << second;
    EXPECT_EQ(second.find("<br/>"), std::string::npos) << "a break in mid-paragraph is a chapter start now";
    EXPECT_NE(book["Ops/003.html"].find("style=\"width:100%;max-height:100%\""), std::string::npos)
        << book["Ops/003.html"];
    EXPECT_NE(book["Ops/004.html"].find("a full page."), std::string::npos) << book["Ops/004.html"];
    EXPECT_NE(book["Ops/style.css"].find(".hr0{width:50%;height:.136em;background:red;border:0;"
                                         "margin-left:25%;margin-right:25%;"),
        std::string::npos)
        << book["Ops/style.css"];
    for (const char* part : { "Ops/001.html", "Ops/002.html", "Ops/003.html", "Ops/004.html" })
        EXPECT_TRUE(WellFormed(book[part])) << part;

    EXPECT_EQ(SaveToMemoryRtf(), rtf);
    EXPECT_EQ(doc.ParCount(), pars);
    EXPECT_EQ(PageCount(doc), pages);
    EXPECT_EQ(UndoHistoryCount(doc), history);
    EXPECT_TRUE(CanRedo(doc));
    EXPECT_EQ(doc.Modified, modified);
    EXPECT_EQ(doc.Flag(TModeFlag::ChangedSinceSafeguard), safeguard);
    EXPECT_EQ(doc.Caret.Par, caret.Par);
    EXPECT_EQ(doc.Caret.Offset, caret.Offset);
    EXPECT_TRUE(CharFormatsEqual(EditState(doc).TypingFormat, typing));
    for (int32_t i = doc.FirstParOfStory(stMain); i <= doc.LastParOfStory(stMain); ++i)
        EXPECT_FALSE(doc.ParAt(i)->Lines.empty()) << "paragraph " << i << " is laid out again";
}

// A page break opening the text leaves an empty first page in print; the book keeps it as an empty
// first chapter and the text begins the second, and the document is left as it was.
TEST_F(EpubExportTest, APageBreakOpeningTheTextLeavesAnEmptyFirstChapter)
{
    Load("\\page Text after the break.\\par More.\\par");
    const std::string rtf = SaveToMemoryRtf();
    const int32_t pars = loaded.doc->ParCount();
    const TBook book = ExportLoaded(Metadata());
    const std::string& first = book["Ops/001.html"];
    EXPECT_EQ(first.find("Text after"), std::string::npos) << first;
    EXPECT_NE(first.find("&#160;</p>"), std::string::npos) << first;
    EXPECT_NE(book["Ops/002.html"].find(">Text after the break.</p>"), std::string::npos)
        << book["Ops/002.html"];
    EXPECT_NE(book["Ops/content.opf"].find("<itemref idref=\"id002\"/>"), std::string::npos);
    EXPECT_EQ(SaveToMemoryRtf(), rtf);
    EXPECT_EQ(loaded.doc->ParCount(), pars);
}

// Small capitals write lower-case letters as smaller capitals, a drop cap floats beside its text, and
// characters of a symbol font become pictures of their glyphs, drawn once per character and format.
TEST_F(EpubExportTest, SmallCapitalsDropCapsAndSymbolGlyphsKeepTheirLook)
{
    loaded = LoadMemory("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}{\\f1\\fcharset2 Symbol;}}\\f0\\fs24 "
                        "{\\pard\\dropcapt1\\dropcapli3\\dxfrtext144{\\fs72 O}\\par}\\pard nce upon a "
                        "{\\scaps Small Caps} time {\\f1 \\'61\\'61}.\\par}",
        dfRtf, true);
    ASSERT_TRUE(loaded.ok);
    PaginateToEnd(*loaded.doc);
    const TBook book = ExportLoaded(Metadata());
    const std::string& chapter = book["Ops/001.html"];
    EXPECT_NE(chapter.find("<span style=\"float:left;margin-right:.6em\">"), std::string::npos) << chapter;
    EXPECT_LT(chapter.find("float:left"), chapter.find("nce upon"));
    EXPECT_NE(chapter.find("</span></span>nce upon"), std::string::npos) << "the float holds the letter only";
    const size_t mall = chapter.find(">MALL</span>");
    ASSERT_NE(mall, std::string::npos) << chapter;
    EXPECT_NE(chapter.find("S<span class=\"t"), std::string::npos) << "capitals keep the full size";
    EXPECT_NE(chapter.find(">APS</span>"), std::string::npos);
    const size_t open = chapter.rfind("class=\"t", mall);
    const std::string cls = chapter.substr(open + 7, chapter.find('"', open + 7) - open - 7);
    EXPECT_NE(book["Ops/style.css"].find("." + cls + "{font-size:.792em}"), std::string::npos)
        << cls << "\n"
        << book["Ops/style.css"];
    EXPECT_EQ(Count(chapter, "<img src=\"images/img1.png\" alt=\"\"/>"), 2u) << chapter;
    EXPECT_FALSE(book["Ops/images/img1.png"].empty());
    const std::string& opf = book["Ops/content.opf"];
    EXPECT_EQ(Count(opf, "images/img1.png"), 1u) << opf;
    EXPECT_EQ(opf.find("alternativeText"), std::string::npos);
    EXPECT_TRUE(WellFormed(chapter));
}

// Chapter names and boundaries: the title page is named in the book's language, a continuous section
// break starts no chapter, a last chapter of headings only heads the notes, and the guide finds the
// table of contents and the place its first link goes to.
TEST_F(EpubExportTest, TitlePagesNotesHeadingsSectionsAndTheGuide)
{
    TBook book = Export("\\lang1031 Vorwort.\\par\\page Text.\\par");
    EXPECT_NE(book["Ops/toc.ncx"].find("<text>Titelblatt</text>"), std::string::npos) << book["Ops/toc.ncx"];
    for (const bool continuous : { true, false }) {
        book = Export(
            std::string("Text.\\sect\\sectd") + (continuous ? "\\sbknone" : "\\sbkpage") + " Weiter.\\par");
        EXPECT_EQ(book["Ops/002.html"].find("Weiter.") != std::string::npos, !continuous);
        EXPECT_EQ(book["Ops/001.html"].find("Weiter.") != std::string::npos, continuous)
            << "only a break to a new page starts a chapter";
    }

    book = Export("Text{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} The note.}\\par"
                  "{\\pard\\s1 Notes\\par}");
    EXPECT_TRUE(book["Ops/002.html"].empty());
    const std::string& notes = book["Ops/notes.html"];
    EXPECT_LT(notes.find("<h1"), notes.find("The note.")) << notes;
    EXPECT_NE(notes.find("<title>Notes</title>"), std::string::npos) << notes;
    EXPECT_NE(book["Ops/toc.ncx"].find("<content src=\"notes.html\"/>"), std::string::npos)
        << book["Ops/toc.ncx"];

    book = Export("{\\field{\\*\\fldinst TOC \\\\o \"1-3\" \\\\h}{\\fldrslt "
                  "{\\field{\\*\\fldinst HYPERLINK \\\\l \"chap\"}{\\fldrslt Chapter}}\\par}}"
                  "\\page{\\pard\\s1 {\\*\\bkmkstart chap}Chapter{\\*\\bkmkend chap}\\par}Body.\\par");
    const std::string& opf = book["Ops/content.opf"];
    EXPECT_NE(
        opf.find("<reference type=\"toc\" title=\"Table of Contents\" href=\"001.html#a"), std::string::npos)
        << opf;
    EXPECT_NE(opf.find("<reference type=\"text\" title=\"Beginning\" href=\"002.html#a"), std::string::npos)
        << opf;
    // Every guide target is an anchor of its chapter.
    for (const std::string type : { "toc", "text" }) {
        const size_t at = opf.find("<reference type=\"" + type + "\"");
        if (at == std::string::npos)
            continue;
        const size_t href = opf.find("href=\"", at) + 6;
        const std::string target = opf.substr(href, opf.find('"', href) - href);
        const size_t hash = target.find('#');
        EXPECT_NE(book["Ops/" + target.substr(0, hash)].find("id=\"" + target.substr(hash + 1) + "\""),
            std::string::npos)
            << target;
    }
}

TEST_F(EpubExportTest, RefusedMetadataOrAnUnwritableTargetLeaveNothingBehind)
{
    Load("Text.\\par");
    const size_t tempEntries = TempEntries();
    TEbookMetadata broken = Metadata();
    broken[efCustom] = u"<dc:source>unclosed";
    std::string error;
    EXPECT_FALSE(ExportEbook(*loaded.doc, temp / "a.epub", broken, {}, error));
    EXPECT_FALSE(error.empty());
    TEbookMetadata wrongDate = Metadata();
    wrongDate[efDate] = u"2023-02-31";
    EXPECT_FALSE(ExportEbook(*loaded.doc, temp / "a.epub", wrongDate, {}, error));
    EXPECT_EQ(error, "Publication date must be in the form YYYY, YYYY-MM, or YYYY-MM-DD.");
    EXPECT_FALSE(fs::exists(temp / "a.epub"));
    // An existing book stays as it was when the new one cannot be written.
    WriteBytes(temp / "old.epub", "old");
    EXPECT_FALSE(ExportEbook(*loaded.doc, temp / "missing" / "b.epub", Metadata(), {}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(TempEntries(), tempEntries);
    // Well-formed custom metadata goes into the package document as it stands.
    TEbookMetadata custom = Metadata();
    custom[efCustom] = u"<dc:source>Archive &amp; Co</dc:source>";
    const TBook book = ExportLoaded(custom);
    EXPECT_NE(book["Ops/content.opf"].find("<dc:source>Archive &amp; Co</dc:source>\r\n  </metadata>"),
        std::string::npos)
        << book["Ops/content.opf"];
}

TEST_F(EpubExportTest, EmbeddedFontsLeaveOutTheExceptions)
{
    TEbookOptions options;
    options.FontSave = 2;
    TBook book = Export("{\\fonttbl{\\f1 Liberation Serif;}}\\f1 Serif text.\\par", options);
    EXPECT_NE(book["Ops/style.css"].find("@font-face{font-family:"), std::string::npos)
        << book["Ops/style.css"];
    EXPECT_NE(book["Ops/content.opf"].find("media-type=\"application/vnd.ms-opentype\""), std::string::npos);
    options.EmbedExceptions = u"Liberation Serif\nTimes New Roman";
    book = ExportLoaded(Metadata(), options);
    EXPECT_EQ(book["Ops/style.css"].find("@font-face"), std::string::npos);
    EXPECT_NE(book["Ops/style.css"].find("Liberation Serif"), std::string::npos);
    // "Don't save": no font names at all.
    options.FontSave = 0;
    book = ExportLoaded(Metadata(), options);
    EXPECT_EQ(book["Ops/style.css"].find("font-family"), std::string::npos) << book["Ops/style.css"];
}

// The metadata a book was made with is proposed again for the same document; another document gets
// only the publisher and rights of the book made last. The stored records skip unknown tags and
// stop at a record that runs past the end.
TEST_F(EpubExportTest, TheMetadataOfTheLastBookIsProposedAgain)
{
    Load("Text.\\par");
    TDoc& first = *loaded.doc;
    first.FileName = temp / "first.rtf";
    TEbookMetadata made = Metadata();
    made[efPublisher] = u"Harbour Press";
    made[efRights] = u"\u00A9 2024";
    made[efDescription] = u"A long description";
    RememberEbookMetadata(first, made);

    TEbookMetadata proposed;
    proposed[efTitle] = u"Fresh";
    EXPECT_TRUE(RecallEbookMetadata(first, proposed));
    EXPECT_EQ(proposed.Fields, made.Fields);

    TLoaded other = LoadMemory(std::string(kRtfHead) + "Other.\\par}", dfRtf, true);
    ASSERT_TRUE(other.ok);
    other.doc->FileName = temp / "other.rtf";
    TEbookMetadata fresh;
    fresh[efTitle] = u"Other";
    EXPECT_FALSE(RecallEbookMetadata(*other.doc, fresh));
    EXPECT_EQ(fresh[efTitle], u"Other");
    EXPECT_EQ(fresh[efPublisher], u"Harbour Press");
    EXPECT_EQ(fresh[efRights], u"\u00A9 2024");
    EXPECT_TRUE(fresh[efDescription].empty());

    std::string records = EncodeEbookMetadata(made);
    EXPECT_EQ(records.substr(0, 7), std::string("TTL\x10\0\0\0", 7)) << "8 UTF-16 units";
    records = std::string("XYZ\x02\0\0\0ab", 9) + records;
    EXPECT_EQ(DecodeEbookMetadata(records).Fields, made.Fields) << "an unknown tag is skipped";
    const TEbookMetadata cut = DecodeEbookMetadata(records.substr(0, records.size() - 1));
    EXPECT_EQ(cut[efTitle], made[efTitle]);
    EXPECT_EQ(cut[efDescription], made[efDescription]);
    EXPECT_TRUE(cut[efRights].empty()) << "the cut last record is left out";
    DocHistories().ebookMeta.clear();
}

struct TRealBookCase {
    const char* file;
    bool notesNeedPages; // its note numbers restart with the pages: the export lays it out
};

class EpubOfRealDocuments : public EpubExportTest, public ::testing::WithParamInterface<TRealBookCase> { };

// A conversion exports without laying the document out (only note numbers that restart with the
// pages need them); the book is the one the laid-out document gives, entry for entry.
TEST_P(EpubOfRealDocuments, AConversionWithoutPagesGivesTheBookOfTheLaidOutDocument)
{
    TEbookMetadata metadata = Metadata();
    metadata[efIdentifier] = u"urn:velmoria:test"; // not a new identifier for each book
    TBook books[2];
    for (const bool laidOut : { false, true }) {
        loaded = {}; // the first document lets go of the file before it is opened again
        loaded = LoadFile(CorpusDir() / GetParam().file);
        ASSERT_TRUE(loaded.ok);
        if (laidOut)
            PaginateToEnd(*loaded.doc);
        books[laidOut] = ExportLoaded(metadata);
        if (!laidOut) {
            EXPECT_EQ(PageCount(*loaded.doc) > 0, GetParam().notesNeedPages);
        }
    }
    ASSERT_EQ(books[0].order, books[1].order);
    EXPECT_GT(books[0].files.size(), 4u);
    for (const auto& [name, bytes] : books[1].files)
        EXPECT_EQ(books[0][name], bytes) << name;
}

// Notes (numbered on, and restarting in every section), automatic and contextual spacing in and
// around tables, lists in cells, pictures, page breaks, a heading hierarchy.
INSTANTIATE_TEST_SUITE_P(Corpus, EpubOfRealDocuments,
    ::testing::Values(TRealBookCase { "libreoffice/rtf/notes.rtf", false },
        TRealBookCase { "pandoc/rtf/footnote.rtf", true }, TRealBookCase { "pandoc/docx/notes.docx", false },
        TRealBookCase { "poi/drawing.docx", false },
        TRealBookCase { "libreoffice/rtf/table_header_rowspan.rtf", false },
        TRealBookCase { "pandoc/docx/table_with_list_cell.docx", false },
        TRealBookCase { "poi/header_image.doc", false },
        TRealBookCase { "pandoc/docx/headers.docx", false }));

struct TDateCase {
    const char16_t* date;
    bool valid;
};

class EbookDates : public ::testing::TestWithParam<TDateCase> { };

TEST_P(EbookDates, AreRealDates)
{
    EXPECT_EQ(IsValidEbookDate(GetParam().date), GetParam().valid) << Utf16ToUtf8(GetParam().date);
}

INSTANTIATE_TEST_SUITE_P(Dates, EbookDates,
    ::testing::Values(TDateCase { u"", true }, TDateCase { u"2002", true }, TDateCase { u"2002-05", true },
        TDateCase { u"2012-07-31", true }, TDateCase { u"2024-02-29", true }, TDateCase { u"2002-13", false },
        TDateCase { u"2002-5", false }, TDateCase { u"2023-02-31", false },
        TDateCase { u"2023-02-29", false }, TDateCase { u"0000", false }, TDateCase { u"20x2", false },
        TDateCase { u"2002-05-01x", false }));

TEST(EbookNames, FileAsFormsAndEmLengths)
{
    EXPECT_EQ(MakeFileAsName(u"Anna Maria Rosa Berg"), u"Berg, Anna Maria Rosa");
    EXPECT_EQ(MakeFileAsName(u"Paul Otto Lind Jr."), u"Lind, Paul Otto Jr.");
    EXPECT_EQ(MakeFileAsName(u"Anne de La Rue"), u"La Rue, Anne de");
    EXPECT_EQ(MakeFileAsName(u"Anonymous"), u"Anonymous");
    EXPECT_EQ(TwipsToEm(0, 24), "0");
    EXPECT_EQ(TwipsToEm(100, 24), ".417em");
    EXPECT_EQ(TwipsToEm(-180, 24), "-.75em");
    EXPECT_EQ(TwipsToEm(480, 24), "2em");
}

} // namespace
} // namespace vel::test
