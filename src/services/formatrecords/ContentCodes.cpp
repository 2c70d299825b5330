/*
 * Builds the byte sequences that a paragraph's content buffer holds between its text units. The
 * format writers go slot by slot through AppendContentCode, which shares one encoder with the
 * insert form, so both lay an entry out alike.
 */
#include "services/formatrecords/ContentCodes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vel {

namespace {

// Code 5 with value 0x12345678 gives the bytes 00 00 05 78 56 34 12 01 00.
std::array<uint8_t, kContentCodeSize> EncodeContentCode(uint8_t code, uint32_t value)
{
    // Little-endian like the rest of the paragraph content (UTF-16LE units).
    return { 0, 0, code, uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24), 1,
        0 };
}

} // namespace

void AppendContentCode(TMemory& buffer, uint8_t code, uint32_t value)
{
    const auto entry = EncodeContentCode(code, value);
    buffer.Append(entry.data(), entry.size());
}

void InsertContentCode(TMemory& buffer, size_t offset, uint8_t code, uint32_t value)
{
    const auto entry = EncodeContentCode(code, value);
    buffer.Insert(std::min(offset, buffer.Size()), entry.data(), entry.size());
}

void AppendCharFormatCodes(TMemory& buffer, TCharFormatSlots slots)
{
    for (size_t i = 0; i < kCharFormatSlots; ++i) {
        if (slots[i] != kUndefinedSlot)
            AppendContentCode(buffer, uint8_t(i), slots[i]);
    }
}

void AppendCharFormatCodes(TMemory& buffer, TCharFormatSlots slots, TCharFormatSlots previous)
{
    for (size_t i = 0; i < kCharFormatSlots; ++i) {
        // A slot that was set before and is unset now writes nothing, so these codes do not
        // express a return to unset.
        if (slots[i] != kUndefinedSlot && slots[i] != previous[i])
            AppendContentCode(buffer, uint8_t(i), slots[i]);
    }
}

void AppendParagraphEnd(TMemory& buffer, TParFormatBytes record)
{
    // Spelled out byte by byte, low byte first, so the order does not depend on the machine: 1D 00
    // 1E 00.
    const uint8_t marks[4] = { uint8_t(kParContentEnd), 0, uint8_t(kParFormatStart), 0 };
    buffer.Append(marks, sizeof marks);
    buffer.Append(record.data(), record.size());
}

void FillUndefined(std::span<uint32_t> values)
{
    std::fill(values.begin(), values.end(), kUndefinedSlot);
}

} // namespace vel
