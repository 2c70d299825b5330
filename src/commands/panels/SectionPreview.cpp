#include "commands/panels/SectionPreview.h"

#include "commands/panels/SectionReport.h"
#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/layout/pageview/PageView.h"
#include "document/model/Par.h"
#include "document/pages/Section.h"
#include "editing/sections/SectionState.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/DocLoadState.h"
#include "platform/Memory.h"

namespace vel {

std::unique_ptr<TDoc> MakeHeaderFooterPreviewDoc(TDoc& doc, TSection& section, int slot)
{
    if (slot < 0 || slot > 5 || !SectionSlotMark(section, slot))
        return nullptr;
    UpdateSectionRanges(doc);
    const TPar* last = doc.ParAt(section.LastPar);
    if (!last || section.FirstPar > section.LastPar)
        return nullptr;
    // The section's text with its page setup and its own headers and footers, as RTF: the road by
    // which a part of a document becomes a document of its own, its fields and styles included.
    TMemory rtf;
    TDocSavingOptions saving;
    saving.Destination = 1;
    saving.Output = &rtf;
    saving.Format = dfRtf;
    saving.Flags = sfCopy;
    saving.Range = { { section.FirstPar, 0, 0, 0 }, { section.LastPar, last->CharCount, 0, 0 } };
    if (SaveDocument(doc, saving) != srOk)
        return nullptr;
    auto copy = NewDocWithForm();
    TDocOpeningOptions opening;
    opening.Source = 1;
    opening.Format = dfRtf;
    opening.Block = &rtf;
    TLoadFlags flags = DefaultLoadFlags(*copy);
    flags.Preview = true;
    flags.WorkDocument = true;
    if (!LoadDocument(*copy, opening, flags))
        return nullptr;
    UpdateSectionRanges(*copy);
    if (copy->SectionsByIndex.empty())
        return nullptr;
    TSection& alone = *copy->SectionsByIndex.front();
    const std::array<TField**, 6> slots = HeaderFooterSlots(alone);
    if (!*slots[size_t(slot)])
        return nullptr;
    // The first page of a section shows the first-page pair when the section has one, else the
    // odd-page pair; an even-page one is given the first page's place.
    TPageParams& page = alone.PageSetup;
    switch (slot) {
    case 1:
    case 3:
        page.PageFlag2 = 0;
        break;
    case 0:
    case 2:
        page.PageFlag2 = 1;
        *slots[4] = *slots[0];
        *slots[5] = *slots[2];
        break;
    default:
        page.PageFlag2 = 1;
        break;
    }
    DropPages(*copy);
    DropAllLines(*copy);
    copy->SetFlag(TModeFlag::ReadOnly, true);
    copy->SetModified(false);
    return copy;
}

} // namespace vel
