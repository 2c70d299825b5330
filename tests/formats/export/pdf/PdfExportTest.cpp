// A real document through the program's road: an RTF file read by the load method, its options
// taken as the options dialog takes them, exported, and the file read back: outline, links, the
// picture stored once, synthetic bold, embedded subsets, and the document's view as it was.
#include "formats/export/pdf/PdfExport.h"

#include "containers/pictures/JpegImage.h"
#include "containers/zip/RunTool.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/fonts/FontManager.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/paint/view/ViewPainter.h"
#include "formats/export/pdf/PdfFileReader.h"
#include "formats/export/pdf/PdfOptions.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/Files.h"
#include "support/CorpusCopy.h"

#include <gtest/gtest.h>
#include <hb-ot.h>
#include <hb.h>

#include <cstdio>
#include <map>
#include <set>

namespace vel {
namespace {

using test::TPdfFileReader;

std::string JpegHex()
{
    TRaster raster;
    raster.Allocate(16, 8, TPixelFormat::Argb32);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x)
            raster.Row32(y)[x] = MakeArgb(255, uint8_t(x * 15), uint8_t(y * 30), 200);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : EncodeJpeg(raster, 90)) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

class PdfExportTest : public test::ImportTest {
protected:
    std::filesystem::path Fixture()
    {
        const std::string picture
            = "{\\pict\\jpegblip\\picw16\\pich8\\picwgoal1440\\pichgoal720 " + JpegHex() + "}";
        const std::string rtf
            = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}{\\f1 OpenSymbol;}}"
              "{\\info{\\title Fixture title}{\\author Ann Author}}"
              "\\pard\\outlinelevel0\\fs32 Heading one\\fs24\\par"
              "\\pard Plain text with {\\field{\\*\\fldinst HYPERLINK \"https://example.org/\"}"
              "{\\fldrslt a link}} and {\\field{\\*\\fldinst HYPERLINK \"javascript:alert(1)\"}"
              "{\\fldrslt a script}}.\\par"
              "\\pard {\\f1\\b \\u8594?\\u8594?}\\par" // arrows in bold, and OpenSymbol has no bold face
              "\\pard "
            + picture + " and again " + picture
            + "\\par"
              "\\pard\\outlinelevel1 Sub heading\\par}";
        const auto file = temp / "fixture.rtf";
        test::WriteBytes(file, rtf);
        return file;
    }
};

TEST_F(PdfExportTest, ADocumentReadFromRtfBecomesAFileWithOutlineLinksPicturesAndFonts)
{
    test::TLoaded loaded = test::LoadFile(Fixture());
    ASSERT_TRUE(loaded.ok);
    TDoc& doc = *loaded.doc;
    doc.ViewMode = TViewMode::Draft; // the export lays out pages all the same
    const int32_t zoom = doc.Zoom;
    TPdfOptionsModel model(&doc, RememberedPdfFlags());
    const auto out = temp / "out.pdf";
    ASSERT_TRUE(ExportToPdf(doc, out, model.Accepted()));
    EXPECT_EQ(doc.ViewMode, TViewMode::Draft);
    EXPECT_EQ(doc.Zoom, zoom);
    EXPECT_EQ(doc.PdfOutput, nullptr);

    TPdfFileReader pdf(ReadFileBytes(out));
    ASSERT_EQ(pdf.Error(), "");
    EXPECT_NE(pdf.Body(2).find("/Title(Fixture title)/Author(Ann Author)"), std::string::npos) << pdf.Body(2);

    const uint32_t root = TPdfFileReader::Ref(pdf.Body(1), "Outlines");
    ASSERT_NE(root, 0u);
    EXPECT_NE(pdf.Body(root).find("/Count 2"), std::string::npos);
    const uint32_t heading = TPdfFileReader::Ref(pdf.Body(root), "First");
    EXPECT_NE(pdf.Body(heading).find("/Title(Heading one)"), std::string::npos);
    EXPECT_NE(pdf.Body(TPdfFileReader::Ref(pdf.Body(heading), "First")).find("/Title(Sub heading)"),
        std::string::npos);

    int uris = 0, jpegs = 0, fonts = 0;
    for (uint32_t n : pdf.Numbers()) {
        const std::string body = pdf.Body(n);
        uris += body.find("/S/URI/URI(https://example.org/)") != std::string::npos;
        EXPECT_EQ(body.find("javascript"), std::string::npos);
        EXPECT_EQ(body.find("/Launch"), std::string::npos);
        jpegs += body.find("/DCTDecode") != std::string::npos;
        if (body.find("/Type/FontDescriptor") != std::string::npos) {
            ++fonts;
            EXPECT_NE(TPdfFileReader::Ref(body, "FontFile2"), 0u) << body;
            EXPECT_EQ(body[18], '+') << body; // "<</FontName/ABCDEF+"
        }
    }
    EXPECT_EQ(uris, 1);
    EXPECT_EQ(jpegs, 1);
    EXPECT_GE(fonts, 2);
    const std::string content = pdf.Stream(TPdfFileReader::Ref(pdf.Body(4), "Contents"));
    EXPECT_NE(content.find("2 Tr"), std::string::npos) << "OpenSymbol has no bold face";
    size_t placed = 0;
    for (size_t at = content.find(" Do\n"); at != std::string::npos; at = content.find(" Do\n", at + 1))
        ++placed;
    EXPECT_EQ(placed, 2u); // placed twice, stored once
}

