#include "document/model/ParContent.h"

namespace vel {

size_t TextRunEnd(const uint8_t* data, size_t size, size_t offset)
{
    while (offset + 2 <= size && ReadUnit(data + offset) != 0)
        offset += 2;
    return offset;
}

namespace {

void EncodeEntry(uint8_t* entry, uint8_t code, uint32_t value)
{
    const uint16_t zero = 0;
    const uint16_t one = 1;
    std::memcpy(entry, &zero, 2);
    entry[2] = code;
    std::memcpy(entry + 3, &value, 4);
    std::memcpy(entry + 7, &one, 2);
}

} // namespace

void AppendContentCode(TMemory& buffer, uint8_t code, uint32_t value)
{
    uint8_t entry[kCodeEntrySize];
    EncodeEntry(entry, code, value);
    buffer.Append(entry, sizeof entry);
}

void InsertContentCode(TMemory& buffer, size_t offset, uint8_t code, uint32_t value)
{
    uint8_t entry[kCodeEntrySize];
    EncodeEntry(entry, code, value);
    buffer.Insert(offset, entry, sizeof entry);
}

void AppendCharFormatCodes(TMemory& buffer, const TCharFormat& format, const TCharFormat* base)
{
    for (int slot = 0; slot < kCharSlotCount; ++slot) {
        if (format[slot] == kUnset32)
            continue;
        if (base && (*base)[slot] == format[slot])
            continue;
        AppendContentCode(buffer, uint8_t(slot), uint32_t(format[slot]));
    }
}

void AppendParagraphEnd(TMemory& buffer, const TParFormat& format)
{
    const char16_t units[2] = {kTransportParEnd, kTransportParFormat};
    buffer.Append(units, sizeof units);
    buffer.Append(format.Bytes, sizeof format.Bytes);
}

void AppendContentText(TMemory& buffer, std::u16string_view text)
{
    buffer.Append(text.data(), text.size() * sizeof(char16_t));
}

} // namespace vel
