// The two routines every insertion of text ends in: InsertContent puts a block of encoded paragraph
// content into the document as one undoable step, keeping the marks at the place whole and following
// hyperlinks whose text is their address; InsertPlainText turns plain UTF-16 text into such a block
// in the typing format (paragraph ends, special characters, fonts that can draw each character).
//
// Plain text never carries structure of its own: control characters other than line ends, tabs and
// the breaks that MapSpecialChar knows are dropped, so typed, pasted or corrected text cannot smuggle
// in section breaks or the units that delimit paragraphs in content blocks.
#pragma once

#include "document/model/TextPos.h"
#include "platform/Memory.h"

#include <cstdint>
#include <string_view>

namespace vel {

class TDoc;

// Insertion flags (InsertContent reads the low byte).
enum TInsertFlag : uint32_t {
    ifRestoreCodesGiven = 0x1, // the block already ends with the codes that restore the format after it
    ifSelectInserted = 0x2, // the post-edit selection becomes the inserted text
    ifNoMerge = 0x4, // the step may not be merged with its neighbour for undo; objects are not tracked
    ifSmartSpace = 0x40, // smart spacing at both ends of the inserted text
    ifBreaksInTables = 0x4000, // plain text: page and column breaks stay breaks inside a table
    ifNoFontFallback = 0x10000, // plain text: every character is taken to exist in the current font
};

// Inserts the block at the position of the story; `parEnds` is the number of paragraph ends it
// holds. Answers where the caret went (behind the inserted text, after smart spacing).
TTextPos InsertContent(TDoc& doc, TMemory block, TTextPos at, uint8_t flags, uint8_t story, int32_t parEnds);
// Inserts plain text in the typing format (EditState's TypingFormat).
void InsertPlainText(TDoc& doc, std::u16string_view text, const TTextPos& at, uint32_t flags);

} // namespace vel
