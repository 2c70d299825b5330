// The hyphen of an automatically hyphenated line, seen in the page pictures `doctool render` writes
// and in our PDF: it stands after the word's last letter, where a hyphen typed into the text at the
// same place stands, and not on top of that letter. Both documents are read from RTF files and laid
// out and painted by the command (or exported) themselves; only the ink of the pictures is compared.
#include "RenderCommand.h"

#include "tools/doctool/InkBands.h"

#include "document/doc/Doc.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/Par.h"
#include "document/paint/view/ViewPainter.h"
#include "formats/export/pdf/PdfExport.h"
#include "formats/export/pdf/PdfOptions.h"
#include "formats/import/load/DocLoad.h"
#include "platform/graphics/Bitmap.h"
#include "support/EngineFixture.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vel {
namespace {

namespace fs = std::filesystem;

// A narrow left-aligned column of long English words, hyphenated automatically.
const std::string kWords = "Internationalization responsibilities notwithstanding, extraordinary "
                           "characterization of communication infrastructure demonstrates considerable "
                           "administrative accountability throughout representative organizations.";

std::string Rtf(const std::string& text)
{
    return "{\\rtf1\\ansi\\deff0\\deflang1033{\\fonttbl{\\f0\\froman Liberation Serif;}}\\hyphauto1"
           "\\paperw12240\\margl4000\\margr4000\\pard\\plain\\ql\\f0\\fs28\\lang1033 "
        + text + "\\par}";
}

// The first page's picture: doctool's render at a zoom, or our PDF of the file seen through pdftoppm
// at 150 pixels an inch.
struct TRoad {
    const char* name;
    const char* zoom; // render's zoom; none for the PDF
};

std::unique_ptr<TBitmap> Picture(const TRoad& road, const fs::path& source, const fs::path& out)
{
    if (road.zoom) {
        std::string sourceArg = source.string(), outArg = out.string(), zoomFlag = "--zoom",
                    zoomArg = road.zoom;
        std::vector<char*> args = { sourceArg.data(), outArg.data(), zoomFlag.data(), zoomArg.data() };
        if (RunRenderCommand(int(args.size()), args.data()) != 0)
            return nullptr;
        return TBitmap::ReadPng(out / "page-001.png");
    }
    auto doc = NewDocWithForm();
    TDocOpeningOptions options;
    options.Format = 7;
    options.FileName = source;
    if (!LoadDocument(*doc, options))
        return nullptr;
    const fs::path pdf = out.string() + ".pdf";
    TPdfOptionsModel model(doc.get(), RememberedPdfFlags());
    if (!ExportToPdf(*doc, pdf, model.Accepted()))
        return nullptr;
    const std::string command
        = "pdftoppm -q -r 150 -png -f 1 -l 1 -singlefile '" + pdf.string() + "' '" + out.string() + "'";
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "pdftoppm (package poppler-utils) failed: " << command;
        return nullptr;
    }
    return TBitmap::ReadPng(out.string() + ".png");
}

class RenderHyphenTest : public test::EngineTest, public ::testing::WithParamInterface<TRoad> { };

TEST_P(RenderHyphenTest, HyphenStandsAfterTheLastLetterAsATypedOne)
{
    const TRoad& road = GetParam();
    const fs::path folder = test::NewDocumentFolder("render-hyphen");
    const fs::path automatic = folder / "automatic.rtf";
    std::ofstream(automatic, std::ios::binary) << Rtf(kWords);

    // Where the layout breaks the words: the end of every line cut at a hyphenation point.
    std::vector<int32_t> breaks;
    {
        auto doc = NewDocWithForm();
        TDocOpeningOptions options;
        options.Format = 7;
        options.FileName = automatic;
        ASSERT_TRUE(LoadDocument(*doc, options));
        ASSERT_EQ(doc->AutoHyphenation, 1);
        LayOutForPagePictures(*doc, road.zoom ? std::atoi(road.zoom) : 100);
        for (const TLine* line : doc->Pars[0]->Lines)
            if (line->Flags & lfHyphenated)
                breaks.push_back(line->EndChar());
        FreeLayout(*doc);
    }
    ASSERT_GE(breaks.size(), 2u) << "the column breaks too few words to show anything";

    // The same text with a hyphen and a line break typed at each of those places.
    std::string typed = kWords;
    for (auto it = breaks.rbegin(); it != breaks.rend(); ++it)
        typed.insert(size_t(*it), "-\\line ");
    const fs::path manual = folder / "typed.rtf";
    std::ofstream(manual, std::ios::binary) << Rtf(typed);

    const auto ours = Picture(road, automatic, folder / "automatic");
    const auto typedPicture = Picture(road, manual, folder / "typed");
    ASSERT_TRUE(ours && typedPicture);
    const std::vector<test::TInkBand> a = test::InkBands(*ours), b = test::InkBands(*typedPicture);
    ASSERT_EQ(a.size(), b.size()) << "the two texts broke into different lines";
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].top, b[i].top) << "line " << i + 1;
        EXPECT_NEAR(a[i].left, b[i].left, 1) << "line " << i + 1;
        // The hyphen's ink ends a line: drawn over the last letter, the line's ink ends short of
        // the typed hyphen's by about a hyphen's width.
        EXPECT_NEAR(a[i].right, b[i].right, 1) << "line " << i + 1;
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}

INSTANTIATE_TEST_SUITE_P(Roads, RenderHyphenTest,
    ::testing::Values(TRoad { "Render100", "100" }, TRoad { "Render200", "200" }, TRoad { "Pdf", nullptr }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel
