#include "PageFixture.h"

#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "document/sections/Section.h"
#include "platform/graphics/FixedMetricsFace.h"

namespace vel::test {

void PageTest::SetUp()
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
    SetPage(FirstSection(), 6000, 3840, 600, 720);
}

void PageTest::TearDown()
{
    if (doc)
        FreeLayout(*doc);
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
    p.TextWidth = width - 2 * margin;
}

TShape& PageTest::AnchorShape(TPar& par, const TRect& pageRect, int32_t wrapKind)
{
    auto owned = std::make_unique<TShape>(doc.get());
    owned->AnchorPar = &par;
    owned->Props.WrapKind = wrapKind;
    owned->PageRect = pageRect;
    TShape* shape = doc->AddShape(std::move(owned));
    TField* anchor = doc->AddMark(std::make_unique<TField>(uint8_t(mkShapeAnchor)));
    anchor->DataValue = shape->Handle();
    TMemory content;
    content.Append(par.Content.Data(), par.Content.Size());
    par.Content.Clear();
    par.CharCount = 0;
    par.AppendCode(pcMarkStart, anchor->Handle());
    par.AppendCode(pcMarkEnd, anchor->Handle());
    par.Content.Append(content.Data(), content.Size());
    par.RecountChars();
    par.ContentChanged();
    return *shape;
}

TPar& PageTest::Add(const std::u16string& text, int story)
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
        if (c == u'\f')
            par->AppendCode(pcSpecialChar, scPageBreak);
        else if (c == u'\v')
            par->AppendCode(pcSpecialChar, scColumnBreak);
        else
            par->AppendText(std::u16string(1, c));
    }
    par->AppendCode(pcSpecialChar, scParEnd);
    par->ContentChanged();
    doc->SetFlag(TModeFlag::SectionRangesStale, true);
    return *par;
}

TPar& PageTest::AddLines(int lines)
{
    std::u16string text;
    for (int i = 0; i < lines; ++i)
        text += std::u16string(39, u'a') + u" ";
    text.pop_back();
    return Add(text);
}

TSection* PageTest::BreakSection(uint8_t kind, int32_t columns)
{
    auto section = std::make_unique<TSection>(doc.get());
    section->SetDefaults();
    section->Assign(*doc->Sections.back());
    section->SectionFormat.ColumnCount = columns;
    // A section's break kind is that of the break closing it, as the readers store it.
    doc->Sections.back()->SectionFormat.BreakKind = kind;
    section->SectionFormat.BreakKind = sbNewPage;
    TSection* added = doc->AddSection(std::move(section));
    // The paragraph just added ends with the mark of the section it closes.
    TPar& par = *doc->ParAt(doc->LastParOfStory(stMain));
    par.Content.SetSize(par.Content.Size() - kCodeEntrySize);
    par.CharCount -= 1;
    par.AppendCode(pcSectionBreak, doc->Sections[doc->Sections.size() - 2]->Handle());
    par.ContentChanged();
    return added;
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
