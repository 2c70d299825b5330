// Note numbers as the box flow gives them while it places text in document order: each automatically
// numbered note reference takes the page's next footnote or endnote number, and the number at the
// start of a note's text follows its reference.
#pragma once

#include <cstdint>

namespace vel {

class TDoc;
class TPar;

// Numbers the note references of the paragraph from the start of line `firstLine` on with the counters
// (which advance past every automatically numbered reference; a reference with its own mark keeps the
// counter less one as its number). A changed number resets the note's text paragraphs, so that they
// are formatted again with it. True when a number changed.
bool RenumberNoteReferences(
    TDoc& doc, TPar& par, int32_t firstLine, int32_t& nextFootnote, int32_t& nextEndnote);

// For a paragraph of a note's text: the note-number marks in it take the text of the note's
// automatically numbered reference. True when one changed.
bool SyncNoteMarkTexts(TDoc& doc, TPar& par);

// Whether the document has any footnote or endnote paragraphs.
bool DocHasNotes(const TDoc& doc);

} // namespace vel
