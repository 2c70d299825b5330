/*
 * Copies a section's formatting into a TSectionState and back, field by field. Both directions
 * reach the headers and footers through HeaderFooterSlots, so an index means the same slot in
 * each.
 */
#include "editing/sections/SectionState.h"

namespace vel {

std::array<TField**, 6> HeaderFooterSlots(TSection& section)
{
    // Slot numbers elsewhere rest on this order: slot 3 is Footer, and TChangeSectHeadersOperation
    // swaps its Marks by the same index.
    return { &section.EvenHeader, &section.Header, &section.EvenFooter, &section.Footer, &section.FirstHeader,
        &section.FirstFooter };
}

TSectionState SaveSectionState(TSection& section)
{
    TSectionState state;
    state.SectionFormat = section.SectionFormat;
    state.PageSetup = section.PageSetup;
    const auto slots = HeaderFooterSlots(section);
    for (size_t i = 0; i < slots.size(); ++i)
        state.HeadersFooters[i] = *slots[i];
    state.PageNumberFormat = section.PageNumberFormat;
    state.PageNumberStart = section.PageNumberStart;
    state.FootnoteOptions = section.FootnoteOptions;
    state.EndnoteOptions = section.EndnoteOptions;
    return state;
}

void RestoreSectionState(TSection& section, const TSectionState& state)
{
    // Only the fields are written: no undo step is recorded, no relayout requested, and the header
    // marks are copied as pointers.
    section.SectionFormat = state.SectionFormat;
    section.PageSetup = state.PageSetup;
    const auto slots = HeaderFooterSlots(section);
    for (size_t i = 0; i < slots.size(); ++i)
        *slots[i] = state.HeadersFooters[i];
    section.PageNumberFormat = state.PageNumberFormat;
    section.PageNumberStart = state.PageNumberStart;
    section.FootnoteOptions = state.FootnoteOptions;
    section.EndnoteOptions = state.EndnoteOptions;
}

} // namespace vel
