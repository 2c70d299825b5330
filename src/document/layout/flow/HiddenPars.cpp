#include "document/layout/flow/HiddenPars.h"

#include "document/doc/Doc.h"

namespace vel {

THiddenParQueries& HiddenParQueries()
{
    static THiddenParQueries queries;
    return queries;
}

bool HasCollapsedBlocks(TDoc& doc)
{
    const THiddenParQueries& q = HiddenParQueries();
    return q.CollapsedBlockCount && q.FindCollapsedRange && q.CollapsedBlockCount(doc) > 0;
}

int32_t CollapsedBlockEnd(TDoc& doc, int32_t par)
{
    if (!HasCollapsedBlocks(doc))
        return -1;
    int32_t first = -1, last = -1;
    HiddenParQueries().FindCollapsedRange(doc, par, first, last);
    return first >= 0 ? last : -1;
}

bool IsNoteOfCollapsedBlock(TDoc& doc, int32_t par)
{
    const THiddenParQueries& q = HiddenParQueries();
    return q.IsInCollapsedNote && HasCollapsedBlocks(doc) && q.IsInCollapsedNote(doc, par);
}

bool IsParCollapsed(TDoc& doc, int32_t par)
{
    return CollapsedBlockEnd(doc, par) >= 0 || IsNoteOfCollapsedBlock(doc, par);
}

int32_t VisibleParOf(TDoc& doc, int32_t par)
{
    if (!HasCollapsedBlocks(doc))
        return par;
    int32_t first = -1, last = -1;
    HiddenParQueries().FindCollapsedRange(doc, par, first, last);
    if (first >= 0)
        return first - 1;
    while (par > 0 && IsNoteOfCollapsedBlock(doc, par))
        --par;
    return par;
}

int32_t NextShownPar(TDoc& doc, int32_t par)
{
    const int32_t end = CollapsedBlockEnd(doc, par + 1);
    return end >= 0 ? end + 1 : par + 1;
}

} // namespace vel
