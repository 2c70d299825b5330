// Keeping the document's marks in step with their codes in the text after edits.
#pragma once

#include <cstdint>

namespace vel {

class TDoc;
class TField;

// The ranges of the marks whose codes stand in one paragraph, from where those codes stand now.
void UpdateMarksOfPar(TDoc& doc, int32_t par);
// When the marks are out of date (TModeFlag::MarksStale), every mark's range from its codes; then they are
// current.
void BringMarksUpToDate(TDoc& doc);
// A mark leaves the document with its text: the places that remember it forget it.
void ForgetMark(TDoc& doc, const TField& mark);

} // namespace vel
