/*
 * Builds a small document measured with a fixed-metrics face, paginates it and reads back where
 * lines landed. SetUp makes the document before the builder, which is constructed on it. Tests
 * then add text, call Layout and query positions, because a line has no box until it is placed.
 */
#include "PageFixture.h"

#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/pages/Paginate.h"
#include "document/pages/Section.h"
#include "platform/graphics/FixedMetricsFace.h"

namespace vel::test {

void PageTest::SetUp()
{
    // System fonts stay off so that widths do not depend on the machine.
    EngineTest::SetUp();
    TFontManagerOptions options;
    options.enumerateSystemFonts = false;
    SetFontManager(std::make_unique<TFontManager>(options));
    TFixedMetricsFaceDescription desc;
    for (char32_t c : { U' ', U'-', U'i', U'.' })
        desc.advances[c] = 250;
    FontManager()->RegisterFaces(kDefaultFontName, MakeFixedMetricsFace(desc));
    doc = NewDocWithForm();
    build.emplace(*doc, TBuildStyle { .start = TBuildStart::FirstPar, .halfPoints = 24 });
    SetPage(FirstSection(), 6000, 3840, 600, 720);
}

void PageTest::TearDown()
{
    // The layout is freed while its document still exists, and the builder goes before the
    // document it was constructed on.
    if (doc)
        FreeLayout(*doc);
    build.reset();
    doc.reset();
    EngineTest::TearDown();
}

void PageTest::SetPage(TSection& s, int32_t width, int32_t height, int32_t margin, int32_t topMargin)
{
    TPageParams& p = s.PageSetup;
    p.PageWidth = width;
    p.PageHeight = height;
    p.LeftMargin = p.RightMargin = margin;
    p.TopMargin = p.BottomMargin = topMargin;
    p.HeaderDistance = p.FooterDistance = 360;
    // 6000 - 2 * 600 = 4800 twips, which is 40 characters of 120.
    p.TextWidth = width - 2 * margin;
}

void PageTest::Layout()
{
    Paginate(*doc, 0, 0x7FFFFFFF);
}

int32_t PageTest::PageOfLine(int32_t par, int32_t line) const
{
    const TPar* p = doc->ParAt(par);
    if (!p || size_t(line) >= p->Lines.size() || !p->Lines[size_t(line)]->Box)
        return -1;
    return p->Lines[size_t(line)]->Box->Page()->PageIndex;
}

int32_t PageTest::PageTopOfLine(int32_t par, int32_t line) const
{
    const TLine& l = *doc->ParAt(par)->Lines[size_t(line)];
    const TPage* page = l.Box->Page();
    return OffsetToAncestorTwips(*l.Box, { 0, l.Top + l.Box->Inset.top }, page).y;
}

} // namespace vel::test
