// A plain-text picture of a document's layout: its pages, their boxes with their rectangles, and the
// lines each box holds with their positions and heights. Used to compare layouts in tests and when
// chasing a layout fault.
#pragma once

#include <string>

namespace vel {

class TBox;
class TDoc;

// One line per page, box and line, indented by depth. Boxes: "<kind> [left,top,right,bottom]" in
// twips relative to the parent, with their insets when any are set; lines: "line P.I [from,to)
// top=T h=H".
std::string DumpLayout(const TDoc& doc);

} // namespace vel
