// Our page pictures against LibreOffice's pages of the same files: every RTF and DOCX file of the
// corpus is laid out and painted by the program's own page-picture routine (as doctool render paints
// it) at 48 and at 96 pixels to the inch, LibreOffice converts the same file to PDF and pdftoppm
// renders that at the same resolutions. Per file the page counts are compared, and per page the ink: the
// share of our dark pixels that have one of LibreOffice's within a few pixels, and the reverse. The floors of
// the page count agreement and of the median ink agreement are in InteropFloors.h.
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/Zoom.h"
#include "document/paint/view/ViewPainter.h"
#include "formats/export/ExportTestSupport.h"
#include "formats/import/ImportTestSupport.h"
#include "interop/InteropFloors.h"
#include "interop/InteropRun.h"
#include "interop/LibreOffice.h"
#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

constexpr int kNear = 3; // pixels: ink this close counts as agreeing

// A page as a grey-scale mask of dark pixels.
struct TInk {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> dark;
    bool At(int32_t x, int32_t y) const
    {
        return x < width && y < height && dark[size_t(y) * size_t(width) + size_t(x)];
    }
};

TInk InkOf(const TBitmap& bitmap)
{
    TInk ink { bitmap.Width(), bitmap.Height(), {} };
    ink.dark.resize(size_t(ink.width) * size_t(ink.height));
    for (int32_t y = 0; y < ink.height; ++y)
        for (int32_t x = 0; x < ink.width; ++x) {
            const uint32_t p = bitmap.Pixel(x, y);
            const int grey = int(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
            ink.dark[size_t(y) * size_t(ink.width) + size_t(x)] = grey < 128;
        }
    return ink;
}

// A binary PGM (P5, 8 bits) as pdftoppm -gray writes it; an empty mask when it cannot be read.
TInk ReadPgm(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    in.get();
    TInk ink;
    if (!in || magic != "P5" || width <= 0 || height <= 0 || maxValue != 255)
        return ink;
    std::vector<uint8_t> grey(size_t(width) * size_t(height));
    in.read(reinterpret_cast<char*>(grey.data()), std::streamsize(grey.size()));
    if (!in)
        return ink;
    ink.width = width;
    ink.height = height;
    ink.dark.resize(grey.size());
    for (size_t i = 0; i < grey.size(); ++i)
        ink.dark[i] = grey[i] < 128;
    return ink;
}

// The mask grown by kNear pixels in every direction (a square neighbourhood, row then column pass).
TInk Grown(const TInk& ink)
{
    TInk rows = ink, out = ink;
    for (int32_t y = 0; y < ink.height; ++y)
        for (int32_t x = 0; x < ink.width; ++x) {
            bool any = false;
            for (int32_t d = std::max(0, x - kNear); d <= std::min(ink.width - 1, x + kNear) && !any; ++d)
                any = ink.At(d, y);
            rows.dark[size_t(y) * size_t(ink.width) + size_t(x)] = any;
        }
    for (int32_t y = 0; y < ink.height; ++y)
        for (int32_t x = 0; x < ink.width; ++x) {
            bool any = false;
            for (int32_t d = std::max(0, y - kNear); d <= std::min(ink.height - 1, y + kNear) && !any; ++d)
                any = rows.At(x, d);
            out.dark[size_t(y) * size_t(ink.width) + size_t(x)] = any;
        }
    return out;
}

// The share of `a`'s dark pixels that lie near one of `b`'s (1 when `a` has none).
double Covered(const TInk& a, const TInk& grownB)
{
    size_t dark = 0, near = 0;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x)
            if (a.At(x, y)) {
                ++dark;
                near += grownB.At(x, y) ? 1 : 0;
            }
    return dark ? double(near) / double(dark) : 1.0;
}

struct TRenderFile {
    std::string name;
    int32_t ourPages = 0;
    int32_t theirPages = 0;
    double oursInTheirs = 0; // mean over the pages both have
    double theirsInOurs = 0;
    double Ink() const { return (oursInTheirs + theirsInOurs) / 2; }
};

