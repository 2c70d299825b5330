/*
 * Sets up a document whose layout can be worked out by hand, and turns pages into lists of
 * recorded drawing calls. Tests add text through the builder, call Layout() and then PaintPage(),
 * because painting uses the boxes that pagination has made.
 */
#include "PaintFixture.h"

#include "document/fonts/FontManager.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/pages/Section.h"
#include "document/paint/view/PaintState.h"
#include "document/paint/view/ViewPainter.h"
#include "platform/graphics/FixedMetricsFace.h"

namespace vel::test {

void PaintTest::SetUp()
{
    EngineTest::SetUp();
    TFontManagerOptions options;
    // Fonts installed on the machine must not influence the measured widths.
    options.enumerateSystemFonts = false;
    SetFontManager(std::make_unique<TFontManager>(options));
    TFixedMetricsFaceDescription desc;
    for (char32_t c : { U' ', U'-', U'i', U'.' })
        desc.advances[c] = 250;
    FontManager()->RegisterFaces(kDefaultFontName, MakeFixedMetricsFace(desc));
    doc = NewDocWithForm();
    build.emplace(*doc, TBuildStyle { .start = TBuildStart::FirstPar, .halfPoints = 24 });
    TPageParams& p = doc->Sections.front()->PageSetup;
    p.PageWidth = 6000;
    p.PageHeight = 3840;
    p.LeftMargin = p.RightMargin = 600;
    p.TopMargin = p.BottomMargin = 720;
    p.HeaderDistance = p.FooterDistance = 360;
    // The page width less both margins of 600: 4800 twips, or 320 pixels.
    p.TextWidth = 6000 - 1200;
}

void PaintTest::TearDown()
{
    // The layout and paint state are released while the document still exists. The builder refers
    // to the document, so it goes first.
    if (doc) {
        FreeLayout(*doc);
        ForgetDocPaintState(*doc);
    }
    build.reset();
    doc.reset();
    EngineTest::TearDown();
}

void PaintTest::Layout()
{
    // Text appended straight to a paragraph leaves counts and layout stale, so both are renewed
    // before paginating.
    for (const auto& par : doc->Pars) {
        par->RecountChars();
        par->ContentChanged();
    }
    doc->SetFlag(TModeFlag::SectionRangesStale, true);
    Paginate(*doc, 0, 0x7FFFFFFF);
}

std::vector<std::string> PaintTest::PaintPage(int32_t page)
{
    TRecordingCanvas canvas(1000, 1000);
    canvas.RecordState(false);
    PaintPageImage(*doc, page, canvas, false);
    return canvas.Lines();
}

std::vector<std::string> PaintTest::With(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0)
            out.push_back(l);
    return out;
}

} // namespace vel::test
