#include "document/model/ParContent.h"

#include <bit>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vel {

size_t TextRunEnd(const uint8_t* data, size_t size, size_t offset)
{
    // Four units at a time while eight bytes remain: a unit of 0 sets the top bit of its lane in
    // (x - 0x0001...) & ~x, and no other unit does (the classic test for a zero lane). Loading by
    // memcpy keeps unaligned buffers and either byte order correct, since only whether a lane is
    // zero matters, and the lane found is then confirmed unit by unit below.
#if defined(__SSE2__)
    // Eight units at a time first: a zero unit sets both bits of its lane in the mask, so the first
    // set bit is the first zero unit's byte offset within the block.
    const __m128i zero = _mm_setzero_si128();
    while (offset + 16 <= size) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + offset));
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(x, zero)));
        if (mask != 0)
            return offset + size_t(std::countr_zero(mask));
        offset += 16;
    }
#endif
    constexpr uint64_t kLow = 0x0001000100010001ull;
    constexpr uint64_t kHigh = 0x8000800080008000ull;
    while (offset + 8 <= size) {
        uint64_t x;
        std::memcpy(&x, data + offset, 8);
        if (((x - kLow) & ~x & kHigh) != 0)
            break;
        offset += 8;
    }
    while (offset + 2 <= size && ReadUnit(data + offset) != 0)
        offset += 2;
    return offset;
}

namespace {

bool IsCompleteEntryAt(const uint8_t* data, size_t size, size_t offset)
{
    return IsCodeEntryAt(data, size, offset) && ReadUnit(data + offset + kCodeEntrySize - 2) == 1;
}

} // namespace

bool IsWellFormedContent(const uint8_t* data, size_t size)
{
    size_t offset = 0;
    while (offset + 2 <= size) {
        const uint16_t unit = ReadUnit(data + offset);
        if (unit == 1)
            return false;
        if (unit != 0) {
            offset += 2;
            continue;
        }
        if (!IsCompleteEntryAt(data, size, offset))
            return false;
        offset += kCodeEntrySize;
    }
    return offset == size;
}

bool RepairContent(TMemory& content)
{
    if (IsWellFormedContent(content.Data(), content.Size()))
        return false;
    const uint8_t* data = content.Data();
    const size_t size = content.Size();
    std::vector<uint8_t> kept;
    kept.reserve(size);
    size_t offset = 0;
    while (offset + 2 <= size) {
        const uint16_t unit = ReadUnit(data + offset);
        if (unit == 0 && IsCompleteEntryAt(data, size, offset)) {
            kept.insert(kept.end(), data + offset, data + offset + kCodeEntrySize);
            offset += kCodeEntrySize;
        } else {
            if (unit > 1)
                kept.insert(kept.end(), data + offset, data + offset + 2);
            offset += 2;
        }
    }
    content.Clear();
    content.Append(kept.data(), kept.size());
    return true;
}

void AppendCharFormatCodes(TMemory& buffer, const TCharFormat& format, const TCharFormat* base)
{
    if (base)
        AppendCharFormatCodes(
            buffer, TCharFormatSlotsSigned(format.Slot), TCharFormatSlotsSigned(base->Slot));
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
