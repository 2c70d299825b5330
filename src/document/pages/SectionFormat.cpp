/*
 * Sets up, compares and bounds section format records.
 */
#include "document/pages/SectionFormat.h"

#include <algorithm>
#include <cstring>

namespace vel {

void DefaultSectionFormat(TSectionFormat& format)
{
    std::memset(&format, 0, sizeof(format));
    format.BreakKind = sbNewPage;
    format.ColumnCount = 1;
    format.EvenlySpaced = 1;
    format.Spacing = 720;
}

int32_t UsableColumnCount(const TSectionFormat& format)
{
    return std::clamp(format.ColumnCount, 1, kMaxColumns);
}

bool SameSectionFormat(const TSectionFormat& a, const TSectionFormat& b)
{
    // Reserved bytes and unused column records count too, so records must be zeroed before they
    // are filled, as DefaultSectionFormat does.
    return std::memcmp(&a, &b, sizeof(TSectionFormat)) == 0;
}

} // namespace vel