// A table of contents of over a hundred entries, each a link to its heading's bookmark with a linked
// page number (a real file read through the load road), exported: every link whose bookmark exists,
// and every note reference, gets an annotation on each line it covers, going to the page holding the
// bookmark or the note.
TEST_F(PdfExportTest, EveryLinkOfALongTableOfContentsGoesToThePageOfItsBookmark)
{
    test::TLoaded loaded = test::LoadFile(test::PrivateCopy(test::CorpusDir() / "poi/parentinvguid.doc"));
    ASSERT_TRUE(loaded.ok);
    TDoc& doc = *loaded.doc;
    // What the marks ask for, in the export's own layout: annotations per destination page.
    std::map<int32_t, int> expected;
    int links = 0, annotations = 0;
    {
        const TExportView view(doc);
        auto lineAt = [&](const TTextPos& at) -> const TLine* {
            const TPar* par = doc.ParAt(at.Par);
            return par && !par->Lines.empty() ? par->Lines[size_t(LineOfOffset(*par, at.Offset, 0, false))]
                                              : nullptr;
        };
        for (const auto& mark : doc.Marks) {
            if (!mark || doc.StoryOfPar(mark->Range.Start.Par) == stHeadersFooters)
                continue;
            const bool note = mark->Kind == uint8_t(mkNoteReference) || mark->Kind == uint8_t(mkNoteNumber);
            std::u16string name;
            if (note) {
                if (!mark->Partner)
                    continue;
            } else if (mark->Kind != uint8_t(mkField))
                continue;
            else if (mark->FieldType == 88) {
                std::u16string address;
                ParseHyperlinkInstruction(mark->Text, address, name, nullptr);
                if (!address.empty())
                    continue;
            } else if (mark->FieldType == 37) {
                bool hyperlink = false, relative = false;
                ParsePageRefInstruction(mark->Text, hyperlink, relative, name);
                if (!hyperlink)
                    continue;
            } else
                continue;
            const TField* bookmark = nullptr;
            for (const auto& other : doc.Marks)
                if (!bookmark && !note && other && other->Kind == uint8_t(mkBookmark) && other->Text == name)
                    bookmark = other.get();
            const TField* to = note ? mark->Partner : bookmark;
            const TLine* target = to ? lineAt(to->Range.Start) : nullptr;
            if (!target || !target->Box || !target->Box->Page())
                continue;
            // The lines the mark's text is on, within its one paragraph or across several; a note's
            // number may be of no width.
            int lines = 0;
            for (int32_t p = mark->Range.Start.Par; p <= mark->Range.End.Par; ++p) {
                const TPar* par = doc.ParAt(p);
                const int32_t from = p == mark->Range.Start.Par ? mark->Range.Start.Offset : 0;
                const int32_t end = p == mark->Range.End.Par ? mark->Range.End.Offset : par->CharCount;
                for (const TLine* line : par->Lines) {
                    const int32_t a = std::max(from, line->FirstChar), b = std::min(end, line->EndChar());
                    lines += a < b || (a == b && mark->Kind == uint8_t(mkNoteNumber));
                }
            }
            ++links;
            annotations += lines;
            expected[target->Box->Page()->PageIndex] += lines;
        }
    }
    ASSERT_GE(links, 100);

    TPdfOptionsModel model(&doc, RememberedPdfFlags());
    const auto out = temp / "contents.pdf";
    ASSERT_TRUE(ExportToPdf(doc, out, model.Accepted()));
    TPdfFileReader pdf(ReadFileBytes(out));
    ASSERT_EQ(pdf.Error(), "");
    std::map<int32_t, int> found;
    int goTo = 0;
    const std::string action = "/S/GoTo/D[";
    for (uint32_t n : pdf.Numbers()) {
        const std::string body = pdf.Body(n);
        const size_t at = body.find(action);
        if (body.find("/Subtype/Link") == std::string::npos || at == std::string::npos)
            continue;
        ++goTo;
        ++found[int32_t(std::stoul(body.substr(at + action.size()))) - 4]; // page objects start at 4
    }
    EXPECT_EQ(goTo, annotations);
    EXPECT_EQ(found, expected);
}

