// Content blocks: the form in which text moves between deleting, typing, pasting and undo steps.
// A block is paragraph content (text units and code entries, Part of the model's content format) in
// which each paragraph's content, ending with its end code, is followed by the unit 29 and optionally
// by the unit 30 and the paragraph's 40-byte TParFormat; the text after the last 29 continues the
// paragraph the block is inserted into.
#pragma once

#include "document/model/ParFormat.h"
#include "platform/Memory.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vel {

// One paragraph's piece of a block.
struct TContentSegment {
    size_t Begin = 0; // byte offsets of the paragraph content in the block
    size_t End = 0;
    bool EndsParagraph = false; // followed by the unit 29
    bool HasFormat = false; // followed by the unit 30 and a format record
    TParFormat Format {};
};

// Splits a block into its paragraphs; the last segment is the text after the last paragraph end (it
// may be empty). A format record cut short ends the block.
std::vector<TContentSegment> SplitContentBlock(const TMemory& block);
// The paragraph ends (units 29) of a block.
int32_t ContentBlockParCount(const TMemory& block);
// Positions the bytes take in a paragraph: text units and the character entries (codes 23-27).
int32_t ContentCharCount(const uint8_t* data, size_t begin, size_t end);

// A block of plain text: a carriage return (or the pair CR LF, or a lone LF) ends a paragraph with
// the paragraph end character; tabs, line breaks and the other control characters become the special
// characters of paragraph text. No formats are written: the text takes the format in force where it
// is inserted. `parCount` receives the paragraph ends.
TMemory PlainTextContentBlock(std::u16string_view text, int32_t& parCount);

} // namespace vel
