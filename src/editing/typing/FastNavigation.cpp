/*
 * Keeps a process-wide table of slots, each tying one document to bookmarks placed over its
 * selected ranges. Setting a slot inserts hidden bookmarks into the document and stores their
 * handles, so the ranges are found through the document's marks and not as saved positions. A slot
 * holds a plain document pointer, so a document must be forgotten here before it is destroyed.
 */
#include "editing/typing/FastNavigation.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "editing/marks/MarkCodes.h"
#include "editing/marks/MarkList.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/PostEdit.h"
#include "services/Engine.h"

#include <array>
#include <string>

namespace vel {

namespace {

std::array<TFastNavSlot, kFastNavSlotCount>& Slots()
{
    static std::array<TFastNavSlot, kFastNavSlotCount> slots;
    return slots;
}

void ClearSlots()
{
    Slots().fill(TFastNavSlot {});
}

std::u16string FastNavName(int number)
{
    const std::string text = "__fastnav" + std::to_string(number);
    return std::u16string(text.begin(), text.end());
}

} // namespace

VEL_ENGINE_UNIT(static_cast<TEngineUnitOrder>(int(TEngineUnitOrder::DocumentEngine) + 70),
    "fast-navigation slots", ClearSlots, ClearSlots);

TFastNavSlot* FastNavSlot(int index)
{
    return index >= 0 && index < kFastNavSlotCount ? &Slots()[size_t(index)] : nullptr;
}

void SetFastNavSlot(TDoc& doc, int index)
{
    TFastNavSlot* slot = FastNavSlot(index);
    if (!slot)
        return;
    doc.PushFlagSet(TModeFlag::HeaderFooterEditLayout);
    slot->Doc = &doc;
    slot->Bookmarks.clear();
    // The ranges are copied out first, because the loop below edits the document while it walks
    // them.
    std::vector<TTextRange> ranges;
    if (HasSelection(doc))
        for (int32_t i = 0; i < doc.Selection->Count(); ++i)
            ranges.push_back((*doc.Selection)[i]);
    else
        ranges.push_back(TTextRange { doc.Caret, doc.Caret });
    // The number is not reset between ranges, so the search goes on from the last name taken. With
    // __fastnav1 and __fastnav3 already present, two ranges get __fastnav2 and __fastnav4.
    int number = 1;
    for (const TTextRange& range : ranges) {
        UpdateMarks(doc);
        while (BookmarkExists(doc, FastNavName(number)))
            ++number;
        auto bookmark = NewBookmark(FastNavName(number));
        bookmark->MarkFlags = mfHiddenBookmark | mfFastNavigation;
        TField* added = InsertMarkCodes(
            doc, std::move(bookmark), range, TCodePlace::AfterOthers, TCodePlace::AfterOthers);
        slot->Bookmarks.push_back(added->Handle());
    }
    KeepSelectionAfterEdit(doc);
    CurrentPostActions(doc).NewCaret.Line = 0;
    doc.PopFlag();
}

void ForgetFastNavDocument(const TDoc& doc)
{
    for (TFastNavSlot& slot : Slots())
        if (slot.Doc == &doc)
            slot = TFastNavSlot {};
}

} // namespace vel
