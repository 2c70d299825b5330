// Writers of a paragraph's content buffer: the 9-byte code entries that carry format changes and
// objects inside the text (16-bit 0, code byte, 32-bit value, 16-bit 1, so the text can be scanned
// in both directions), the character-format codes of a format, and the paragraph end with its
// 40-byte paragraph format record. The document model passes its records as raw slots and bytes.
#pragma once

#include "platform/Memory.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace vel {

inline constexpr size_t kContentCodeSize = 9;
inline constexpr size_t kCharFormatSlots = 23;
inline constexpr size_t kParFormatSize = 40;
inline constexpr uint32_t kUndefinedSlot = 0x80000000u;
// The UTF-16 units that end a paragraph's content and start its format record.
inline constexpr char16_t kParContentEnd = 0x001D;
inline constexpr char16_t kParFormatStart = 0x001E;

using TCharFormatSlots = std::span<const uint32_t, kCharFormatSlots>;
// The model keeps its slots signed; both views are of the same bits. (Parameters are not called
// "slots": that word is a macro in files that include Qt.)
using TCharFormatSlotsSigned = std::span<const int32_t, kCharFormatSlots>;
inline TCharFormatSlots AsSlots(TCharFormatSlotsSigned values)
{
    return TCharFormatSlots(reinterpret_cast<const uint32_t*>(values.data()), kCharFormatSlots);
}
using TParFormatBytes = std::span<const uint8_t, kParFormatSize>;

// Appends one code entry at the end of the buffer.
void AppendContentCode(TMemory& buffer, uint8_t code, uint32_t value);
// Inserts one code entry at a byte offset (0 for the start), moving the rest. An offset past the end
// appends.
void InsertContentCode(TMemory& buffer, size_t offset, uint8_t code, uint32_t value);
// For each slot 0-22 in order that is set (not 0x80000000) and, when `previous` is given, differs
// from the previous slot, appends a code entry with the slot number as code and the value.
void AppendCharFormatCodes(TMemory& buffer, TCharFormatSlots values);
void AppendCharFormatCodes(TMemory& buffer, TCharFormatSlots values, TCharFormatSlots previous);
inline void AppendCharFormatCodes(TMemory& buffer, TCharFormatSlotsSigned values)
{
    AppendCharFormatCodes(buffer, AsSlots(values));
}
inline void AppendCharFormatCodes(
    TMemory& buffer, TCharFormatSlotsSigned values, TCharFormatSlotsSigned previous)
{
    AppendCharFormatCodes(buffer, AsSlots(values), AsSlots(previous));
}
// Appends U+001D, U+001E and the 40-byte paragraph format record.
void AppendParagraphEnd(TMemory& buffer, TParFormatBytes record);

// Sets every 32-bit value to 0x80000000 (not set).
void FillUndefined(std::span<uint32_t> values);
inline void FillUndefined(uint32_t* values, size_t count)
{
    FillUndefined(std::span<uint32_t>(values, count));
}
inline void FillUndefined(int32_t* values, size_t count)
{
    FillUndefined(std::span<uint32_t>(reinterpret_cast<uint32_t*>(values), count));
}

} // namespace vel
