// Paragraph spacing: the space before and after a paragraph as the box flow gives it, and the same
// for Draft view worked out from the text alone, for writers that need no pages (web page, eBook):
// they read the same values whether the document was laid out or not.
#pragma once

#include <cstdint>

namespace vel {

class TDoc;
class TPar;

// Where a paragraph stands in its story and its table cell.
struct TSpacingPlace {
    bool StoryFirst = false;
    bool StoryLast = false;
    bool CellFirst = false;
    bool CellLast = false;
};

// The paragraph's place taken from the text: a cell starts after a cell or row end (or where the
// table starts) and ends with its cell mark.
TSpacingPlace SpacingPlaceOf(const TDoc& doc, int32_t index);

// The space after a paragraph: automatic spacing and the text before a table take the automatic
// value, contextual spacing drops it before a paragraph of the same style.
int32_t FlowSpaceAfter(const TDoc& doc, const TPar& par, int32_t index, const TSpacingPlace& place);

// The space before a paragraph as its own properties and its neighbours make it, before the space
// after of the text above is taken off. `afterTable`: the text above is a table (the value is then
// final, `fixed`); `firstInBox`: nothing stands above it in its box.
int32_t FlowSpaceBefore(const TPar& par, const TPar* prev, const TSpacingPlace& place, bool afterTable,
    bool firstInBox, bool& fixed);

// The spacing Draft view lays the paragraph out with, without laying anything out.
void DraftSpacing(const TDoc& doc, int32_t index, int32_t& before, int32_t& after);

} // namespace vel
