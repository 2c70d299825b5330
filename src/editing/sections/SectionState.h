// What a section's formatting is as the section commands exchange it: its section format, page
// settings, the six header and footer marks, the page numbering and the note options.
#pragma once

#include "document/pages/PageParams.h"
#include "document/pages/Section.h"
#include "document/pages/SectionFormat.h"

#include <array>
#include <cstdint>

namespace vel {

class TField;

struct TSectionState {
    TSectionFormat SectionFormat {};
    TPageParams PageSetup {};
    std::array<TField*, 6> HeadersFooters {};
    uint8_t PageNumberFormat = 0;
    int32_t PageNumberStart = 0;
    TNoteOptions FootnoteOptions {};
    TNoteOptions EndnoteOptions {};
};

// The six header and footer slots of a section, in their order.
std::array<TField**, 6> HeaderFooterSlots(TSection& section);
TSectionState SaveSectionState(TSection& section);
void RestoreSectionState(TSection& section, const TSectionState& state);

} // namespace vel
