// The paragraph content format: UTF-16 text units and 9-byte code entries back to back in one byte
// buffer, with the encoders that build it and the small readers that walk it.
//
// A code entry is a 16-bit 0, the code byte, a 32-bit little-endian value and a 16-bit 1. Text units
// are never 0 or 1, so the buffer can be walked in both directions: forward, a 0 unit starts an entry;
// backward, a 1 unit just before the place ends one.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"
#include "platform/Memory.h"
#include "services/formatrecords/ContentCodes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vel {

// Code numbers. 0-22 are attribute entries (character-format slot N takes the value for the characters
// that follow), 23-27 character entries (one position each), 28-29 zero-width mark markers.
enum TParCode : uint8_t {
    pcFont = 0, // value: TFontHandle
    pcLastAttribute = 22, // codes 1-22: the slot's value
    pcSpecialChar = 23, // value: the special-character number in the low byte
    pcSectionBreak = 24, // value: TSectionHandle; character 3
    pcCellEnd = 25, // value 0; character 4
    pcRowEnd = 26, // value: TTableRowHandle; character 5
    pcShape = 27, // value: TShapeHandle; character 10
    pcMarkStart = 28, // value: TMarkHandle
    pcMarkEnd = 29, // value: the same TMarkHandle
};

inline constexpr size_t kCodeEntrySize = kContentCodeSize;
static_assert(kCodeEntrySize == 9);

// The special characters of paragraph text, as GetText and GetChar answer them.
enum TSpecialChar : char16_t {
    scParEnd = 2,
    scSectionBreak = 3, // code 24
    scCellEnd = 4, // code 25
    scRowEnd = 5, // code 26
    scColumnBreak = 6,
    scLineBreak = 7,
    scPageBreak = 8,
    scTab = 9,
    scObject = 10, // code 27: an inline picture or shape
    scNoBreakSpace = 11,
    scNoBreakHyphen = 12,
    scOptionalHyphen = 15,
    scAutoNoteNumber = 16,
};

// The units that end a paragraph of a transport buffer and start its format record.
inline constexpr char16_t kTransportParEnd = kParContentEnd;
inline constexpr char16_t kTransportParFormat = kParFormatStart;

inline constexpr bool IsAttributeCode(uint8_t code)
{
    return code <= pcLastAttribute;
}
inline constexpr bool IsCharacterCode(uint8_t code)
{
    return code >= pcSpecialChar && code <= pcShape;
}
inline constexpr bool IsMarkerCode(uint8_t code)
{
    return code == pcMarkStart || code == pcMarkEnd;
}

// The character a character entry stands for.
inline constexpr char16_t CharOfCode(uint8_t code, uint32_t value)
{
    switch (code) {
    case pcSpecialChar:
        return char16_t(value & 0xFF);
    case pcSectionBreak:
        return scSectionBreak;
    case pcCellEnd:
        return scCellEnd;
    case pcRowEnd:
        return scRowEnd;
    case pcShape:
        return scObject;
    default:
        return 0;
    }
}

// A decoded code entry.
struct TCodeEntry {
    uint8_t Code = 0;
    uint32_t Value = 0;
};

inline uint16_t ReadUnit(const uint8_t* p)
{
    uint16_t u;
    std::memcpy(&u, p, 2);
    return u;
}

// True when a complete code entry starts at `offset` of a buffer of `size` bytes.
inline bool IsCodeEntryAt(const uint8_t* data, size_t size, size_t offset)
{
    return offset + kCodeEntrySize <= size && ReadUnit(data + offset) == 0;
}
// True when a code entry ends just before `offset`.
inline bool CodeEntryEndsAt(const uint8_t* data, size_t offset)
{
    return offset >= kCodeEntrySize && ReadUnit(data + offset - 2) == 1
        && ReadUnit(data + offset - kCodeEntrySize) == 0;
}
inline TCodeEntry ReadCodeEntry(const uint8_t* entry)
{
    TCodeEntry e;
    e.Code = entry[2];
    std::memcpy(&e.Value, entry + 3, 4);
    return e;
}
// The end of the run of text units starting at `offset` (the offset of the next 0 unit, or the last
// whole unit's end).
size_t TextRunEnd(const uint8_t* data, size_t size, size_t offset);

// True when the buffer holds only whole text units (never 0 or 1) and complete code entries (ending
// in the unit 1).
bool IsWellFormedContent(const uint8_t* data, size_t size);
// Makes damaged content well formed, dropping what cannot be read as either item: a 0 unit that does
// not start a complete entry, a unit 1, a lone last byte. Answers whether anything was dropped.
bool RepairContent(TMemory& content);

// Encoders of paragraph content and transport buffers: AppendContentCode and InsertContentCode come
// from services/formatrecords/ContentCodes.h; these take the model's records.
// One attribute entry for each set slot of the format that differs from the base's (when given).
void AppendCharFormatCodes(TMemory& buffer, const TCharFormat& format, const TCharFormat* base);
// The units 29 and 30 and the 40-byte format: the end of a paragraph of a transport buffer.
void AppendParagraphEnd(TMemory& buffer, const TParFormat& format);
// Appends text units as they stand (the caller keeps control characters out, see MapSpecialChar).
void AppendContentText(TMemory& buffer, std::u16string_view text);

// One item of content: a text unit or a code entry.
struct TContentItem {
    size_t Offset = 0;
    bool IsCode = false;
    char16_t Unit = 0; // the text unit
    TCodeEntry Entry; // the code entry
    size_t Size() const { return IsCode ? kCodeEntrySize : 2; }
};

// Walks content forward one item at a time. An incomplete entry or a lone byte at the end of a damaged
// buffer ends the walk instead of being read past the buffer.
class TContentReader {
public:
    TContentReader(const uint8_t* data, size_t size, size_t offset = 0)
        : data_(data)
        , size_(size)
        , offset_(offset)
    {
    }
    explicit TContentReader(const TMemory& content)
        : TContentReader(content.Data(), content.Size())
    {
    }

    bool Next(TContentItem& item)
    {
        if (offset_ + 2 > size_)
            return false;
        item.Offset = offset_;
        const uint16_t unit = ReadUnit(data_ + offset_);
        if (unit != 0) {
            item.IsCode = false;
            item.Unit = char16_t(unit);
            offset_ += 2;
            return true;
        }
        if (offset_ + kCodeEntrySize > size_)
            return false;
        item.IsCode = true;
        item.Entry = ReadCodeEntry(data_ + offset_);
        offset_ += kCodeEntrySize;
        return true;
    }
    size_t Offset() const { return offset_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_;
};

} // namespace vel
