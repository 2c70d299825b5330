// `doctool render` on real files: every page it writes reads back as the very picture the page
// painter makes of the same document, so the fast PNG encoding loses nothing that comparisons need.
#include "RenderCommand.h"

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
#include <fstream>
#include <string>
#include <vector>

namespace vel {
namespace {

struct TRenderCase {
    const char* name;
    const char* corpusFile;
    const char* zoom;
    int32_t blankPages = 0; // pages the document leaves empty (the back of a title page)
};

class RenderCommandFiles : public test::EngineTest, public ::testing::WithParamInterface<TRenderCase> { };

TEST_P(RenderCommandFiles, PagesReadBackAsPainted)
{
    const TRenderCase& c = GetParam();
    const auto source = test::PrivateCopy(test::CorpusDir() / c.corpusFile);
    const auto outDir = test::NewDocumentFolder("render-command");
    std::string sourceArg = source.string(), outArg = outDir.string();
    std::vector<char*> args = { sourceArg.data(), outArg.data() };
    std::string zoomFlag = "--zoom", zoomArg = c.zoom;
    args.push_back(zoomFlag.data());
    args.push_back(zoomArg.data());
    ASSERT_EQ(RunRenderCommand(int(args.size()), args.data()), 0);

    // The same document painted in memory, loaded and laid out the way the command does it.
    auto doc = NewDocWithForm();
    TDocOpeningOptions options;
    options.Format = 7;
    options.FileName = source;
    ASSERT_TRUE(LoadDocument(*doc, options));
    LayOutForPagePictures(*doc, std::atoi(c.zoom));
    const int32_t pages = PageCount(*doc);
    ASSERT_GT(pages, 0);
    int32_t inked = 0;
    for (int32_t i = 0; i < pages; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "page-%03d.png", i + 1);
        auto written = TBitmap::ReadPng(outDir / name);
        ASSERT_TRUE(written) << name;
        std::unique_ptr<TBitmap> painted;
        ASSERT_TRUE(PaintPagePicture(*doc, i, std::atoi(c.zoom), painted));
        ASSERT_EQ(written->Width(), painted->Width());
        ASSERT_EQ(written->Height(), painted->Height());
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
    EXPECT_EQ(inked, pages - c.blankPages) << "pages showing nothing";
    char beyond[32];
    std::snprintf(beyond, sizeof beyond, "page-%03d.png", pages + 1);
    EXPECT_FALSE(std::filesystem::exists(outDir / beyond));
    FreeLayout(*doc);
    std::error_code ec;
    std::filesystem::remove_all(outDir, ec);
}

INSTANTIATE_TEST_SUITE_P(Corpus, RenderCommandFiles,
    ::testing::Values(TRenderCase { "PictureAtFullSize", "libreoffice/rtf/image.rtf", "100" },
        TRenderCase { "FootnoteAtHalfSize", "pandoc/rtf/footnote.rtf", "50" },
        // More pages than pictures in hand at once: pictures are painted over bitmaps of earlier pages
        // and written beside the painting, and each file still holds its own page.
        TRenderCase { "SeveralPagesInTurn", "pandoc/docx/0_level_headers.docx", "100", 1 }),
    [](const auto& info) { return std::string(info.param.name); });

// The horizontal ink extent of each band of rows holding ink, top to bottom.
std::vector<std::pair<int32_t, int32_t>> InkBands(const TBitmap& page)
{
    std::vector<std::pair<int32_t, int32_t>> bands;
    bool inBand = false;
    for (int32_t y = 0; y < page.Height(); ++y) {
        int32_t left = page.Width(), right = -1;
        for (int32_t x = 0; x < page.Width(); ++x)
            if ((page.Pixel(x, y) & 0xFF) < 0xA0) {
                left = std::min(left, x);
                right = x;
            }
        if (right < 0) {
            inBand = false;
            continue;
        }
        if (!inBand)
            bands.emplace_back(left, right);
        inBand = true;
        bands.back().first = std::min(bands.back().first, left);
        bands.back().second = std::max(bands.back().second, right);
    }
    return bands;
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

    const auto ours = InkBands(*picture), theirs = InkBands(*pdf);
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
        EXPECT_NEAR(ours[i].first, theirs[i].first, 1) << "line " << i + 1;
        EXPECT_NEAR(ours[i].second, theirs[i].second, 1) << "line " << i + 1;
    }
    doc.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace
} // namespace vel
