// Finding the section of a paragraph, of the selection and of a range: the lazily kept section ranges,
// the binary search over the sections sorted by first paragraph, and the choices of where a section
// format applies.
#pragma once

#include "document/model/CompoundFragment.h"
#include "document/model/TextPos.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vel {

class TDoc;
class TField;
class TSection;

// Brings every section's first and last paragraph and index up to date when mode flag 29 says they
// are stale, and sorts the search copy.
void UpdateSectionRanges(TDoc& doc);
// The section of a paragraph (the last section when none covers it); null only without sections.
TSection* SectionOfPar(TDoc& doc, int32_t index);
// The first section of the run of sections joined by continuous breaks that holds the paragraph's.
TSection* PageSectionOfPar(TDoc& doc, int32_t index);
// The distinct sections the ranges touch, in order.
std::vector<TSection*> SectionsInRange(TDoc& doc, const TCompoundFragment& ranges);
std::vector<TSection*> SectionsInRange(TDoc& doc, const TTextRange& range);
// Widens the range to whole groups of sections joined by continuous breaks.
void ExpandRangeToSectionGroups(TDoc& doc, const TTextRange& range, TTextRange& out);

// Apply-to choices of section and page formats.
enum TApplyTo : int {
    atWholeDocument = 0,
    atThisPointForward = 1,
    atSelectedText = 2,
    atThisSection = 3,
    atSelectedSections = 4
};
// The choices for the document's selection and caret, each with its text, in the order shown; the
// answer is the first added code that is in `preferred` (a bit set over the codes), else -1.
int FillApplyToChoices(TDoc& doc, std::vector<std::pair<std::string, int>>* list, uint32_t preferred);

// The drop-cap mark a paragraph begins with, or null.
TField* DropCapOfPar(TDoc& doc, int32_t index);
// Whether the paragraph is drawn dimmed: while a header or footer is edited, everything outside the
// header/footer story; otherwise that story. `dimmingOn` is the user's setting.
bool IsParDimmed(const TDoc& doc, int32_t index, bool dimmingOn);

} // namespace vel
