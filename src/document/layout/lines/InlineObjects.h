// How line breaking sizes an inline object (a picture, drawing shape or horizontal rule standing in the
// text as code 27): its natural size at its scale, the rule settings of a horizontal rule, and the
// height the page leaves for an object sized to the page.
#pragma once

#include "document/layout/lines/MeasureState.h"

namespace vel {

// The size of the shape behind a code-27 handle in the paragraph being measured. A stale or unknown
// handle measures 0 x 0.
TInlineObjectInfo MeasureInlineShape(THandle shape);

// The height an object sized to the page may take in the paragraph: the section's page height less
// its top and bottom margins; in a row of exact height that height less the cell's top and bottom
// padding; in a header or footer at most a third of the room between header and footer distance.
int32_t PageSizedObjectHeight(TDoc& doc, int32_t par);

} // namespace vel
