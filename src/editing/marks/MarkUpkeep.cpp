#include "editing/marks/MarkUpkeep.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/MarkRanges.h"
#include "document/model/ParContent.h"
#include "editing/EditFlags.h"

namespace vel {

void UpdateMarksOfPar(TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    if (!p)
        return;
    TContentReader reader(p->Content);
    TContentItem item;
    int32_t position = 0;
    while (reader.Next(item)) {
        if (!item.IsCode || IsCharacterCode(item.Entry.Code)) {
            ++position;
            continue;
        }
        if (!IsMarkerCode(item.Entry.Code))
            continue;
        TField* mark = MarkOfHandle(item.Entry.Value);
        if (!mark)
            continue;
        TTextPos& end = item.Entry.Code == pcMarkStart ? mark->Range.Start : mark->Range.End;
        MakePos(par, position, end);
    }
}

void BringMarksUpToDate(TDoc& doc)
{
    if (!doc.Flag(efMarksStale))
        return;
    RefreshMarkRanges(doc);
    doc.SetFlag(efMarksStale, false);
}

void ForgetMark(TDoc& doc, const TField& mark)
{
    if (doc.BookmarkPanelItem == &mark)
        doc.BookmarkPanelItem = nullptr;
    if (doc.IndexPanelItem == &mark)
        doc.IndexPanelItem = nullptr;
}

} // namespace vel
