/*
 * Cuts the main text into runs of paragraphs, one for each section, and tells which section a
 * paragraph lies in. MapSections walks the paragraphs once and closes a run at each break;
 * SectionOfPar searches those runs by their ascending last paragraphs. The map holds plain
 * pointers, so the document must outlive it.
 */
#include "formats/export/save/SectionMap.h"

#include "document/doc/Doc.h"

#include <algorithm>

namespace vel {

const TSection* TSectionMap::SectionOfPar(int32_t par) const
{
    if (par < 0)
        return nullptr;
    // Finds the first run that does not end before par: with runs ending at 4 and 9, paragraph 5
    // gives the second and 10 gives null.
    const auto run = std::lower_bound(
        Runs.begin(), Runs.end(), par, [](const auto& r, int32_t p) { return r.first < p; });
    return run != Runs.end() ? run->second : nullptr;
}

TSectionMap MapSections(const TDoc& doc)
{
    TSectionMap map;
    const int32_t mainCount = doc.StoryCounts[stMain];
    // Sections in document order; the index list may lag behind sections just added.
    std::vector<const TSection*> order;
    if (doc.SectionsByIndex.size() >= doc.Sections.size())
        order.assign(doc.SectionsByIndex.begin(), doc.SectionsByIndex.end());
    else
        for (const auto& s : doc.Sections)
            order.push_back(s.get());
    int32_t first = 0;
    size_t next = 0;
    for (int32_t p = 0; p < mainCount; ++p) {
        const THandle carried = doc.ParAt(p)->GetSectionBreak();
        if (carried == kNilHandle && p + 1 < mainCount)
            continue;
        const TSection* section = carried ? SectionOfHandle(carried) : nullptr;
        // Without a usable handle the section is taken by position: next counts the runs already
        // closed, and past the list's end the last section serves again.
        if (!section)
            section = next < order.size() ? order[next] : (order.empty() ? nullptr : order.back());
        ++next;
        map.Runs.emplace_back(p, section);
        if (section) {
            map.Span[section] = { first, p };
            map.Order.push_back(section);
        }
        first = p + 1;
    }
    return map;
}

} // namespace vel
