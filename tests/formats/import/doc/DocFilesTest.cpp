// Word binary documents written by LibreOffice (from small RTF and DOCX sources of our own), read
// through the load method as the program reads them, laid out and painted as doctool render paints a
// page: header styles, tracked deletions, form tables, heading numbers, drawn shapes, text boxes,
// hyperlink formatting, picture settings and lowered text.
#include "TestPaths.h"
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "document/paint/view/ViewPainter.h"
#include "document/pictures/PictureSettings.h"
#include "document/pictures/Shape.h"
#include "document/tables/TableRow.h"
#include "formats/export/ExportTestSupport.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/doc/DocTestSupport.h"
#include "formats/import/rtf/PictureTestSupport.h"
#include "platform/TextConv.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CairoCanvas.h"
#include "support/CorpusCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kDocFormat = 1;

fs::path Fixture(const std::string& name)
{
    return fs::path(VEL_SOURCE_DIR) / "tests/formats/import/doc/data" / name;
}

std::string FontName(const TCharFormat& format)
{
    const TRegFont* font = FontManager()->Font(format.Font());
    if (!font)
        return {};
    std::string name;
    for (const char16_t c : font->Name)
        name += char(c);
    return name;
}

// The paragraphs of the story a header or footer mark encloses.
std::vector<const TPar*> StoryPars(const TDoc& doc, const TField* mark)
{
    std::vector<const TPar*> pars;
    if (!mark)
        return pars;
    for (int32_t p = mark->Range.Start.Par; p <= mark->Range.End.Par && p < doc.ParCount(); ++p)
        pars.push_back(doc.ParAt(p));
    return pars;
}

// The share of the page picture's pixels that pass a test.
int CountPixels(const TBitmap& bitmap, const std::function<bool(uint32_t)>& test)
{
    int n = 0;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x)
            n += test(bitmap.Pixel(x, y) & 0xFFFFFF) ? 1 : 0;
    return n;
}

class DocFiles : public ImportTest {
protected:
    // The file copied to the test's folder (the loaded document keeps its file open) and read for
    // layout, as the program opens it.
    std::unique_ptr<TDoc> Open(const std::string& name)
    {
        const fs::path copy = temp / name;
        fs::copy_file(Fixture(name), copy, fs::copy_options::overwrite_existing);
        return LoadForLayout(copy);
    }

    std::unique_ptr<TBitmap> FirstPage(TDoc& doc)
    {
        LayOutForPagePictures(doc, 100);
        std::unique_ptr<TBitmap> bitmap;
        EXPECT_TRUE(PaintPagePicture(doc, 0, 100, bitmap));
        return bitmap;
    }

    std::string AllText(const TDoc& doc)
    {
        std::string text;
        for (const std::string& line : ParTexts(doc))
            text += line + "\n";
        return text;
    }
};

// Header and footer text without formatting of its own takes its style's font (Times New Roman
// 10 pt), as body text does; a DOC we write of it keeps that font and lays out to the same pages.
TEST_F(DocFiles, HeaderAndFooterTextTakesItsStylesFont)
{
    auto doc = Open("header-style-font.doc");
    ASSERT_TRUE(doc);
    ASSERT_FALSE(doc->Sections.empty());
    auto check = [](const TDoc& d, const std::string& when) {
        const TSection& section = *d.Sections.front();
        for (const TField* mark : { section.Header, section.Footer }) {
            const auto pars = StoryPars(d, mark);
            ASSERT_FALSE(pars.empty()) << when;
            const TCharFormat format = pars.front()->CharFormatAt(0);
            EXPECT_EQ(FontName(format), "Times New Roman") << when << ": " << ParText(*pars.front());
            EXPECT_EQ(format[csSize], 20) << when << ": " << ParText(*pars.front());
        }
    };
    check(*doc, "read");
    LayOutForPagePictures(*doc, 100);
    const int32_t pages = PageCount(*doc);
    const fs::path written = temp / "written.doc";
    WriteBytes(written, SaveToMemory(*doc, kDocFormat));
    FreeLayout(*doc);
    auto back = LoadForLayout(written);
    ASSERT_TRUE(back);
    check(*back, "written and read again");
    LayOutForPagePictures(*back, 100);
    EXPECT_EQ(PageCount(*back), pages);
    FreeLayout(*back);
}

