// Paragraphs the layout leaves out because a collapsed heading hides them: the blocks after collapsed
// headings and the notes whose reference lies in such a block. The view layer keeps the collapsed
// blocks and installs the queries here; without them (working documents, layout tests that do not
// collapse) nothing is hidden.
#pragma once

#include <cstdint>

namespace vel {

class TDoc;

struct THiddenParQueries {
    // The number of collapsed blocks, after bringing the list up to date.
    int32_t (*CollapsedBlockCount)(TDoc& doc) = nullptr;
    // The block (first and last hidden paragraph) holding the paragraph; first = -1 when none.
    void (*FindCollapsedRange)(TDoc& doc, int32_t par, int32_t& first, int32_t& last) = nullptr;
    // A footnote or endnote paragraph whose reference lies in a collapsed block.
    bool (*IsInCollapsedNote)(TDoc& doc, int32_t par) = nullptr;
};
THiddenParQueries& HiddenParQueries();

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
