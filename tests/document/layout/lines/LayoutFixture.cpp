#include "LayoutFixture.h"

#include "document/model/ParContent.h"

namespace vel::test {

void LayoutTest::SetUp()
{
    EngineTest::SetUp();
    TFontManagerOptions options;
    options.enumerateSystemFonts = false;
    SetFontManager(std::make_unique<TFontManager>(options));
    TFixedMetricsFaceDescription desc;
    desc.family = "Fixed Test";
    for (char32_t c : { U' ', U'-', U'i', U'.' })
        desc.advances[c] = 250;
    face = &FontManager()->RegisterFaces(kDefaultFontName, MakeFixedMetricsFace(desc));
    doc = NewDocWithoutForm();
}

void LayoutTest::TearDown()
{
    doc.reset();
    EngineTest::TearDown();
}

TPar& LayoutTest::SetText(const std::u16string& text, int32_t index)
{
    TPar& par = *doc->Pars[size_t(index)];
    for (TLine* l : par.Lines)
        ReleaseLine(l);
    par.Lines.clear();
    par.Content.Clear();
    par.CharCount = 0;
    par.AppendCode(uint8_t(csSize), 24);
    for (char16_t c : text) {
        if (c == u'\t')
            par.AppendCode(pcSpecialChar, scTab);
        else if (c == u'\n')
            par.AppendCode(pcSpecialChar, scLineBreak);
        else if (c == u'~')
            par.AppendCode(pcSpecialChar, scNoBreakHyphen);
        else if (c == u'_')
            par.AppendCode(pcSpecialChar, scOptionalHyphen);
        else
            par.AppendText(std::u16string(1, c));
    }
    par.AppendCode(pcSpecialChar, scParEnd);
    par.ContentChanged();
    return par;
}

TPar& LayoutTest::AddPar(const std::u16string& text)
{
    doc->AppendPar(stMain, doc->NewPar());
    return SetText(text, doc->LastParOfStory(stMain));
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