// LibreOffice's pages of one PDF at a resolution, rendered by pdftoppm ("" when it failed).
std::vector<TInk> TheirPages(const fs::path& pdftoppm, const fs::path& pdf, const fs::path& prefix, int dpi)
{
    const TProcessResult r
        = RunProcess({ pdftoppm.string(), "-gray", "-r", std::to_string(dpi), pdf.string(), prefix.string() },
            kOutsideProgramStallLimit, prefix.parent_path() / "pdftoppm.log");
    EXPECT_EQ(r.exitStatus, 0) << pdf;
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(prefix.parent_path()))
        if (entry.path().filename().string().starts_with(prefix.filename().string() + "-"))
            pages.push_back(entry.path());
    // pdftoppm numbers the pages with as many digits as the last page number needs, so the names sort
    // in page order.
    std::sort(pages.begin(), pages.end());
    std::vector<TInk> out;
    for (const fs::path& page : pages) {
        out.push_back(ReadPgm(page));
        fs::remove(page);
    }
    return out;
}

// The figures of one kind of file at one resolution.
struct TRenderRun {
    std::string label;
    int dpi = 0;
    std::vector<TRenderFile> files;

    void Report(const TRenderFloor& floor) const
    {
        size_t samePages = 0;
        std::vector<double> inks;
        for (const TRenderFile& f : files) {
            samePages += f.ourPages == f.theirPages ? 1 : 0;
            inks.push_back(f.Ink());
            char line[320];
            std::snprintf(line, sizeof line,
                "[ interop ]   %s at %d dpi: pages %d / %d, ink ours near theirs %.2f, theirs near ours "
                "%.2f\n",
                f.name.c_str(), dpi, f.ourPages, f.theirPages, f.oursInTheirs, f.theirsInOurs);
            std::cout << line;
        }
        std::sort(inks.begin(), inks.end());
        const double median = inks.empty() ? 0 : inks[inks.size() / 2];
        std::cout << "[ interop ] rendering " << label << " at " << dpi << " dpi: " << samePages << " of "
                  << files.size() << " files have LibreOffice's page count, median ink agreement " << median
                  << "\n";
        EXPECT_GE(samePages, floor.samePageCounts) << label << " at " << dpi << " dpi";
        EXPECT_GE(median, floor.medianInk) << label << " at " << dpi << " dpi";
    }
};

class RenderInterop : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        messages.defaultAnswer = { mrYes, false };
    }
};

TEST_F(RenderInterop, PagesLookAsLibreOfficeLaysThemOut)
{
    const fs::path soffice = FindSoffice(), pdftoppm = FindOnPath("pdftoppm");
    ASSERT_FALSE(soffice.empty()) << "LibreOffice (soffice) is needed";
    ASSERT_FALSE(pdftoppm.empty()) << "pdftoppm (poppler-utils) is needed";
    TTempDir folder;
    std::vector<fs::path> sources;
    for (const auto& entry : fs::recursive_directory_iterator(CorpusDir()))
        if (entry.is_regular_file()
            && (entry.path().extension() == ".rtf" || entry.path().extension() == ".docx"
                || entry.path().extension() == ".doc"))
            sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    ASSERT_GE(sources.size(), 200u);

    // LibreOffice's PDF of every file, named after its private copy; one run converts them all.
    std::vector<fs::path> copies;
    for (size_t i = 0; i < sources.size(); ++i) {
        const fs::path copy = folder / (std::to_string(i) + sources[i].extension().string());
        fs::copy_file(sources[i], copy);
        copies.push_back(copy);
    }
    const TConversion conversion = ConvertWithLibreOffice(copies, "pdf", folder / "pdf", folder / "profile");
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << "\n" << conversion.log;

    // At 48 dots to the inch (our zoom 50 %) and at 96 (100 %), for RTF, DOCX and DOC files.
    struct TResolution {
        int dpi;
        int32_t zoom;
    };
    constexpr TResolution kResolutions[] = { { 48, 50 }, { 96, 100 } };
    TRenderRun runs[3][2];
    constexpr const char* kKinds[] = { "RTF", "DOCX", "DOC" };
    for (int kind = 0; kind < 3; ++kind)
        for (int r = 0; r < 2; ++r)
            runs[kind][r] = { kKinds[kind], kResolutions[r].dpi, {} };
    for (size_t i = 0; i < sources.size(); ++i) {
        const fs::path pdf = folder / "pdf" / (std::to_string(i) + ".pdf");
        if (!fs::exists(pdf))
            continue; // LibreOffice cannot open it: nothing to compare with
        const std::string name = fs::relative(sources[i], CorpusDir()).generic_string();
        const int kind = sources[i].extension() == ".rtf" ? 0 : sources[i].extension() == ".docx" ? 1 : 2;
        const auto doc = LoadForLayout(copies[i]);
        if (!doc) {
            // LibreOffice opens a few damaged packages and compound files that we refuse with a
            // message; RTF files we read.
            if (kind == 0)
                ADD_FAILURE() << name << " could not be read";
            continue;
        }
        for (int r = 0; r < 2; ++r) {
            LayOutForPagePictures(*doc, kResolutions[r].zoom);
            TRenderFile file;
            file.name = name;
            const std::vector<TInk> theirs = TheirPages(pdftoppm, pdf,
                folder / ("lo" + std::to_string(i) + "r" + std::to_string(kResolutions[r].dpi)),
                kResolutions[r].dpi);
            file.theirPages = int32_t(theirs.size());
            file.ourPages = PageCount(*doc);
            const int32_t both = std::min(file.ourPages, file.theirPages);
            for (int32_t page = 0; page < both; ++page) {
                std::unique_ptr<TBitmap> bitmap;
                ASSERT_TRUE(PaintPagePicture(*doc, page, kResolutions[r].zoom, bitmap)) << file.name;
                const TInk ours = InkOf(*bitmap);
                const TInk& lo = theirs[size_t(page)];
                file.oursInTheirs += Covered(ours, Grown(lo));
                file.theirsInOurs += Covered(lo, Grown(ours));
            }
            if (both > 0) {
                file.oursInTheirs /= both;
                file.theirsInOurs /= both;
            }
            runs[kind][r].files.push_back(file);
        }
        FreeLayout(*doc);
    }

    EXPECT_GE(runs[0][0].files.size(), 95u);
    EXPECT_GE(runs[1][0].files.size(), 125u);
    runs[0][0].Report(kRenderFloorRtf48);
    runs[0][1].Report(kRenderFloorRtf96);
    runs[1][0].Report(kRenderFloorDocx48);
    runs[1][1].Report(kRenderFloorDocx96);
    runs[2][0].Report(kRenderFloorDoc48);
    runs[2][1].Report(kRenderFloorDoc96);
}

