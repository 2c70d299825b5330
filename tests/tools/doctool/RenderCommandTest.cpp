// `doctool render` on real files: every page it writes reads back as the very picture the page
// painter makes of the same document, so the fast PNG encoding loses nothing that comparisons need.
#include "RenderCommand.h"

#include "tools/doctool/InkBands.h"

#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/Zoom.h"
#include "document/paint/view/ViewPainter.h"
#include "formats/export/pdf/PdfExport.h"
#include "formats/export/pdf/PdfOptions.h"
#include "formats/import/load/DocLoad.h"
#include "platform/graphics/Bitmap.h"
#include "support/CorpusCopy.h"
#include "support/EngineFixture.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace vel {
namespace {

struct TRenderCase {
    const char* name;
    const char* corpusFile;
    const char* zoom;
    int32_t blankPages = 0; // pages the document leaves empty (the back of a title page)
};

// Renders the file with doctool at the zoom, then lays the same document out whole and paints each
// page in memory: every picture written must hold exactly the painted page, and there must be no
// picture beyond the last page. Answers the page count.
int32_t ExpectPagesAsPainted(const std::filesystem::path& source, const char* zoom, int32_t blankPages)
{
    const auto outDir = test::NewDocumentFolder("render-command");
    std::string sourceArg = source.string(), outArg = outDir.string();
    std::vector<char*> args = { sourceArg.data(), outArg.data() };
    std::string zoomFlag = "--zoom", zoomArg = zoom;
    args.push_back(zoomFlag.data());
    args.push_back(zoomArg.data());
    EXPECT_EQ(RunRenderCommand(int(args.size()), args.data()), 0);

    auto doc = NewDocWithForm();
    TDocOpeningOptions options;
    options.Format = 7;
    options.FileName = source;
    EXPECT_TRUE(LoadDocument(*doc, options));
    LayOutForPagePictures(*doc, std::atoi(zoom));
    const int32_t pages = PageCount(*doc);
    EXPECT_GT(pages, 0);
    int32_t inked = 0;
    for (int32_t i = 0; i < pages; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "page-%03d.png", i + 1);
        auto written = TBitmap::ReadPng(outDir / name);
        std::unique_ptr<TBitmap> painted;
        EXPECT_TRUE(PaintPagePicture(*doc, i, std::atoi(zoom), painted));
        if (!written || !painted) {
            ADD_FAILURE() << name << " missing";
            continue;
        }
        if (written->Width() != painted->Width() || written->Height() != painted->Height()) {
            ADD_FAILURE() << name << " has another size";
            continue;
        }
        int32_t differing = 0, dark = 0;
        for (int32_t y = 0; y < painted->Height(); ++y)
            for (int32_t x = 0; x < painted->Width(); ++x) {
                const uint32_t p = painted->Pixel(x, y) & 0xFFFFFF;
                differing += (written->Pixel(x, y) & 0xFFFFFF) != p;
                dark += (p & 0xFF) < 0x80;
            }
        EXPECT_EQ(differing, 0) << name;
        inked += dark > 0;
    }
    EXPECT_EQ(inked, pages - blankPages) << "pages showing nothing";
    char beyond[32];
    std::snprintf(beyond, sizeof beyond, "page-%03d.png", pages + 1);
    EXPECT_FALSE(std::filesystem::exists(outDir / beyond));
    FreeLayout(*doc);
    std::error_code ec;
    std::filesystem::remove_all(outDir, ec);
    return pages;
}

class RenderCommandFiles : public test::EngineTest, public ::testing::WithParamInterface<TRenderCase> { };

TEST_P(RenderCommandFiles, PagesReadBackAsPainted)
{
    const TRenderCase& c = GetParam();
    ExpectPagesAsPainted(test::PrivateCopy(test::CorpusDir() / c.corpusFile), c.zoom, c.blankPages);
}

INSTANTIATE_TEST_SUITE_P(Corpus, RenderCommandFiles,
    ::testing::Values(TRenderCase { "PictureAtFullSize", "libreoffice/rtf/image.rtf", "100" },
        TRenderCase { "FootnoteAtHalfSize", "pandoc/rtf/footnote.rtf", "50" },
        // Pictures are painted over bitmaps of earlier pages and written beside the painting, and each
        // file still holds its own page.
        TRenderCase { "SeveralPagesInTurn", "pandoc/docx/0_level_headers.docx", "100", 1 }),
    [](const auto& info) { return std::string(info.param.name); });

struct TTallCellRender {
    const char* name;
    const char* file;
    const char* bytes;
    int32_t pages;
    int32_t blankPages;
};

