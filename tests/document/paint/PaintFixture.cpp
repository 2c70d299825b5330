#include "PaintFixture.h"

#include "document/fonts/FontManager.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"
#include "document/paint/view/PaintState.h"
#include "document/paint/view/ViewPainter.h"
#include "document/sections/Section.h"
#include "platform/graphics/FixedMetricsFace.h"

namespace vel::test {

void PaintTest::SetUp()
{
    EngineTest::SetUp();
    TFontManagerOptions options;
    options.enumerateSystemFonts = false;
    SetFontManager(std::make_unique<TFontManager>(options));
    TFixedMetricsFaceDescription desc;
    for (char32_t c : { U' ', U'-', U'i', U'.' })
        desc.advances[c] = 250;
    FontManager()->RegisterFaces(kDefaultFontName, MakeFixedMetricsFace(desc));
    doc = NewDocWithForm();
    TPageParams& p = doc->Sections.front()->PageSetup;
    p.PageWidth = 6000;
    p.PageHeight = 3840;
    p.LeftMargin = p.RightMargin = 600;
    p.TopMargin = p.BottomMargin = 720;
    p.HeaderDistance = p.FooterDistance = 360;
    p.TextWidth = 6000 - 1200;
}

void PaintTest::TearDown()
{
    if (doc) {
        FreeLayout(*doc);
        ForgetDocPaintState(*doc);
    }
    doc.reset();
    EngineTest::TearDown();
}

TPar& PaintTest::Add(const std::u16string& text, int story)
{
    TPar* par;
    if (story == stMain && !firstUsed) {
        firstUsed = true;
        par = doc->Pars.front().get();
        par->Content.Clear();
        par->CharCount = 0;
    } else
        par = doc->AppendPar(story, doc->NewPar());
    par->AppendCode(uint8_t(csSize), 24);
    for (char16_t c : text) {
        if (c == u'\t')
            par->AppendCode(pcSpecialChar, scTab);
        else if (c == u'_')
            par->AppendCode(pcSpecialChar, scOptionalHyphen);
        else
            par->AppendText(std::u16string(1, c));
    }
    return *par;
}

void PaintTest::AddRun(TPar& par, int slot, int32_t value, const std::u16string& text, int32_t reset)
{
    par.AppendCode(uint8_t(slot), uint32_t(value));
    par.AppendText(text);
    par.AppendCode(uint8_t(slot), uint32_t(reset));
}

void PaintTest::End(TPar& par)
{
    par.AppendCode(pcSpecialChar, scParEnd);
}

void PaintTest::Layout()
{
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
