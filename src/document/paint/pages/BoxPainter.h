// The box and page painter: paints a layout box and everything inside it at a device position: the
// lines of line boxes, cell shading, table borders (the stronger border winning on shared edges,
// gridlines on the screen only), note separators, column lines and the shapes of a page in their
// order (behind the text, then in front of it).
#pragma once

#include "platform/graphics/Canvas.h"

#include <cstdint>
#include <string>

namespace vel {

class TBox;
class TCompoundFragment;
class TDoc;
class TPage;

// x and y are the device position of the box's top-left corner. With a fragment only the lines the
// fragment touches are painted and their rectangles join the change region.
void PaintBoxes(TBox& box, TCanvas& canvas, int32_t x, const TCompoundFragment* fragment, int32_t y);

// The label the page's header or footer area carries while headers and footers are edited, such as
// "First Page Header" or "Section 2 Even Page Footer".
std::u16string HeaderFooterLabel(const TDoc& doc, const TPage& page, bool header);

// The view option that shows table gridlines on the screen.
inline constexpr int32_t kViewTableGridlines = 0x04;
// The view option that shows the text boundaries of pages.
inline constexpr int32_t kViewTextBoundaries = 0x20;

} // namespace vel
