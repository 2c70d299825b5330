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

// The innermost note-text mark whose range holds offset 0 of the paragraph, or null.
TField* NoteTextMarkAt(const TDoc& doc, int32_t par);

} // namespace vel
