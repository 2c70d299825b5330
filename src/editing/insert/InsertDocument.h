// Another document's content made ready for insertion: its styles matched by name (the missing ones
// imported), its sections, shapes, lists, table rows and marks handed over to the target, its notes
// and headers put into the target's stories, and its main text encoded as a content block that the
// caller inserts at the caret.
#pragma once

#include <cstdint>

namespace vel {

class TDoc;
class TMemory;

// Prepares `count` main-text paragraphs of `source` (and, when the source has more, the text of the
// next one without its paragraph end) as the content block `block`. The source gives up the objects
// that go with the text. Nothing happens when there is nothing to take. Runs inside the target's
// current operation: the style import, the notes and the headers are steps of it.
void InsertDocument(TDoc& target, TDoc& source, int32_t count, TMemory& block);

} // namespace vel
