// The section the Sections panel highlights in a document's window: the one its section commands act
// on. Kept with the window by the section's handle, so a section deleted since is simply not found.
#pragma once

namespace vel {

class TDoc;
class TSection;

// The highlighted section of the document (null when none is, or the document has no window).
TSection* HighlightedSection(const TDoc& doc);
// Highlights a section of the document; null clears the highlight.
void SetHighlightedSection(const TDoc& doc, const TSection* section);

} // namespace vel