// A paragraph whose text and mark were deleted with changes tracked goes; the paragraphs after it
// stay, whole.
TEST_F(DocFiles, DeletedParagraphMarkLeavesTheTextAfterIt)
{
    auto doc = Open("deleted-paragraph-mark.doc");
    ASSERT_TRUE(doc);
    const std::string text = AllText(*doc);
    EXPECT_NE(text.find("Alpha paragraph kept."), std::string::npos) << text;
    EXPECT_NE(text.find("Bravo follows the deletion."), std::string::npos) << text;
    EXPECT_NE(text.find("Charlie is the last paragraph."), std::string::npos) << text;
    EXPECT_EQ(text.find("Deleted words"), std::string::npos) << text;
}

// Tracked deletions are left out wherever they stand: beside a date field, in a deleted paragraph
// mark, in a table cell, a header and a footnote (a DOC LibreOffice wrote of a DOCX with those
// deletions), and inside a hyperlink's result that reads "September 1728" where only "28" is live
// (the same kind of DOC with its character runs marked deleted there). The live text stays whole.
TEST_F(DocFiles, TrackedDeletionsAreLeftOutInEveryStory)
{
    struct TCase {
        const char* file;
        std::vector<std::string> kept;
        std::vector<std::string> gone;
    };
    const TCase cases[] = {
        { "deletions-in-stories.doc",
            { "Beside: ", "Joined paragraph.", "A3", "Last paragraph.", "Header text", " Foot note" },
            { "September", "deleted", "cellgone", "DELETEDTAIL", "HDRDELETED", "FOOTDELETED" } },
        { "deletion-in-field-result.doc", { "Before 28 after.", "Second paragraph with words kept." },
            { "September", "MARKED" } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.file);
        auto doc = Open(c.file);
        ASSERT_TRUE(doc);
        const std::string text = AllText(*doc);
        for (const std::string& live : c.kept)
            EXPECT_NE(text.find(live), std::string::npos) << live << " in\n" << text;
        for (const std::string& deleted : c.gone)
            EXPECT_EQ(text.find(deleted), std::string::npos) << deleted << " in\n" << text;
    }
}

// A fast-saved file's text comes from pieces in text order, whatever their order in the file: Unicode
// pieces, an 8-bit piece stored after all of them (its accented letters in code page 1252, a
// paragraph mark inside it), and a piece made bold by a property modifier of the piece table (a DOC
// LibreOffice wrote, its piece table rewritten so). LibreOffice reads the same text.
TEST_F(DocFiles, FastSavedPiecesReadInTextOrder)
{
    auto doc = Open("fast-saved-pieces.doc");
    ASSERT_TRUE(doc);
    const std::vector<std::string> texts = ParTexts(*doc);
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], "The first paragraph holds the words available on request and more.<2>");
    EXPECT_EQ(texts[1], "Second paragraph: prices will be sent to you when the order is placed.<2>");
    EXPECT_EQ(
        texts[2], "Third paragraph \u00E9t\u00E9 caf\u00E9 na\u00EFve with accents in the 8-bit range.<2>");
    EXPECT_EQ(texts[3], "Fourth paragraph closes the text of this small document.<2>");
    // The modified piece starts inside the third paragraph, at "ith accents".
    const TPar& third = *doc->ParAt(2);
    const int32_t split
        = int32_t(std::u16string(u"Third paragraph \u00E9t\u00E9 caf\u00E9 na\u00EFve w").size());
    EXPECT_NE(third.CharFormatAt(split - 1)[csBold], 1);
    EXPECT_EQ(third.CharFormatAt(split)[csBold], 1);
    EXPECT_EQ(doc->ParAt(3)->CharFormatAt(0)[csBold], 1);
    EXPECT_NE(doc->ParAt(0)->CharFormatAt(0)[csBold], 1);
}

