// `doctool render` on real files: every page it writes reads back as the very picture the page
// painter makes of the same document, so the fast PNG encoding loses nothing that comparisons need.
#include "RenderCommand.h"

#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/Zoom.h"
#include "document/paint/view/ViewPainter.h"
#include "formats/import/load/DocLoad.h"
#include "platform/graphics/Bitmap.h"
#include "support/CorpusCopy.h"
#include "support/EngineFixture.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace vel {
namespace {

struct TRenderCase {
    const char* name;
    const char* corpusFile;
    const char* zoom;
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
    SetActualSize(*doc);
    Paginate(*doc, 0, 0x7FFFFFFF);
    const int32_t pages = PageCount(*doc);
    ASSERT_GT(pages, 0);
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
        EXPECT_GT(dark, 0) << name << " shows nothing";
    }
    char beyond[32];
    std::snprintf(beyond, sizeof beyond, "page-%03d.png", pages + 1);
    EXPECT_FALSE(std::filesystem::exists(outDir / beyond));
    FreeLayout(*doc);
    std::error_code ec;
    std::filesystem::remove_all(outDir, ec);
}

INSTANTIATE_TEST_SUITE_P(Corpus, RenderCommandFiles,
    ::testing::Values(TRenderCase { "PictureAtFullSize", "libreoffice/rtf/image.rtf", "100" },
        TRenderCase { "FootnoteAtHalfSize", "pandoc/rtf/footnote.rtf", "50" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel
