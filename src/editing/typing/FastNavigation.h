// Fast-navigation slots: a slot remembers the selected ranges of one document as hidden bookmarks
// (named "__fastnav1", "__fastnav2" ...), so the user can jump back to them later. The bookmarks
// are left out of bookmark lists and never written to files.
#pragma once

#include "document/model/HandleRegistry.h"

#include <cstdint>
#include <vector>

namespace vel {

class TDoc;

inline constexpr int kFastNavSlotCount = 10;

struct TFastNavSlot {
    TDoc* Doc = nullptr;
    std::vector<THandle> Bookmarks;
};

// The slot of an index (0 to kFastNavSlotCount - 1), or null.
TFastNavSlot* FastNavSlot(int index);
// The worker of dcSetFastNavSlot: the slot takes this document and a bookmark over each selected
// range (or at the caret).
void SetFastNavSlot(TDoc& doc, int index);
// A document going away leaves the slots that named it.
void ForgetFastNavDocument(const TDoc& doc);

} // namespace vel
