// Typing a section break: the text before the break becomes a section of its own.
#pragma once

#include <cstdint>

namespace vel {

class TDoc;

// Puts a section break of `kind` (sbContinuous .. sbOddPage) at the caret, or in place of the first
// selected range, in the main text outside tables. The text before the break becomes a new section
// with the page setup, columns, numbering and note options of the section it was part of; the
// section after the break starts as `kind` says and continues the page numbers; the headers and
// footers the earlier pages showed stay with them. One undoable step with the typing around it.
// Answers false when nothing was inserted (the place takes no break).
bool TypeSectionBreak(TDoc& doc, uint8_t kind, uint32_t flags);

} // namespace vel
