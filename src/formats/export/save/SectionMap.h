// The sections of a document's main text as the writers walk them: the section of every paragraph,
// the sections in document order and each one's first and last paragraph. The paragraphs' sections
// are kept as runs, not one entry a paragraph: a document of a million short paragraphs has few.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace vel {

class TDoc;
class TSection;

struct TSectionMap {
    // Each run's last paragraph and its section, in paragraph order; the runs cover the main text.
    std::vector<std::pair<int32_t, const TSection*>> Runs;
    std::vector<const TSection*> Order; // in document order
    std::map<const TSection*, std::pair<int32_t, int32_t>> Span; // first and last paragraph

    // The section of a main-text paragraph; null outside the main text.
    const TSection* SectionOfPar(int32_t par) const;
};

// A section ends at the paragraph that carries its break; the last paragraph of the main text ends
// the last section whether it carries one or not.
TSectionMap MapSections(const TDoc& doc);

} // namespace vel
