/*
 * Reads and writes the flat byte form in which text travels between edits. SplitContentBlock is
 * the one place that interprets paragraph ends and format records, and the paragraph count is
 * taken from its segments. PlainTextContentBlock goes the other way and builds a block from a
 * string.
 */
#include "editing/content/ContentBlock.h"

#include "document/model/CharClasses.h"
#include "document/model/ParContent.h"

#include <cstring>
#include <string>

namespace vel {

std::vector<TContentSegment> SplitContentBlock(const TMemory& block)
{
    std::vector<TContentSegment> segments;
    const uint8_t* data = block.Data();
    const size_t size = block.Size();
    TContentSegment current;
    size_t offset = 0;
    while (offset + 2 <= size) {
        const uint16_t unit = ReadUnit(data + offset);
        // A zero unit opens a code entry. It is skipped whole, since its value bytes could look
        // like a paragraph end or a format mark.
        if (unit == 0) {
            if (offset + kCodeEntrySize > size)
                break;
            offset += kCodeEntrySize;
            continue;
        }
        if (unit != kTransportParEnd) {
            offset += 2;
            continue;
        }
        current.End = offset;
        current.EndsParagraph = true;
        offset += 2;
        // A format record counts only directly after a paragraph end. It is copied byte by byte
        // because it may lie at any alignment.
        if (offset + 2 <= size && ReadUnit(data + offset) == kTransportParFormat) {
            if (offset + 2 + sizeof(TParFormat) > size)
                break;
            current.HasFormat = true;
            std::memcpy(&current.Format, data + offset + 2, sizeof(TParFormat));
            offset += 2 + sizeof(TParFormat);
        }
        segments.push_back(current);
        current = TContentSegment {};
        current.Begin = offset;
    }
    // The remainder is added even when empty, so callers can rely on at least one segment.
    current.End = std::min(offset, size);
    segments.push_back(current);
    return segments;
}

int32_t ContentBlockParCount(const TMemory& block)
{
    int32_t count = 0;
    for (const TContentSegment& s : SplitContentBlock(block))
        if (s.EndsParagraph)
            ++count;
    return count;
}

int32_t ContentCharCount(const uint8_t* data, size_t begin, size_t end)
{
    int32_t count = 0;
    TContentReader reader(data, end, begin);
    TContentItem item;
    while (reader.Next(item))
        if (!item.IsCode || IsCharacterCode(item.Entry.Code))
            ++count;
    return count;
}

TMemory PlainTextContentBlock(std::u16string_view text, int32_t& parCount)
{
    TMemory block;
    parCount = 0;
    std::u16string run;
    // Pending text has to be written before any code, or the code would land ahead of characters
    // that precede it.
    auto flush = [&] {
        if (!run.empty())
            AppendContentText(block, run);
        run.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            flush();
            // A paragraph end is written twice: as a code that belongs to the paragraph's content,
            // and as the unit that separates paragraphs in the block.
            AppendContentCode(block, pcSpecialChar, scParEnd);
            const char16_t end = kTransportParEnd;
            block.Append(&end, 2);
            ++parCount;
            continue;
        }
        // Mapping comes before the control-character filter, which would otherwise drop tabs and
        // line breaks.
        const char16_t mapped = MapSpecialChar(c);
        if (mapped != 0) {
            flush();
            AppendContentCode(block, pcSpecialChar, mapped);
            continue;
        }
        // Other control characters have no place in paragraph text.
        if (c < 32)
            continue;
        run += c;
    }
    flush();
    return block;
}

} // namespace vel
