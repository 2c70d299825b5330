// Inserting a footnote or an endnote at the caret (command dcInsertNote): the reference in the text
// (the automatic number, a typed mark, or a mark chosen from a symbol font as a SYMBOL field), and a
// paragraph of note text in the note story starting with the same mark and a space, in the note-text
// style; the caret goes after that space. Converting notes (dcConvertNotes) moves note texts into the
// other story in the other style and keeps both stories in the order of their references.
#pragma once

#include "document/model/CharFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

class TDoc;
class TField;

struct TInsertNote_Options {
    std::u16string CustomMark; // empty: numbered automatically
    std::u16string MarkFont; // the symbol font of the custom mark; empty: the text's font
    uint8_t Story = 1; // 1 footnote, 2 endnote
    TCharFormat FootnoteRefFormat {};
    TCharFormat EndnoteRefFormat {};
};

// The built-in styles of note texts.
inline constexpr int32_t kFootnoteTextStyle = 29;
inline constexpr int32_t kEndnoteTextStyle = 43;

// The index of a built-in style in the document, brought in from the program's default style sheet
// when the document lacks it; -1 when there is none to bring.
int32_t EnsureBuiltInStyle(TDoc& doc, int32_t builtInId);

// Paragraphs inserted at offset 0 of a story's first paragraph take the codes standing at that place,
// the starts of the marks of that paragraph; this hands them back to where their text now begins
// (after the `count` inserted paragraphs from `par`), in the order they stood.
void HandBackMarkStarts(TDoc& doc, int32_t par, int32_t count);

// Inserts a note at the caret (over the selection, which is deleted first); answers its note text.
TField* InsertNote(TDoc& doc, const TInsertNote_Options& options);

// Footnotes become endnotes and endnotes footnotes.
void ConvertNotes(TDoc& doc, const std::vector<TField*>& notes);

} // namespace vel
