// Overtyping a multi-range selection: every selected range is deleted and an empty placeholder
// bookmark marks where it stood, so that the document window can type into all of them at once. The
// placeholders are hidden bookmarks (named U+0001 and the range's number), never shown in bookmark
// lists and never written to files.
#pragma once

namespace vel {

class TDoc;

// The worker of dcBeginOvertypeMulSelection.
void BeginOvertypeMulSelection(TDoc& doc);
// Leaves the mode (and repaints later when it was on).
void DeactivateOvertypeMulSelection(TDoc& doc);

} // namespace vel
