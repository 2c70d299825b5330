/*
 * Gives each layout test a fresh document and a fixed-metrics face under the default font name, so
 * expected widths do not depend on installed fonts.
 */
#include "LayoutFixture.h"

namespace vel::test {

void LayoutTest::SetUp()
{
    EngineTest::SetUp();
    TFontManagerOptions options;
    options.enumerateSystemFonts = false;
    SetFontManager(std::make_unique<TFontManager>(options));
    TFixedMetricsFaceDescription desc;
    desc.family = "Fixed Test";
    // In thousandths of the em: 250 at 12 points (240 twips) gives 60 twips.
    for (char32_t c : { U' ', U'-', U'i', U'.' })
        desc.advances[c] = 250;
    face = &FontManager()->RegisterFaces(kDefaultFontName, MakeFixedMetricsFace(desc));
    doc = NewDocWithoutForm();
    build.emplace(*doc, TBuildStyle { .start = TBuildStart::Append, .halfPoints = 24 });
}

void LayoutTest::TearDown()
{
    // The builder works on the document, so it goes first.
    build.reset();
    doc.reset();
    EngineTest::TearDown();
}

std::vector<int32_t> LayoutTest::Breaks(TPar& par, int32_t width)
{
    FormatPar(par, 0, width);
    std::vector<int32_t> counts;
    for (const TLine* l : par.Lines)
        counts.push_back(l->CharCount);
    return counts;
}

} // namespace vel::test
