// The sections of a document's main text as the writers walk them: the section of every paragraph,
// the sections in document order and each one's first and last paragraph.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace vel {

class TDoc;
class TSection;

struct TSectionMap {
    std::vector<const TSection*> OfPar; // per main-text paragraph
    std::vector<const TSection*> Order; // in document order
    std::map<const TSection*, std::pair<int32_t, int32_t>> Span; // first and last paragraph

    // The section of a main-text paragraph; null outside the main text.
    const TSection* SectionOfPar(int32_t par) const;
};

// A section ends at the paragraph that carries its break; the last paragraph of the main text ends
// the last section whether it carries one or not.
TSectionMap MapSections(const TDoc& doc);

} // namespace vel