// A form table: a navy label cell with white bold text, a grey cell, and a cell merged down over two
// rows. The shadings reach the rows, the merge holds, and the white label shows on its navy ground.
TEST_F(DocFiles, FormTableKeepsShadingsAndItsVerticalMerge)
{
    auto doc = Open("form-table.doc");
    ASSERT_TRUE(doc);
    const std::vector<const TTableRow*> rows = RowsOf(*doc);
    ASSERT_EQ(rows.size(), 2u);
    const TRowFormat& first = rows[0]->Format;
    const TRowFormat& second = rows[1]->Format;
    ASSERT_EQ(first.CellCount, 3);
    EXPECT_EQ(first.Cells[0].BackColor & 0xFFFFFF, 0x64381F) << std::hex << first.Cells[0].BackColor;
    EXPECT_EQ(first.Cells[1].BackColor & 0xFFFFFF, 0xBFBFBF) << std::hex << first.Cells[1].BackColor;
    EXPECT_EQ(second.Cells[0].BackColor & 0xFFFFFF, 0x64381F) << std::hex << second.Cells[0].BackColor;
    EXPECT_TRUE(first.Cells[2].Merged && first.Cells[2].MergeFirst);
    EXPECT_TRUE(second.Cells[2].Merged && !second.Cells[2].MergeFirst);
    // The first row is one line high, as the second.
    const auto page = FirstPage(*doc);
    ASSERT_TRUE(page);
    auto navy = [](uint32_t rgb) { return rgb == 0x1F3864; };
    auto white = [](uint32_t rgb) { return rgb == 0xFFFFFF; };
    // Navy ground, and white letters on it: inside the navy cells' bounding box some white remains.
    int32_t left = INT32_MAX, right = -1, top = INT32_MAX, bottom = -1;
    for (int32_t y = 0; y < page->Height(); ++y)
        for (int32_t x = 0; x < page->Width(); ++x)
            if (navy(page->Pixel(x, y) & 0xFFFFFF)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no navy cell drawn";
    int whiteInside = 0;
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x)
            whiteInside += white(page->Pixel(x, y) & 0xFFFFFF);
    EXPECT_GT(whiteInside, 20) << "the white label does not show on its cell";
    // Two rows of one line each: the navy block is about two lines high (12 pt lines at 96 dpi).
    EXPECT_LT(bottom - top, 60);
    EXPECT_GT(CountPixels(*page, [](uint32_t rgb) { return rgb == 0xBFBFBF; }), 200);
    FreeLayout(*doc);
}

// A heading in a numbered heading style, taken out of the numbering, does not count: the headings
// after it are numbered 1 and 1.1, as the file says.
TEST_F(DocFiles, UnnumberedHeadingDoesNotCountInTheHeadingNumbers)
{
    auto doc = Open("heading-numbers.doc");
    ASSERT_TRUE(doc);
    LayOutForPagePictures(*doc, 100);
    std::vector<std::string> labels;
    for (const auto& par : doc->Pars) {
        const TPar* label = par->HasListLabel() ? par->LabelPar() : nullptr;
        std::string text;
        if (label)
            for (const std::string& line : { ParText(*label) })
                text = line;
        labels.push_back(text.substr(0, text.find_first_of("\t<")));
    }
    const std::vector<std::string> texts = ParTexts(*doc);
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(labels[0], "") << texts[0];
    EXPECT_EQ(labels[2], "1") << texts[2];
    EXPECT_EQ(labels[3], "1.1") << texts[3];
    FreeLayout(*doc);
}

// Drawn shapes (a red outlined rectangle, a teal filled one and a navy banner) are kept as
// pictures of themselves and painted where they stand.
// A floating picture another program saved from a VML drawing stays a picture, as its RTF twin holds
// one (there inline, in a SHAPE field): the DOC's JPEG at the size of its anchor's rectangle.
TEST_F(DocFiles, FloatingPictureSavedFromVmlIsKept)
{
    const test::TLoaded doc = test::LoadFile(test::CorpusDir() / "libreoffice" / "doc" / "image_vml.doc");
    const test::TLoaded rtf = test::LoadFile(test::CorpusDir() / "libreoffice" / "rtf" / "image_vml.rtf");
    ASSERT_TRUE(doc.ok);
    ASSERT_TRUE(rtf.ok);
    const auto pictures = test::PicturesInText(*doc.doc);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(test::PicturesInText(*rtf.doc).size(), 1u);
    EXPECT_TRUE(pictures[0].floating);
    const TShapeProps& props = pictures[0].shape->Props;
    EXPECT_EQ(props.PositionRect.Width(), 2525);
    EXPECT_EQ(props.PositionRect.Height(), 3747);
    EXPECT_EQ(pictures[0].shape->Graphic->PictureKind, pkJpeg);
    const std::vector<uint8_t> bytes = test::DataFileBytes(*pictures[0].shape->Graphic);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8) << "a JPEG starts with its SOI marker";
}

