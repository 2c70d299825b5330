// Character and paragraph formats as the selection and the caret see them: the format in effect at a
// place (with the adjustments at hyperlinks, symbol fields and note references that keep typed text
// from continuing their look), what a selection has in common, and the formats typed text takes.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/CompoundFragment.h"
#include "document/model/ParFormat.h"
#include "document/model/TextPos.h"

#include <cstdint>

namespace vel {

class TDoc;
class TPar;

// The offset that stands for a paragraph's end in the format queries.
inline constexpr int32_t kParEndOffset = 0x7FFFFFFF;

// The format of the character before the offset (of the first character at offset 0). Unless formats
// are read as stored (TModeFlag::FormatsAsStored), a place right after a SYMBOL field takes the format from
// before the field, after a HYPERLINK field its underline and colour, after a note reference its
// vertical position.
void GetCharFormatInPar(const TDoc& doc, const TPar& par, int32_t offset, TCharFormat& out);
void GetCharFormat(const TDoc& doc, int32_t par, int32_t offset, TCharFormat& out);
void GetCharFormatAt(const TDoc& doc, const TTextPos& pos, TCharFormat& out);
int32_t GetCharAttr(const TDoc& doc, int32_t par, int32_t offset, int slot);
int32_t GetCharAttrAt(const TDoc& doc, const TTextPos& pos, int slot);

// What the paragraphs of the ranges have in common (table row ends left out; differing properties
// unset); DefaultParFormat when the ranges hold no paragraph.
void GetCommonParFormat(const TDoc& doc, const TCompoundFragment& ranges, TParFormat& out);
void GetCommonParFormat(const TDoc& doc, const TTextRange& range, TParFormat& out);
// What the characters of the ranges have in common (slots that change unset); the default character
// format when the ranges hold no character.
void GetCommonCharFormat(const TDoc& doc, const TCompoundFragment& ranges, TCharFormat& out);
void GetCommonCharFormat(const TDoc& doc, const TTextRange& range, TCharFormat& out);

// UpdateTypingFormat flags.
enum TTypingFormatFlag : uint32_t { tfAtPosition = 1 };
// The formats before and after the caret and the one typed text takes, from a position (or from the
// selection's first range).
void UpdateTypingFormat(TDoc& doc, TTextPos pos, uint32_t flags);

} // namespace vel
