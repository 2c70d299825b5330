#include "document/model/ParContent.h"

namespace vel {

size_t TextRunEnd(const uint8_t* data, size_t size, size_t offset)
{
    while (offset + 2 <= size && ReadUnit(data + offset) != 0)
        offset += 2;
    return offset;
}

void AppendCharFormatCodes(TMemory& buffer, const TCharFormat& format, const TCharFormat* base)
{
    if (base)
        AppendCharFormatCodes(buffer, TCharFormatSlotsSigned(format.Slot), TCharFormatSlotsSigned(base->Slot));
    else
        AppendCharFormatCodes(buffer, TCharFormatSlotsSigned(format.Slot));
}

void AppendParagraphEnd(TMemory& buffer, const TParFormat& format)
{
    AppendParagraphEnd(buffer, TParFormatBytes(format.Bytes));
}

void AppendContentText(TMemory& buffer, std::u16string_view text)
{
    buffer.Append(text.data(), text.size() * sizeof(char16_t));
}

} // namespace vel
