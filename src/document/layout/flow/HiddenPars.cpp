/*
 * Every lookup here first checks the count of collapsed blocks, so a document without them never
 * reaches the range or note queries.
 */
#include "document/layout/flow/HiddenPars.h"

#include "document/doc/Doc.h"
#include "document/interfaces/ViewServices.h"
#include "services/EngineServices.h"

namespace vel {

bool HasCollapsedBlocks(TDoc& doc)
{
    return EngineService<IPaintService>().CollapsedBlockCount(doc) > 0;
}

int32_t CollapsedBlockEnd(TDoc& doc, int32_t par)
{
    if (!HasCollapsedBlocks(doc))
        return -1;
    int32_t first = -1, last = -1;
    EngineService<IPaintService>().FindCollapsedRange(doc, par, first, last);
    return first >= 0 ? last : -1;
}

bool IsNoteOfCollapsedBlock(TDoc& doc, int32_t par)
{
    return HasCollapsedBlocks(doc) && EngineService<IPaintService>().IsInCollapsedNote(doc, par);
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
    EngineService<IPaintService>().FindCollapsedRange(doc, par, first, last);
    // A block covering paragraphs 5 to 8 gives 4.
    if (first >= 0)
        return first - 1;
    // Steps back over adjoining hidden notes; paragraph 0 ends the walk.
    while (par > 0 && IsNoteOfCollapsedBlock(doc, par))
        --par;
    return par;
}

int32_t NextShownPar(TDoc& doc, int32_t par)
{
    // The lookup is for par + 1: with that block, paragraph 4 gives 9; without it, 5.
    const int32_t end = CollapsedBlockEnd(doc, par + 1);
    return end >= 0 ? end + 1 : par + 1;
}

} // namespace vel
