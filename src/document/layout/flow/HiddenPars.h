// Paragraphs the layout leaves out because a collapsed heading hides them: the blocks after collapsed
// headings and the notes whose reference lies in such a block. The view keeps the collapsed blocks;
// these routines ask it through the engine service IPaintService.
#pragma once

#include <cstdint>

namespace vel {

class TDoc;

bool HasCollapsedBlocks(TDoc& doc);
// The last paragraph of the collapsed block holding the paragraph, -1 when no block holds it.
int32_t CollapsedBlockEnd(TDoc& doc, int32_t par);
// The paragraph lies in a collapsed block or is a note of a hidden reference.
bool IsParCollapsed(TDoc& doc, int32_t par);
bool IsNoteOfCollapsedBlock(TDoc& doc, int32_t par);
// The paragraph that stands for a hidden one: the heading before its block, or for a note of a
// hidden reference the nearest note paragraph before it that is shown.
int32_t VisibleParOf(TDoc& doc, int32_t par);
// The main-story paragraph after a collapsed heading's hidden run: the first paragraph after the
// block that follows `par`, or `par` + 1 when none follows it.
int32_t NextShownPar(TDoc& doc, int32_t par);

} // namespace vel
