// Small questions the box flow and pagination ask of a laid-out line.
#pragma once

#include "document/model/CompoundFragment.h"
#include "document/model/TextPos.h"

namespace vel {

class TBox;
class TLine;

// Appends the note-text ranges (kind 0 footnotes, 1 endnotes) of the note references whose end
// markers lie in the line; a range that starts right after the fragment's last one is merged into it.
void CollectNoteRanges(const TLine& line, int kind, TCompoundFragment& fragment);
// Note fragments as pagination keeps them: a fragment always holds one range, so a single empty range
// stands for "no notes".
bool HasNoteRanges(const TCompoundFragment& fragment);
void ClearNoteRanges(TCompoundFragment& fragment);
void AddNoteRange(TCompoundFragment& fragment, const TTextRange& range);
// Removes the first range.
void DropFirstNoteRange(TCompoundFragment& fragment);

// A line holding a page-sized object in a single-column main-story paragraph outside tables.
bool IsBlankBodyLine(const TLine& line, TBox& box);

} // namespace vel
