// The ranges of a document's marks, taken from where their start and end codes stand in the text.
#pragma once

#include <cstdint>

namespace vel {

class TDoc;
class TField;

// Sets every mark's Range from its codes: the start is the position of its start code, the end the
// position of its end code (paragraph index and character position). A mark whose end code is
// missing ends where it starts; a mark with no codes at all keeps the range it had.
void RefreshMarkRanges(TDoc& doc);

// The innermost note-text mark whose range holds offset 0 of the paragraph, or null; of two starting
// at the same place, the one earlier in the document's mark list. Answered from a sorted list of the
// note texts, kept per thread and made anew when the document's marks or their ranges changed.
TField* NoteTextMarkAt(const TDoc& doc, int32_t par);
// The same answer found by looking at every mark of the document.
TField* NoteTextMarkAtByScan(const TDoc& doc, int32_t par);

// Whoever writes the range of a mark already in a document tells so here (the look-ups that keep
// sorted lists of ranges make them anew).
void NoteMarkRangesChanged();

} // namespace vel
