// Groups of adjacent paragraphs drawn inside one common border or one common shaded area.
#pragma once

#include <cstdint>

namespace vel {

class TDoc;

// The run of paragraphs around `par` that share its border (property 22), or with
// `property` 23 also a shading colour; bounded by the paragraph's cell, section, header or footer, or
// note story.
void GetParGroup(TDoc& doc, int32_t par, int property, int32_t& first, int32_t& last);
inline void GetBorderGroup(TDoc& doc, int32_t par, int32_t& first, int32_t& last)
{
    GetParGroup(doc, par, 22, first, last);
}
inline void GetShadingGroup(TDoc& doc, int32_t par, int32_t& first, int32_t& last)
{
    GetParGroup(doc, par, 23, first, last);
}

} // namespace vel
