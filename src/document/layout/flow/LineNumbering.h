// Line numbers as the box flow gives them: in print layout, the main-story lines of sections that
// number their lines are counted outside tables, in paragraphs that do not suppress numbering, and the
// count starts again at the section's start number on every page, in every section or never.
#pragma once

#include <cstdint>

namespace vel {

class TBox;
class TDoc;
class TLine;
class TSection;

// Whether the section's lines are numbered (a count-by value above 0).
bool SectionNumbersLines(const TSection* section);

// Gives a line just placed in a box its number, or 0 when it is not numbered. `counted` says whether
// the flow numbers this line at all (print layout, numbering on, main story, outside tables, no
// suppression, not a later piece of a row beside a floating object, not a lone section mark).
void NumberPlacedLine(TDoc& doc, TLine& line, bool counted);

} // namespace vel