// A bullet of the symbol font of other systems is drawn in the PDF with the glyph of its Unicode
// shape, from a face embedded with that glyph's outline.
TEST_F(PdfExportTest, SymbolFontBulletsAreEmbeddedAndDrawn)
{
    const auto file = temp / "bullet.rtf";
    test::WriteBytes(file,
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}{\\f1\\fcharset2 Symbol;}}"
        "\\pard{\\f1 \\u-3913 ?}\\tab Item\\par}");
    test::TLoaded loaded = test::LoadFile(file);
    ASSERT_TRUE(loaded.ok);
    TPdfOptionsModel model(loaded.doc.get(), RememberedPdfFlags());
    const auto out = temp / "bullet.pdf";
    ASSERT_TRUE(ExportToPdf(*loaded.doc, out, model.Accepted()));

    // The face that stands in for the symbol font, and its glyph of the bullet.
    TFontManager& fonts = *FontManager();
    const TFontFacePtr face = fonts.ResolveFace(*fonts.FindFont(u"Symbol"), false, false).face;
    ASSERT_TRUE(face);
    const uint32_t bullet = face->GlyphOf(0xF0B7);
    ASSERT_NE(bullet, 0u);
    ASSERT_EQ(bullet, face->GlyphOf(0x2022));
    const std::string family = face->Family();
    std::string postScript = family;
    std::erase(postScript, ' ');

    TPdfFileReader pdf(ReadFileBytes(out));
    ASSERT_EQ(pdf.Error(), "");
    bool embedded = false;
    for (uint32_t n : pdf.Numbers()) {
        const std::string body = pdf.Body(n);
        if (body.find("/Type/FontDescriptor") == std::string::npos
            || body.find("+" + postScript) == std::string::npos)
            continue;
        const std::string program = pdf.Stream(TPdfFileReader::Ref(body, "FontFile2"));
        hb_blob_t* blob = hb_blob_create(
            program.data(), unsigned(program.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face_t* hbFace = hb_face_create(blob, 0);
        hb_font_t* font = hb_font_create(hbFace);
        hb_glyph_extents_t extents {};
        embedded = hb_font_get_glyph_extents(font, bullet, &extents) && extents.width > 0;
        hb_font_destroy(font);
        hb_face_destroy(hbFace);
        hb_blob_destroy(blob);
    }
    EXPECT_TRUE(embedded) << family;
    std::string glyph;
    static const char kDigits[] = "0123456789abcdef";
    for (int shift = 12; shift >= 0; shift -= 4)
        glyph += kDigits[(bullet >> shift) & 15];
    const std::string content = pdf.Stream(TPdfFileReader::Ref(pdf.Body(4), "Contents"));
    EXPECT_NE(content.find("<" + glyph + ">"), std::string::npos) << content;
}

std::string PdfPageText(const std::filesystem::path& pdf, int page)
{
    const std::string number = std::to_string(page);
    return test::RunTool({ "pdftotext", "-q", "-f", number, "-l", number, pdf.string(), "-" }).output;
}

// A long document is laid out, painted and written page by page: the file still has every page with
// its footer's "page X of Y", the heading rows of a table on every page the table reaches, the
// endnotes at the end, links to bookmarks on later and earlier pages and to notes going to their pages, and
// the document is laid out again afterwards as before.
TEST_F(PdfExportTest, ALongDocumentWrittenPageByPageKeepsItsPagesFieldsAndLinks)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
                      "{\\footer\\pard\\qc Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} of "
                      "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}\\par}";
    for (int i = 0; i < 260; ++i) {
        rtf += "\\pard ";
        if (i == 3)
            rtf += "{\\*\\bkmkstart early}Early target{\\*\\bkmkend early} ";
        if (i == 8)
            rtf += "{\\field{\\*\\fldinst HYPERLINK \\\\l \"late\"}{\\fldrslt forward}} ";
        if (i == 120)
            rtf += "\\outlinelevel0 Chapter two ";
        if (i == 100)
            rtf += "Ended{\\super\\chftn}{\\footnote\\ftnalt\\pard\\plain{\\super\\chftn} The endnote.} ";
        if (i == 230)
            rtf += "{\\*\\bkmkstart late}Late target{\\*\\bkmkend late} ";
        if (i == 250)
            rtf += "{\\field{\\*\\fldinst HYPERLINK \\\\l \"early\"}{\\fldrslt back}} ";
        if (i % 40 == 20)
            rtf += "Noted{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} A note " + std::to_string(i)
                + ".}";
        rtf += "Paragraph " + std::to_string(i) + " of the body.\\par";
        if (i == 60) {
            rtf += "\\trowd\\trhdr\\cellx3000\\cellx6000\\pard\\intbl HEAD A\\cell HEAD B\\cell\\row";
            for (int r = 0; r < 90; ++r)
                rtf += "\\trowd\\cellx3000\\cellx6000\\pard\\intbl row " + std::to_string(r)
                    + "\\cell x\\cell\\row";
        }
    }
    rtf += "}";
    const auto file = temp / "long.rtf";
    test::WriteBytes(file, rtf);

    // What the pages are when the whole document is laid out at once.
    test::TLoaded whole = test::LoadFile(file);
    ASSERT_TRUE(whole.ok);
    int32_t pages = 0, tableFirst = -1, tableLast = -1;
    std::multiset<int32_t> expected; // the pages GoTo links lead to
    {
        TDoc& doc = *whole.doc;
        TExportView view(doc);
        pages = PageCount(doc);
        for (int32_t p = 0; p < doc.ParCount(); ++p)
            if (doc.IsParInTable(p)) {
                tableFirst = tableFirst < 0 ? PageOfPar(doc, p) : tableFirst;
                tableLast = PageOfPar(doc, p);
            }
        auto bookmarkPage = [&](const std::u16string& name) {
            for (const auto& mark : doc.Marks)
                if (mark && mark->Kind == uint8_t(mkBookmark) && mark->Text == name)
                    return PageOfPar(doc, mark->Range.Start.Par);
            return -1;
        };
        expected = { bookmarkPage(u"late"), bookmarkPage(u"early") };
        for (const auto& mark : doc.Marks)
            if (mark && (mark->Kind == uint8_t(mkNoteReference) || mark->Kind == uint8_t(mkNoteNumber)))
                expected.insert(PageOfPar(doc, mark->Partner->Range.Start.Par));
    }
    ASSERT_GE(pages, 6);
    ASSERT_LT(tableFirst, tableLast);

    // The same document opened again (a second window on one file is refused).
    const auto copy = temp / "long-copy.rtf";
    std::filesystem::copy_file(file, copy);
    test::TLoaded loaded = test::LoadFile(copy);
    ASSERT_TRUE(loaded.ok);
    TPdfOptionsModel model(loaded.doc.get(), RememberedPdfFlags());
    const auto out = temp / "long.pdf";
    ASSERT_TRUE(ExportToPdf(*loaded.doc, out, model.Accepted()));

    TPdfFileReader pdf(ReadFileBytes(out));
    ASSERT_EQ(pdf.Error(), "");
    // The page objects in the order of the page tree.
    const std::string tree = pdf.Body(3);
    ASSERT_NE(tree.find("/Count " + std::to_string(pages)), std::string::npos) << tree;
    std::map<uint32_t, int32_t> pageOfObject;
    for (size_t at = tree.find("/Kids[") + 6; at < tree.size() && tree[at] != ']';) {
        const size_t end = tree.find(" 0 R", at);
        pageOfObject[uint32_t(std::stoul(tree.substr(at, end - at)))] = int32_t(pageOfObject.size());
        at = end + 4;
        while (at < tree.size() && tree[at] == ' ')
            ++at;
    }
    ASSERT_EQ(int32_t(pageOfObject.size()), pages);
    std::multiset<int32_t> found;
    const std::string action = "/S/GoTo/D[";
    for (uint32_t n : pdf.Numbers()) {
        const std::string body = pdf.Body(n);
        const size_t at = body.find(action);
        if (body.find("/Subtype/Link") != std::string::npos && at != std::string::npos)
            found.insert(pageOfObject[uint32_t(std::stoul(body.substr(at + action.size())))]);
    }
    EXPECT_EQ(found, expected);
    EXPECT_NE(pdf.Find("Chapter two"), 0u); // the outline entry

    for (int32_t i = 0; i < pages; ++i) {
        const std::string text = PdfPageText(out, i + 1);
        EXPECT_NE(
            text.find("Page " + std::to_string(i + 1) + " of " + std::to_string(pages)), std::string::npos)
            << "page " << i + 1 << ":\n"
            << text;
        if (i >= tableFirst && i <= tableLast) {
            EXPECT_NE(text.find("HEAD A"), std::string::npos) << "page " << i + 1;
        }
        if (i == pages - 1) {
            EXPECT_NE(text.find("The endnote."), std::string::npos) << text;
        }
    }

    // The document is laid out again as a whole afterwards.
    PaginateToEnd(*loaded.doc);
    EXPECT_EQ(PageCount(*loaded.doc), pages);
}

