// Drop caps: the first letters of a paragraph set large over several lines. A drop cap is a mark
// over the letters that owns its settings (position, lines, distance from the text and the line
// height it takes); the letters' size is fitted from the glyphs' outlines so that they fill the height
// of the lines they drop over and no more.
#pragma once

#include "document/model/TextPos.h"
#include "editing/executor/TypedCommands.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

class TDoc;
class TField;

// A drop-cap record as the dialog hands it in: 0x80 (or 0x8000 for the distance) in a field means
// "unchanged".
struct TDropCapRecord {
    uint8_t Position = 1; // 0 none, 1 in the text, 2 in the margin
    uint8_t Lines = 3;
    int16_t Distance = 0; // twips from the text
    int32_t VerticalOffset = 0; // twips, negative; computed when the drop cap is fitted
};

// The settings a drop cap mark holds.
TDropCapRecord DropCapRecordOf(const TField& mark);

// The worker of dcFormatDropCaps: without a record, the drop caps of the selection go; with one, the
// paragraphs of the given marks (else of the selected ranges, else the caret's) get a drop cap.
void FormatDropCaps(TDoc& doc, const std::vector<TField*>* marks, const TDropCapRecord* record,
    const std::u16string* fontName);
// The record of dcFormatDropCaps, as FormatDropCaps takes it.
struct TFormatDropCapsArgs {
    const std::vector<TField*>* Marks = nullptr;
    const TDropCapRecord* DropCap = nullptr;
    const std::u16string* Font = nullptr;
};
template <> struct TCommandArgsOf<dcFormatDropCaps> {
    using Type = TFormatDropCapsArgs;
};

// Makes (or remakes) the drop cap of a paragraph; nothing for a paragraph outside the main text, in a
// table, or starting with a space.
void ApplyDropCap(TDoc& doc, int32_t par, const TDropCapRecord& record, const std::u16string* fontName);
// Takes a drop cap away; its letters take the format after them.
void RemoveDropCap(TDoc& doc, TField& mark);
// Drop caps of the paragraph that no longer stand at its start over its first letters go.
void RemoveInvalidDropCaps(TDoc& doc, int32_t par);

// Around the replacement of text at a position: the drop cap of the paragraph is put aside when the
// position lies in its letters, and made again afterwards over as many letters.
void SuspendDropCap(TDoc& doc, const TTextPos& pos);
void RestoreDropCap(TDoc& doc);

} // namespace vel
