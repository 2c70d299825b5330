// The anchor icon shown beside the paragraph that selected floating shapes are anchored in.
#pragma once

namespace vel {

class TPage;

// Places the icon for the page: beside the first line of the anchor paragraph on the page (the
// paragraph under a dragged shape, else that of the selected shapes when all selected shapes of the
// page share it), kept on the page and clear of the page's shapes. The rectangle, in view pixels, is
// stored with the document's layout state. False (and nothing stored) when the page shows no icon.
bool PlaceShapeAnchorIcon(TPage& page);

} // namespace vel