class RenderCommandTallCells : public test::EngineTest,
                               public ::testing::WithParamInterface<TTallCellRender> { };

// A table cell holding lines taller than the page, and a row without cells before the text of a table
// row: render writes the pages of the whole layout and stops (it used to write pictures for ever).
TEST_P(RenderCommandTallCells, PicturesAreThePagesOfTheWholeLayout)
{
    const TTallCellRender& c = GetParam();
    const auto folder = test::NewDocumentFolder("render-tall");
    const auto source = folder / c.file;
    std::ofstream(source, std::ios::binary) << c.bytes;
    EXPECT_EQ(ExpectPagesAsPainted(source, "100", c.blankPages), c.pages);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

INSTANTIATE_TEST_SUITE_P(Tables, RenderCommandTallCells,
    ::testing::Values(
        TTallCellRender { "ExactLineHeight", "exact.rtf",
            "{\\rtf1\\ansi\\trowd\\cellx4000\\pard\\intbl\\sl-15840\\slmult0 one\\par two\\cell\\row\\pard "
            "after\\par}",
            3, 0 },
        TTallCellRender { "WebPageLineHeight", "tall.html",
            "<html><head><style>p{line-height:11in}</style></head><body><table><tr><td><p>one</p><p>two</p>"
            "</td></tr></table></body></html>",
            3, 1 },
        TTallCellRender { "RowWithoutCells", "norow.rtf",
            "{\\rtf1\\cell\\row\\intbl "
            "word word word word word word word word word word word word word word word word word word word "
            "word word word word word word "
            "word word word word word word word word word word word word word word word word word word word "
            "word word word word word word\\row}",
            2, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

class RenderCommandSharedFile : public test::EngineTest { };

// A file another process is reading (or rendering) at the same time is rendered all the same: render
// only reads it.
TEST_F(RenderCommandSharedFile, FileAnotherReaderHoldsIsRendered)
{
    const auto folder = test::NewDocumentFolder("render-shared");
    const auto source = test::PrivateCopy(test::CorpusDir() / "pandoc/rtf/footnote.rtf");
    const int reader = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(::flock(reader, LOCK_SH | LOCK_NB), 0);
    std::string sourceArg = source.string(), outArg = (folder / "pages").string();
    std::vector<char*> args = { sourceArg.data(), outArg.data() };
    EXPECT_EQ(RunRenderCommand(int(args.size()), args.data()), 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "pages" / "page-001.png"));
    ::close(reader);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

class RenderCommandBorders : public test::EngineTest { };

// Neighbouring paragraphs with the same border are drawn inside one box: down a column right of the
// words, the two bordered paragraphs at the top cross it twice (the box's top and bottom), not once
// for each paragraph; a bordered paragraph standing alone below them has a box of its own.
TEST_F(RenderCommandBorders, NeighboursWithTheSameBorderShareOneBox)
{
    const auto folder = test::NewDocumentFolder("render-borders");
    const auto source = folder / "borders.rtf";
    {
        std::ofstream out(source, std::ios::binary);
        const char* boxed = "\\pard\\box\\brdrs\\brdrw30\\brsp60 ";
        out << "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 " << boxed << "First\\par " << boxed
            << "Second\\par \\pard\\par\\pard\\par " << boxed << "Alone\\par}";
    }
    std::string sourceArg = source.string(), outArg = (folder / "pages").string();
    std::vector<char*> args = { sourceArg.data(), outArg.data() };
    ASSERT_EQ(RunRenderCommand(int(args.size()), args.data()), 0);
    const auto picture = TBitmap::ReadPng(folder / "pages" / "page-001.png");
    ASSERT_TRUE(picture);
    // At 100 % the text runs from 96 to 720 pixels; the words end far left of this column.
    const int32_t x = 600;
    std::vector<int32_t> crossings;
    bool inked = false;
    for (int32_t y = 0; y < picture->Height(); ++y) {
        const bool dark = (picture->Pixel(x, y) & 0xFF) < 0xA0;
        if (dark && !inked)
            crossings.push_back(y);
        inked = dark;
    }
    ASSERT_EQ(crossings.size(), 4u) << "two boxes, each crossed at its top and bottom";
    // The shared box is about two lines high, the lone one about one.
    EXPECT_GT(crossings[1] - crossings[0], crossings[3] - crossings[2] + 10);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

class RenderCommandLongDocument : public test::EngineTest { };

// A document laid out a page at a time, each page painted as soon as it is final and the layout
// behind it dropped, over bitmaps whose page colour a writer laid again: every picture is still the
// page of the document laid out whole. The footer's "page X of Y" needs the page count before page 1
// is painted, and the title page has a footer of its own; a table repeats its heading row on the pages it
// reaches; footnotes go to their pages and an endnote to the end; there are more pages than bitmaps in hand.
TEST_F(RenderCommandLongDocument, PagesLaidOutInTurnAreThoseOfTheWholeLayout)
{
    const auto folder = test::NewDocumentFolder("render-long");
    const auto source = folder / "long.rtf";
    {
        std::ofstream out(source, std::ios::binary);
        out << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\titlepg"
               "{\\footerf\\pard\\qc The title page\\par}{\\footer\\pard\\qc Page {\\field{\\*\\fldinst "
               "PAGE}{\\fldrslt 1}} of "
               "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}\\par}";
        for (int i = 0; i < 420; ++i) {
            out << "\\pard ";
            if (i == 100)
                out << "Ended{\\super\\chftn}{\\footnote\\ftnalt\\pard\\plain{\\super\\chftn} The endnote.} ";
            if (i % 40 == 20)
                out << "Noted{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} A note " << i << ".}";
            out << "Paragraph " << i << " of the body, which runs on long enough to fill a line or two.\\par";
            if (i == 60) {
                out << "\\trowd\\trhdr\\cellx3000\\cellx6000\\pard\\intbl HEAD A\\cell HEAD B\\cell\\row";
                for (int r = 0; r < 90; ++r)
                    out << "\\trowd\\cellx3000\\cellx6000\\pard\\intbl row " << r << "\\cell x\\cell\\row";
            }
        }
        out << "}";
    }
    EXPECT_GE(ExpectPagesAsPainted(source, "100", 0), 12);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

class RenderCommandSmallText : public test::EngineTest { };

// Lines of 7 and 8 point text, whose letters are two or three pixels wide at 96 per inch: the page
// picture doctool writes, laid out as PDF export lays pages out and drawn at a fifth of that, has the
// lines of our PDF seen through pdftoppm at the same resolution, each beginning and ending within a
// pixel of the PDF's.
TEST_F(RenderCommandSmallText, LinesEndWhereThePdfsLinesEnd)
{
    const auto folder = test::NewDocumentFolder("render-small-text");
    const auto source = folder / "small.rtf";
    {
        std::ofstream out(source, std::ios::binary);
        out << "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}{\\f1 Liberation Serif;}}";
        for (const char* font : { "\\f0\\fs14 ", "\\f0\\fs16 ", "\\f1\\fs14 ", "\\f1\\fs16 " })
            out << "\\pard" << font
                << "illicit millimetre williwaw minimum iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii"
                   "lllllllllllllllllllllllllllllllll.\\par";
        out << "}";
    }
    std::string sourceArg = source.string(), outArg = (folder / "pages").string();
    std::vector<char*> args = { sourceArg.data(), outArg.data() };
    ASSERT_EQ(RunRenderCommand(int(args.size()), args.data()), 0);
    const auto picture = TBitmap::ReadPng(folder / "pages" / "page-001.png");
    ASSERT_TRUE(picture);

    auto doc = NewDocWithForm();
    TDocOpeningOptions options;
    options.Format = 7;
    options.FileName = source;
    ASSERT_TRUE(LoadDocument(*doc, options));
    TPdfOptionsModel model(doc.get(), RememberedPdfFlags());
    ASSERT_TRUE(ExportToPdf(*doc, folder / "small.pdf", model.Accepted()));
    const std::string command = "pdftoppm -q -r 96 -png -f 1 -l 1 -singlefile '"
        + (folder / "small.pdf").string() + "' '" + (folder / "pdf").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto pdf = TBitmap::ReadPng(folder / "pdf.png");
    ASSERT_TRUE(pdf);

    const auto ours = test::InkBands(*picture), theirs = test::InkBands(*pdf);
    {
        double diff = 0;
        int64_t n = 0;
        for (int32_t y = 90; y < 170; ++y)
            for (int32_t x = 90; x < 500; ++x) {
                diff += std::abs(int((picture->Pixel(x, y) & 0xFF)) - int(pdf->Pixel(x, y) & 0xFF));
                ++n;
            }
        printf("mad %f\n", diff / n);
    }
    ASSERT_EQ(ours.size(), 4u);
    ASSERT_EQ(theirs.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        EXPECT_NEAR(ours[i].left, theirs[i].left, 1) << "line " << i + 1;
        EXPECT_NEAR(ours[i].right, theirs[i].right, 1) << "line " << i + 1;
    }
    doc.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace
} // namespace vel
