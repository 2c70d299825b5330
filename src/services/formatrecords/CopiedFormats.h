// The store behind Copy Formatting / Paste Formatting: one copied character format and one copied
// paragraph format with its style name. The records are kept as raw bytes so the model can wrap them.
#pragma once

#include "services/formatrecords/ContentCodes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vel {

inline constexpr size_t kCharFormatSize = kCharFormatSlots * 4; // 92 bytes

struct TCopiedParFormat {
    std::array<uint8_t, kParFormatSize> record {};
    std::u16string styleName;
    std::vector<uint32_t> tabs; // the copied tab stops; always emptied when a format is stored
};

// Keeps a copy of the character format.
void StoreCopiedCharFormat(TCharFormatSlots slots);
inline void StoreCopiedCharFormat(TCharFormatSlotsSigned slots)
{
    StoreCopiedCharFormat(AsSlots(slots));
}
// Keeps a copy of the paragraph format with its style, outline level, list, list level, in-table and
// collapsed properties unset (they belong to where the paragraph stands, not to its look), stores
// the style name and empties the tab list.
void StoreCopiedParFormat(TParFormatBytes record, std::u16string_view styleName);

// Nothing until something was stored.
std::optional<std::array<uint32_t, kCharFormatSlots>> CopiedCharFormat();
std::optional<TCopiedParFormat> CopiedParFormat();
// Forgets both (program teardown; tests).
void ClearCopiedFormats();

// Byte offsets and widths in the paragraph format record of the properties that a copied format
// leaves unset.
struct TParPropSlot {
    uint8_t property;
    uint8_t offset;
    uint8_t width;
};
inline constexpr std::array<TParPropSlot, 6> kCopyUnsetParProps = { {
    { 15, 22, 2 }, // style
    { 16, 24, 1 }, // outline level
    { 18, 27, 4 }, // list
    { 19, 31, 1 }, // list level
    { 20, 32, 1 }, // in table
    { 21, 33, 1 }, // collapsed heading
} };

} // namespace vel
