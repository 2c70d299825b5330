#include "editing/sections/SectionBreaks.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "editing/EditState.h"
#include "editing/sections/SectionFormatting.h"
#include "editing/sections/SectionState.h"
#include "editing/sections/SectionSteps.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/typing/TypeText.h"
#include "editing/undo/SubOperation.h"
#include "services/formatrecords/ContentCodes.h"

#include <algorithm>
#include <array>
#include <memory>

namespace vel {

namespace {

int32_t ParOfBreak(const TDoc& doc, THandle section, int32_t from)
{
    const int32_t last = doc.LastParOfStory(stMain);
    for (int32_t p = std::max(from, 0); p <= last; ++p)
        if (doc.ParAt(p)->GetSectionBreak() == section)
            return p;
    return -1;
}

void DropSection(TDoc& doc, const TSection* section)
{
    auto& sections = doc.Sections;
    sections.erase(std::remove_if(sections.begin(), sections.end(),
                       [section](const std::unique_ptr<TSection>& s) { return s.get() == section; }),
        sections.end());
    doc.SetFlag(TModeFlag::SectionRangesStale, true);
}

} // namespace

bool TypeSectionBreak(TDoc& doc, uint8_t kind, uint32_t flags)
{
    if (kind > sbOddPage)
        return false;
    AdjustSelectionForTyping(doc);
    const TTextPos at = HasSelection(doc) ? (*doc.Selection)[0].Start : doc.Caret;
    if (at.Par < 0 || at.Par > doc.LastParOfStory(stMain) || doc.IsParInTable(at.Par))
        return false;
    UpdateSectionRanges(doc);
    auto made = std::make_unique<TSection>(&doc);
    if (const TSection* own = SectionOfPar(doc, at.Par))
        made->Assign(*own);
    else
        made->SetDefaults();
    made->SectionFormat.BreakKind = kind;
    TSection* section = doc.AddSection(std::move(made));

    // The break ends the paragraph it is typed in, which keeps its paragraph format on both sides.
    TMemory block;
    AppendCharFormatCodes(block, EditState(doc).TypingFormat, nullptr);
    AppendContentCode(block, pcSectionBreak, section->Handle());
    const char16_t parEnd = kTransportParEnd;
    block.Append(&parEnd, sizeof parEnd);
    TypeContent(doc, block, 1, flags);

    const int32_t breakPar = ParOfBreak(doc, section->Handle(), at.Par);
    if (breakPar < 0) {
        DropSection(doc, section);
        return false;
    }
    UpdateSectionRanges(doc);
    TSection* after = SectionOfPar(doc, breakPar + 1);
    if (!after || after == section)
        return true;
    // The headers and footers were the section's that now follows the break: the earlier pages keep
    // them, and the later pages show them still, as sections without their own inherit them.
    std::array<TField*, 6> marks {};
    const auto slots = HeaderFooterSlots(*after);
    bool anyMark = false;
    for (size_t i = 0; i < slots.size(); ++i) {
        marks[i] = *slots[i];
        anyMark = anyMark || marks[i];
    }
    if (anyMark) {
        ChangeSectionHeaders(doc, *section, marks);
        ChangeSectionHeaders(doc, *after, {});
    }
    // A restart of the page numbers belongs to the start of what was one section.
    if (after->PageNumberStart >= 0) {
        auto numbering = std::make_unique<TFormatSectOperation>(doc, true);
        numbering->Sections.push_back(after);
        numbering->Records.push_back({ after->SectionFormat, after->PageNumberFormat, -1 });
        ExecuteStep(std::move(numbering));
    }
    return true;
}

} // namespace vel
