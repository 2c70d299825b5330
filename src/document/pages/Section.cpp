/*
 * Holds a section's settings and makes sections reachable by handle. The constructor enters the
 * section in one registry shared by all sections and the destructor takes it out, so
 * SectionOfHandle finds only living ones. Column geometry combines the section's own format with
 * the page setup of the section that PageSection picks from the document's list.
 */
#include "document/pages/Section.h"

#include "document/doc/Doc.h"
#include "services/Engine.h"

#include <algorithm>

namespace vel {

namespace {

THandleRegistry<TSection>& Registry()
{
    // Built on first use, so it exists before the first section registers, whatever the start-up
    // order.
    static THandleRegistry<TSection> registry;
    return registry;
}

void ClearRegistry()
{
    Registry().Clear();
}

} // namespace

TSection::TSection(TDoc* doc)
    : Doc(doc)
    , handle_(Registry().Register(this))
{
}

TSection::~TSection()
{
    Registry().Unregister(handle_);
}

void TSection::SetDefaults()
{
    DefaultSectionFormat(SectionFormat);
    DefaultPageSetup(PageSetup);
    PageNumberFormat = pnDecimal;
    // -1 continues the numbering; without this call the member's initial 0 would count as a start
    // number.
    PageNumberStart = -1;
    FootnoteOptions = TNoteOptions { 1, 0, 1, 0 };
    EndnoteOptions = TNoteOptions { 3, 2, 1, 0 };
}

void TSection::Assign(const TSection& other)
{
    SectionFormat = other.SectionFormat;
    PageSetup = other.PageSetup;
    PageNumberFormat = other.PageNumberFormat;
    PageNumberStart = other.PageNumberStart;
    FootnoteOptions = other.FootnoteOptions;
    EndnoteOptions = other.EndnoteOptions;
}

const TSection* TSection::PageSection() const
{
    // A section without a document, or not yet in its list, answers for itself.
    if (!Doc)
        return this;
    const auto& sections = Doc->Sections;
    auto it = std::find_if(sections.begin(), sections.end(),
        [this](const std::unique_ptr<TSection>& s) { return s.get() == this; });
    if (it == sections.end())
        return this;
    size_t i = size_t(it - sections.begin());
    while (i > 0 && sections[i - 1]->SectionFormat.BreakKind == sbContinuous)
        --i;
    return sections[i].get();
}

void TSection::GetColumnGeometry(int32_t column, TColumnGeometry& out) const
{
    vel::GetColumnGeometry(SectionFormat, PageSection()->PageSetup, column, out);
}

bool TSection::EndsWithin(int32_t par, int32_t offset, int32_t parLength, bool hasUnwrittenFinalPar) const
{
    if (LastPar < par)
        return true;
    // With LastPar 7 and an added final paragraph, the section ends at the end of paragraph 6.
    const int32_t last = hasUnwrittenFinalPar ? LastPar - 1 : LastPar;
    return last == par && offset == parLength;
}

int32_t TSection::UsablePageNumberStart() const
{
    if (PageNumberStart < 0)
        return -1;
    // PageNumberStart is public and can be written past the setter, so the cap is applied again:
    // 40000 gives 32767.
    return std::min(PageNumberStart, kMaxPageNumberStart);
}

void TSection::SetPageNumberStart(int32_t start)
{
    PageNumberStart = start < 0 ? -1 : std::min(start, kMaxPageNumberStart);
}

TSection* SectionOfHandle(TSectionHandle handle)
{
    return Registry().Get(handle);
}

bool SectionFirstParLess(const TSection* a, const TSection* b)
{
    return a->FirstPar < b->FirstPar;
}

VEL_ENGINE_UNIT(TEngineUnitOrder::DocumentRegistries, "section registry", nullptr, ClearRegistry);

} // namespace vel