struct TTallCellCase {
    const char* name;
    const char* file;
    std::string bytes;
    int32_t pages;
    std::vector<std::pair<int32_t, std::string>> shown; // a page (from 1) and a word it shows
};

class PdfTallCells : public PdfExportTest, public ::testing::WithParamInterface<TTallCellCase> { };

// Tables the pages of a PDF once disagreed on: a cell line taller than the page (exact or at least,
// from RTF and from a web page), a row without cells before a table row's text, a cell running over
// four pages. Laid out page by page and written, the file has the pages of the whole layout, each
// showing its own text once: the page-by-page layout used to lay the table out again from its start
// on every further page, for ever.
TEST_P(PdfTallCells, TheFileHasThePagesOfTheWholeLayout)
{
    const TTallCellCase& c = GetParam();
    const auto file = temp / c.file;
    test::WriteBytes(file, c.bytes);
    int32_t pages = 0;
    {
        test::TLoaded whole = test::LoadFile(file);
        ASSERT_TRUE(whole.ok);
        TExportView view(*whole.doc);
        pages = PageCount(*whole.doc);
    }
    EXPECT_EQ(pages, c.pages);

    test::TLoaded loaded = test::LoadFile(file);
    ASSERT_TRUE(loaded.ok);
    const auto out = temp / "tall.pdf";
    ASSERT_TRUE(ExportToPdf(*loaded.doc, out, TPDFDoc_Options {}));
    TPdfFileReader pdf(ReadFileBytes(out));
    ASSERT_EQ(pdf.Error(), "");
    EXPECT_NE(pdf.Body(3).find("/Count " + std::to_string(pages) + "/"), std::string::npos) << pdf.Body(3);
    std::string all;
    for (int32_t i = 0; i < pages; ++i) {
        const std::string text = PdfPageText(out, i + 1);
        all += text;
        for (const auto& [page, word] : c.shown)
            if (page == i + 1) {
                EXPECT_NE(text.find(word), std::string::npos) << word << " on page " << page << ":\n" << text;
            }
    }
    // Each of those words is written once.
    for (const auto& [page, word] : c.shown) {
        const size_t at = all.find(word);
        EXPECT_NE(at, std::string::npos) << word;
        EXPECT_EQ(all.find(word, at + 1), std::string::npos) << word << " written twice";
    }
}