TEST_F(DocFiles, DrawnShapesArePainted)
{
    auto doc = Open("drawn-shapes.doc");
    ASSERT_TRUE(doc);
    int drawn = 0;
    for (const auto& shape : doc->Shapes)
        drawn += shape && shape->Graphic && shape->Graphic->PictureKind == pkSvg;
    EXPECT_GE(drawn, 3);
    const auto page = FirstPage(*doc);
    ASSERT_TRUE(page);
    EXPECT_GT(CountPixels(*page, [](uint32_t rgb) { return rgb == 0x008080; }), 1000) << "teal rectangle";
    EXPECT_GT(
        CountPixels(*page,
            [](uint32_t rgb) { return (rgb >> 16) > 200 && ((rgb >> 8) & 0xFF) < 60 && (rgb & 0xFF) < 60; }),
        100)
        << "red outline";
    FreeLayout(*doc);
}

// A navy text box holding white text stands as its text at its anchor: the paragraphs take the
// box's fill as their shading, so the white letters show on navy instead of vanishing on the page.
TEST_F(DocFiles, TextOfAFilledTextBoxStaysReadable)
{
    auto doc = Open("text-box-banner.doc");
    ASSERT_TRUE(doc);
    const TPar* banner = nullptr;
    for (const auto& par : doc->Pars)
        if (PlainParText(*par).find("WHITE BANNER TEXT") != std::string::npos)
            banner = par.get();
    ASSERT_NE(banner, nullptr) << AllText(*doc);
    EXPECT_EQ(banner->Format.Get(ppShading), 0x643720) << std::hex << banner->Format.Get(ppShading);
    const auto page = FirstPage(*doc);
    ASSERT_TRUE(page);
    // The navy band holds white letters.
    int32_t top = INT32_MAX, bottom = -1;
    for (int32_t y = 0; y < page->Height(); ++y)
        if ((page->Pixel(page->Width() / 2, y) & 0xFFFFFF) == 0x203764)
            top = std::min(top, y), bottom = std::max(bottom, y);
    ASSERT_GE(bottom, 0) << "no navy band";
    int white = 0;
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = 0; x < page->Width() / 2; ++x)
            white += (page->Pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_GT(white, 100);
    FreeLayout(*doc);
}

// A text box anchored inside a word ("avai|lable") leaves the word and its paragraph whole: the box's
// paragraphs follow the paragraph that anchors it.
TEST_F(DocFiles, TextBoxAnchoredInsideAWordDoesNotSplitIt)
{
    auto doc = Open("text-box-inside-a-word.doc");
    ASSERT_TRUE(doc);
    std::vector<std::string> texts;
    for (const auto& par : doc->Pars)
        if (const std::string text = PlainParText(*par); !text.empty())
            texts.push_back(text);
    EXPECT_EQ(texts,
        std::vector<std::string>({ "First paragraph.", "Copies are available to you on request.",
            "Boxed note one.", "Boxed note two.", "Last paragraph." }))
        << AllText(*doc);
}

// A hyperlink's result keeps its own italic and smaller size over the link's character style, in
// the file LibreOffice wrote (style first) and in the same file with the style's property written
// after the run's own.
class DocHyperlinkFiles : public DocFiles, public ::testing::WithParamInterface<const char*> { };

