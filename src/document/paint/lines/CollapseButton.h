// The plus or minus box beside a heading that can be collapsed: where the line painter draws it and
// where the mouse finds it.
#pragma once

#include <cstdint>

namespace vel {

class TDoc;
class TLine;

// The left edge of the collapse box (kSmallMarkSize pixels square) beside the first content line of
// a heading that can be collapsed, in pixels from the line box's inner left edge; false for other
// lines and while a header or footer is edited.
bool CollapseButtonLeft(TDoc& doc, const TLine& line, int32_t& left);

// The collapsible heading under the mouse in the document's window (its paragraph; -1 none): an
// expanded heading shows its box only then.
int32_t HoveredHeading(const TDoc& doc);
void SetHoveredHeading(const TDoc& doc, int32_t par);

} // namespace vel