std::string WordsCell()
{
    std::string rtf = "{\\rtf1\\ansi\\trowd\\cellx900\\pard\\intbl";
    for (int i = 0; i < 150; ++i)
        rtf += " w" + std::to_string(i) + "x";
    return rtf + "\\cell\\row\\pard after\\par}";
}

std::string WordsAfterEmptyRow()
{
    std::string rtf = "{\\rtf1\\cell\\row\\intbl";
    for (int i = 0; i < 50; ++i)
        rtf += " v" + std::to_string(i) + "x";
    return rtf + "\\row}";
}

INSTANTIATE_TEST_SUITE_P(Tables, PdfTallCells,
    ::testing::Values(
        TTallCellCase { "ExactLineHeight", "exact.rtf",
            "{\\rtf1\\ansi\\trowd\\cellx4000\\pard\\intbl\\sl-15840\\slmult0 one\\par two\\cell\\row\\pard "
            "after\\par}",
            3, { { 1, "one" }, { 2, "two" }, { 3, "after" } } },
        TTallCellCase { "AtLeastLineHeight", "atleast.rtf",
            "{\\rtf1\\ansi\\trowd\\cellx4000\\pard\\intbl\\sl15840\\slmult0 one\\par two\\cell\\row\\pard "
            "after\\par}",
            3, { { 1, "one" }, { 2, "two" }, { 3, "after" } } },
        TTallCellCase { "WebPageLineHeight", "tall.html",
            "<html><head><style>p{line-height:11in}</style></head><body><table><tr><td><p>one</p><p>two</p>"
            "</td></tr></table></body></html>",
            3, { { 1, "one" }, { 2, "two" } } },
        TTallCellCase {
            "RowWithoutCells", "norow.rtf", WordsAfterEmptyRow(), 2, { { 1, "v0x" }, { 2, "v49x" } } },
        TTallCellCase { "CellOverFourPages", "long.rtf", WordsCell(), 4,
            { { 1, "w0x" }, { 4, "w149x" }, { 4, "after" } } }),
    [](const auto& info) { return std::string(info.param.name); });