TEST_P(DocHyperlinkFiles, ResultKeepsItsOwnFormatting)
{
    auto doc = Open(GetParam());
    ASSERT_TRUE(doc);
    const TPar& par = *doc->Pars.front();
    const std::string text = PlainParText(par);
    const size_t at = text.find("small italic link");
    ASSERT_NE(at, std::string::npos) << text;
    const TCharFormat link = par.CharFormatAt(int32_t(at) + 2);
    EXPECT_EQ(link[csItalic], 1);
    EXPECT_EQ(link[csSize], 16);
    const TCharFormat before = par.CharFormatAt(1);
    EXPECT_NE(before[csItalic], 1);
    EXPECT_EQ(before[csSize], 24);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DocHyperlinkFiles, ::testing::Values("hyperlink-format.doc", "hyperlink-style-last.doc"));

// Pictures set to greyscale, black and white and washed out are painted so; the last one, without
// settings, in its colours (red left, blue right).
TEST_F(DocFiles, PictureSettingsChangeHowThePictureIsPainted)
{
    auto doc = Open("picture-settings.doc");
    ASSERT_TRUE(doc);
    std::vector<TShape*> shapes;
    for (const auto& shape : doc->Shapes)
        if (shape)
            shapes.push_back(shape.get());
    ASSERT_EQ(shapes.size(), 4u);
    auto paint = [](TShape& shape) {
        TBitmap bitmap(40, 20);
        bitmap.Fill(0xFFFFFF);
        {
            TCairoCanvas canvas(bitmap);
            TPicturePaint request { &canvas, { 0, 0, 40, 20 } };
            shape.Paint(request);
            canvas.Flush();
        }
        return std::pair<uint32_t, uint32_t>(bitmap.Pixel(5, 10) & 0xFFFFFF, bitmap.Pixel(35, 10) & 0xFFFFFF);
    };
    auto isGrey
        = [](uint32_t rgb) { return (rgb >> 16) == ((rgb >> 8) & 0xFF) && (rgb & 0xFF) == (rgb >> 16); };
    const auto gray = paint(*shapes[0]);
    EXPECT_TRUE(isGrey(gray.first) && isGrey(gray.second)) << std::hex << gray.first << " " << gray.second;
    EXPECT_NE(gray.first, gray.second) << "red and blue are different greys";
    const auto bw = paint(*shapes[1]);
    EXPECT_TRUE(bw.first == 0 || bw.first == 0xFFFFFF) << std::hex << bw.first;
    EXPECT_TRUE(bw.second == 0 || bw.second == 0xFFFFFF) << std::hex << bw.second;
    const auto washed = paint(*shapes[2]);
    EXPECT_GT(washed.first & 0xFF, 0x80u) << std::hex << washed.first << ": lighter than pure red";
    EXPECT_GT((washed.first >> 16) & 0xFF, 0xC0u) << std::hex << washed.first;
    const auto plain = paint(*shapes[3]);
    EXPECT_EQ(plain.first, 0xFF0000u) << std::hex << plain.first;
    EXPECT_EQ(plain.second, 0x0000FFu) << std::hex << plain.second;
    // A DOC we write keeps the settings.
    const fs::path written = temp / "written.doc";
    WriteBytes(written, SaveToMemory(*doc, kDocFormat));
    auto back = LoadForLayout(written);
    ASSERT_TRUE(back);
    std::vector<const TShape*> again;
    for (const auto& shape : back->Shapes)
        if (shape)
            again.push_back(shape.get());
    ASSERT_EQ(again.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        for (const int32_t id : { spPictureGray, spPictureBiLevel, spPictureBrightness, spPictureContrast })
            EXPECT_EQ(again[i]->Props.GetProp(id), shapes[i]->Props.GetProp(id))
                << "picture " << i << ", property " << id;
}

// Text lowered by 10 pt (and a picture on the baseline beside it): painted 10 pt below the baseline,
// where the line's layout made room for it, as LibreOffice draws the file; equation objects are
// lowered the same way.
TEST_F(DocFiles, LoweredTextIsPaintedAsFarDownAsItsOffset)
{
    auto doc = Open("lowered-text.doc");
    ASSERT_TRUE(doc);
    auto page = FirstPage(*doc);
    ASSERT_TRUE(page);
    const double dpi = page->Width() / 8.5;
    // The inked columns of the page's top third, in groups apart by more than a tenth of an inch;
    // each group's lowest inked row.
    const int32_t rows = page->Height() / 3;
    std::vector<std::pair<int32_t, int32_t>> groups; // last column, lowest row
    int32_t gap = page->Width();
    for (int32_t x = 0; x < page->Width(); ++x) {
        int32_t lowest = -1;
        for (int32_t y = 0; y < rows; ++y)
            if ((page->Pixel(x, y) & 0xFF) < 100)
                lowest = y;
        if (lowest < 0) {
            ++gap;
            continue;
        }
        if (gap > dpi / 10)
            groups.push_back({ x, lowest });
        groups.back() = { x, std::max(groups.back().second, lowest) };
        gap = 0;
    }
    ASSERT_EQ(groups.size(), 3u) << "normal text, lowered text, picture";
    const int32_t baseline = groups[0].second;
    EXPECT_NEAR(groups[1].second - baseline, 10 * dpi / 72, 2) << "lowered text";
    EXPECT_NEAR(groups[2].second, baseline, 2) << "picture on the baseline";
    FreeLayout(*doc);
}

// The East Asian editions of Word 6.0/95 sign their files with their own number: such a file opens as
// a Word 6.0/95 document.
TEST_F(DocFiles, EastAsianWord95SignatureOpensAsWord95)
{
    std::ifstream in(CorpusDir() / "poi" / "Word6_sections2.doc", std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    std::string bytes = read.str();
    ASSERT_GT(bytes.size(), 1024u);
    // The main stream starts on a sector of the compound file with the Word 6.0/95 signature.
    size_t at = std::string::npos;
    for (size_t offset = 512; offset + 4 <= bytes.size(); offset += 512)
        if (uint8_t(bytes[offset]) == 0xDC && uint8_t(bytes[offset + 1]) == 0xA5) {
            at = offset;
            break;
        }
    ASSERT_NE(at, std::string::npos);
    WriteBytes(temp / "word95.doc", bytes);
    bytes[at] = char(0x99);
    bytes[at + 1] = char(0xA6);
    WriteBytes(temp / "east-asian.doc", bytes);
    const TLoaded word95 = LoadFile(temp / "word95.doc");
    ASSERT_TRUE(word95.ok);
    ASSERT_EQ(word95.doc->FormatCode, kDocFormat);
    const TLoaded eastAsian = LoadFile(temp / "east-asian.doc");
    ASSERT_TRUE(eastAsian.ok);
    EXPECT_EQ(eastAsian.doc->FormatCode, kDocFormat);
    EXPECT_EQ(ParTexts(*eastAsian.doc), ParTexts(*word95.doc));
}

// Word 6.0/95 tables merge cells across with the same cell flags as later files: the price lists'
// title rows are one wide cell, their heading rows five, and the documents lay out to two pages, as
// LibreOffice lays them out.
TEST_F(DocFiles, Word95CellsMergedAcrossMakeOneCell)
{
    for (const char* name : { "Bug49933.doc", "word95err.doc" }) {
        auto doc = LoadForLayout(PrivateCopy(CorpusDir() / "poi" / name));
        ASSERT_TRUE(doc) << name;
        const std::vector<const TTableRow*> rows = RowsOf(*doc);
        ASSERT_GE(rows.size(), 3u) << name;
        EXPECT_EQ(rows[0]->Format.CellCount, 1) << name;
        EXPECT_EQ(rows[1]->Format.CellCount, 5) << name;
        EXPECT_EQ(rows[2]->Format.CellCount, 5) << name;
        LayOutForPagePictures(*doc, 100);
        EXPECT_EQ(PageCount(*doc), 2) << name;
        FreeLayout(*doc);
    }
}

// A watermark: WordArt in the header, turned 315 degrees, black at half opacity, centred on the page.
// It prints as a grey band across the middle of the page, clear of the title at the top, and a DOC we
// write of it keeps it.
TEST_F(DocFiles, WatermarkPrintsTurnedAndSeeThrough)
{
    auto grey = [](uint32_t rgb) {
        const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
        return r == g && g == b && r >= 0x78 && r <= 0x88;
    };
    auto check = [&](TDoc& doc, const std::string& when) {
        const auto page = FirstPage(doc);
        ASSERT_TRUE(page) << when;
        const int32_t band = page->Height() / 8;
        int top = 0, middle = 0;
        for (int32_t y = 0; y < page->Height(); ++y)
            for (int32_t x = 0; x < page->Width(); ++x)
                if (grey(page->Pixel(x, y) & 0xFFFFFF)) {
                    top += y < band ? 1 : 0;
                    middle += y >= 3 * band && y < 6 * band ? 1 : 0;
                }
        EXPECT_GT(middle, 5000) << when << ": no see-through watermark across the page";
        EXPECT_LT(top, 200) << when << ": the watermark covers the title";
        FreeLayout(doc);
    };
    auto doc = LoadForLayout(PrivateCopy(CorpusDir() / "poi" / "watermark.doc"));
    ASSERT_TRUE(doc);
    check(*doc, "read");
    const fs::path written = temp / "watermark-written.doc";
    WriteBytes(written, SaveToMemory(*doc, kDocFormat));
    auto back = LoadForLayout(written);
    ASSERT_TRUE(back);
    check(*back, "written and read again");
}

struct TDocRunCase {
    const char* file;
    int32_t par;
    int prop;
    const char* on; // per character of the paragraph (its mark too): 1 where the property is set
};

class DocRunBoundaries : public ImportTest, public ::testing::WithParamInterface<TDocRunCase> { };

// Plain text is read a stretch at a time up to the next run, bookmark or note reference: every
// character still takes the format of its own run, the first and the last of a run too.
TEST_P(DocRunBoundaries, EveryCharacterTakesItsRunsFormat)
{
    TLoaded loaded = LoadFile(CorpusDir() / GetParam().file);
    ASSERT_TRUE(loaded.ok);
    const TPar* par = loaded.doc->ParAt(GetParam().par);
    ASSERT_NE(par, nullptr);
    std::string on;
    for (int32_t i = 0; i < par->CharCount; ++i)
        on += par->CharFormatAt(i)[GetParam().prop] != 0 ? '1' : '0';
    EXPECT_EQ(on, GetParam().on) << ParText(*par);
}

INSTANTIATE_TEST_SUITE_P(Corpus, DocRunBoundaries,
    ::testing::Values(
        // "Regular text italics bold bold italics."
        TDocRunCase { "libreoffice/doc/inline_formatting.doc", 0, csItalic,
            "0000000000000111111100000011111111111100" },
        TDocRunCase {
            "libreoffice/doc/inline_formatting.doc", 0, csBold, "0000000000000000000001111111111111111100" },
        // "This is Small Caps, and this is strikethrough."
        TDocRunCase { "libreoffice/doc/inline_formatting.doc", 2, csSmallCaps,
            "00000000111111111100000000000000000000000000000" },
        TDocRunCase { "libreoffice/doc/inline_formatting.doc", 2, csStrike,
            "00000000000000000000000000000000111111111111100" }));

// Bookmarks and note references in the middle of a run start where their character stands.
TEST_F(DocFiles, MarksInsideARunStartAtTheirCharacter)
{
    struct TMarkCase {
        const char* file;
        uint8_t kind;
        const char16_t* before; // the paragraph's text before the mark ends so
    };
    for (const TMarkCase& c :
        { TMarkCase { "libreoffice/doc/notes.doc", uint8_t(mkNoteReference), u"Test footnote." },
            TMarkCase { "libreoffice/doc/notes.doc", uint8_t(mkNoteReference), u" Test endnote." },
            TMarkCase {
                "libreoffice/doc/track_changes_deletion.doc", uint8_t(mkBookmark), u"text with a" } }) {
        TLoaded loaded = LoadFile(CorpusDir() / c.file);
        ASSERT_TRUE(loaded.ok) << c.file;
        bool found = false;
        for (const auto& mark : loaded.doc->Marks) {
            const TPar* par = loaded.doc->ParAt(mark->Range.Start.Par);
            if (mark->Kind != c.kind || !par)
                continue;
            const std::u16string text(par->GetText(), size_t(mark->Range.Start.Offset));
            found = found || text.ends_with(c.before);
        }
        EXPECT_TRUE(found) << c.file << " " << Utf16ToUtf8(c.before);
    }
}

} // namespace
} // namespace vel::test
