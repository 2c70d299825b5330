// The go-back ring: the last five places where the user edited, across all open documents, which the
// document window's go-back command visits in turn; and the return from a fast-navigation jump.
#pragma once

#include "document/model/CompoundFragment.h"
#include "document/model/TextPos.h"

#include <array>
#include <cstdint>

namespace vel {

class TDoc;

struct TGoBackEntry {
    int32_t Doc = 0; // the document's serial number; 0 = free
    TTextPos Pos {};
    uint64_t Time = 0; // tick count when remembered
};
inline constexpr size_t kGoBackEntries = 5;
using TGoBackRing = std::array<TGoBackEntry, kGoBackEntries>;

// The ring (program-wide).
const TGoBackRing& GoBackRing();

// Remembers a position of the document (not one in headers and footers), replacing an entry at the
// same place, else a free entry, else the oldest.
void RememberEditPosition(TDoc& doc, const TTextPos& pos);
// Frees the document's entries at exactly that position, or inside the ranges (ends included).
void ForgetEditPosition(TDoc& doc, const TTextPos& pos);
// The document's entries follow a replacement of `removed` by `inserted`.
void AdjustEditPositions(TDoc& doc, const TTextRange& removed, const TTextRange& inserted);
// Jumps back from a fast-navigation jump, else to the next remembered position after the caret (in
// this or a later document), wrapping around.
void GoBack(TDoc& doc);

} // namespace vel