// A section with a title page of its own: laid out page by page, only its first page shows the
// first-page footer, every later page the other one (the first page's layout, dropped once painted,
// used to count as not laid out yet, and every page from the third on took the first-page footer).
TEST_F(PdfExportTest, OnlyTheFirstPageOfASectionWithATitlePageHasItsFooter)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\titlepg"
                      "{\\footerf\\pard\\qc FIRSTFOOT\\par}{\\footer\\pard\\qc OTHERFOOT\\par}";
    for (int i = 0; i < 200; ++i)
        rtf += "\\pard Paragraph " + std::to_string(i)
            + " of the body, long enough to fill a line or two of the page.\\par";
    rtf += "}";
    const auto file = temp / "title.rtf";
    test::WriteBytes(file, rtf);
    test::TLoaded loaded = test::LoadFile(file);
    ASSERT_TRUE(loaded.ok);
    const auto out = temp / "title.pdf";
    ASSERT_TRUE(ExportToPdf(*loaded.doc, out, TPDFDoc_Options {}));
    PaginateToEnd(*loaded.doc);
    const int32_t pages = PageCount(*loaded.doc);
    ASSERT_GE(pages, 4);
    for (int32_t i = 0; i < pages; ++i) {
        const std::string text = PdfPageText(out, i + 1);
        EXPECT_NE(text.find(i == 0 ? "FIRSTFOOT" : "OTHERFOOT"), std::string::npos) << "page " << i + 1;
        EXPECT_EQ(text.find(i == 0 ? "OTHERFOOT" : "FIRSTFOOT"), std::string::npos) << "page " << i + 1;
    }
}