// Our DOC of every corpus file our reader opens, read back and painted at 48 dots to the inch, against
// the pages of the file it was written from: the page counts and the ink as above ("theirs" is the
// source).
TEST_F(RenderInterop, WrittenDocPagesLookAsTheirSources)
{
    TTempDir folder;
    std::vector<fs::path> sources;
    for (const auto& entry : fs::recursive_directory_iterator(CorpusDir()))
        if (entry.is_regular_file()
            && (entry.path().extension() == ".rtf" || entry.path().extension() == ".docx"
                || entry.path().extension() == ".doc"))
            sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    constexpr int32_t kZoom = 50;
    TRenderRun run { "DOC written", 48, {} };
    for (size_t i = 0; i < sources.size(); ++i) {
        const fs::path copy = folder / (std::to_string(i) + sources[i].extension().string());
        fs::copy_file(sources[i], copy);
        const auto source = LoadForLayout(copy);
        if (!source)
            continue;
        const fs::path written = folder / (std::to_string(i) + "-written.doc");
        WriteBytes(written, SaveToMemory(*source, 1));
        const auto back = LoadForLayout(written);
        if (!back) {
            ADD_FAILURE() << "our DOC of " << sources[i] << " could not be read back";
            continue;
        }
        LayOutForPagePictures(*source, kZoom);
        LayOutForPagePictures(*back, kZoom);
        TRenderFile file;
        file.name = fs::relative(sources[i], CorpusDir()).generic_string();
        file.ourPages = PageCount(*back);
        file.theirPages = PageCount(*source);
        const int32_t both = std::min(file.ourPages, file.theirPages);
        for (int32_t page = 0; page < both; ++page) {
            std::unique_ptr<TBitmap> ours, theirs;
            ASSERT_TRUE(PaintPagePicture(*back, page, kZoom, ours)) << file.name;
            ASSERT_TRUE(PaintPagePicture(*source, page, kZoom, theirs)) << file.name;
            const TInk a = InkOf(*ours), b = InkOf(*theirs);
            file.oursInTheirs += Covered(a, Grown(b));
            file.theirsInOurs += Covered(b, Grown(a));
        }
        if (both > 0) {
            file.oursInTheirs /= both;
            file.theirsInOurs /= both;
        }
        run.files.push_back(file);
        FreeLayout(*source);
        FreeLayout(*back);
    }
    EXPECT_GE(run.files.size(), 250u);
    run.Report(kRenderFloorDocWritten48);
}

} // namespace
} // namespace vel::test
