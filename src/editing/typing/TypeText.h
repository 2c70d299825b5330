// Typing: text or encoded content at the caret or over the selection, replacing a range by text,
// overtyping, and what Enter does beyond ending a paragraph (the style's next style, leaving a list
// by pressing Enter on an empty item).
#pragma once

#include "document/model/TextPos.h"
#include "platform/Memory.h"

#include <cstdint>
#include <string_view>

namespace vel {

class TDoc;

// Prepares the selection for typing: several ranges (or one that takes a note's last character)
// give way to a caret at the end of the first; a selection of exactly one table cell leaves the
// cell's end mark out.
void AdjustSelectionForTyping(TDoc& doc);
// Moves a caret standing on a row-end mark to the next paragraph outside continuation cells.
void LeaveRowEndMark(TDoc& doc);

// The worker of dcTypeText: text at the caret or over the first selected range.
void TypeText(TDoc& doc, std::u16string_view text, uint32_t flags);
// The worker of dcTypeContent: a content block with `parEnds` paragraph ends.
void TypeContent(TDoc& doc, const TMemory& block, int32_t parEnds, uint32_t flags);
// The worker of dcReplaceRangeWithText.
void ReplaceRangeWithText(TDoc& doc, TTextPos start, TTextPos end, std::u16string_view text, uint32_t flags);
void ReplaceRangeWithContent(
    TDoc& doc, TTextRange range, uint32_t flags, int32_t parEnds, const TMemory& block);

// The language chosen for typing when set, else the language after the selection's first position.
int32_t CurrentLanguage(TDoc& doc);

} // namespace vel