// A document in a window is laid out at the export's zoom and put back: zoom, resolution and the
// pages' pixel size are those of before.
TEST_F(PdfExportTest, ADocumentInAWindowGetsItsViewBack)
{
    auto doc = NewDocWithForm();
    TDocOpeningOptions options;
    options.Format = 7;
    options.FileName = Fixture();
    ASSERT_TRUE(LoadDocument(*doc, options));
    Paginate(*doc, 0, 0x7FFFFFFF);
    ArrangePages(*doc);
    const TRect page = PagePixelRect(*doc, 0);
    const int32_t zoom = doc->Zoom, ppi = doc->PixelsPerInchY;
    ASSERT_TRUE(ExportToPdf(*doc, temp / "window.pdf", TPDFDoc_Options {}));
    EXPECT_EQ(doc->Zoom, zoom);
    EXPECT_EQ(doc->PixelsPerInchY, ppi);
    EXPECT_EQ(PagePixelRect(*doc, 0).Width(), page.Width());
    EXPECT_EQ(PagePixelRect(*doc, 0).Height(), page.Height());
    TPdfFileReader pdf(ReadFileBytes(temp / "window.pdf"));
    EXPECT_EQ(pdf.Error(), "");
}

TEST_F(PdfExportTest, AFileThatCannotBeCreatedIsReportedAndNothingIsWritten)
{
    test::TLoaded loaded = test::LoadFile(Fixture());
    ASSERT_TRUE(loaded.ok);
    const auto out = temp / "missing-folder" / "out.pdf";
    EXPECT_FALSE(ExportToPdf(*loaded.doc, out, TPDFDoc_Options {}));
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_NE(messages.shown.back().text.find("Cannot create file"), std::string::npos)
        << messages.shown.back().text;
    // ... and says why.
    EXPECT_NE(messages.shown.back().text.find("\r\rNo such file or directory"), std::string::npos)
        << messages.shown.back().text;
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(loaded.doc->PdfOutput, nullptr);
}

// A full disk while the file is written is named as the reason, and an earlier file stays whole.
TEST_F(PdfExportTest, AFullDiskIsReportedAndTheEarlierFileStays)
{
    test::TLoaded loaded = test::LoadFile(Fixture());
    ASSERT_TRUE(loaded.ok);
    const auto out = temp / "out.pdf";
    test::WriteBytes(out, "earlier");
    InjectFileFault(TFileStep::Write, ENOSPC);
    EXPECT_FALSE(ExportToPdf(*loaded.doc, out, TPDFDoc_Options {}));
    ClearFileFault();
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_NE(
        messages.shown.back().text.find("There is not enough free space on the disk."), std::string::npos)
        << messages.shown.back().text;
    EXPECT_EQ(ReadFileBytes(out), "earlier");
}

} // namespace
} // namespace vel
