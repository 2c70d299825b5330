// The note stories follow their references: after notes moved in the text (typing, pasting, sorting,
// moving paragraphs), the footnote and endnote texts are brought back into the order of their
// references, so that numbering and layout meet them in the order the reader does.
#pragma once

namespace vel {

class TDoc;
class TField;

// Moves note texts into the order of their references (nothing while marks are detached or while
// mode flag 134 is set).
void ReorderNoteStories(TDoc& doc);
// The order of two note texts' references (negative, 0, positive).
int CompareNoteRefs(TDoc& doc, const TField* a, const TField* b);

} // namespace vel
