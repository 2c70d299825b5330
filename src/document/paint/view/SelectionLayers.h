// The selection layers the painter highlights: 0 the selection, 1 the secondary range list (diagonal
// stripes), 2 the single-range mark and 3 the find panel's hits (both a checkerboard). A drawn layer
// is swapped in for the lines' highlight rectangles: its ranges take the selection's place and its
// region becomes the one the rectangles join, and it is swapped out again after the line.
#pragma once

namespace vel {

class TDoc;

// The mark layer's state while it is shown.
inline constexpr int kMarkLayerShown = -2;

// Whether layer N (0-3) is drawn now.
bool BeginSelectionLayer(TDoc& doc, int layer);
// Swaps layer N (1-3) in or out.
void SwapSelectionLayer(TDoc& doc, int layer);

} // namespace vel
