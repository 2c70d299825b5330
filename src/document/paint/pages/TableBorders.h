// Table border segments: every cell contributes its four borders as segments along the grid lines;
// where two cells share an edge the stronger border takes the overlap, so each shared edge is drawn
// once in the winning border. Segments of both orientations are then drawn weakest first.
#pragma once

#include "document/borders/BorderSet.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <vector>

namespace vel {

struct TBorderSegment {
    bool Vertical = false;
    int32_t Coord = 0; // the grid line's x (vertical) or y (horizontal), pixels
    int32_t Start = 0;
    int32_t End = 0; // exclusive
    TBorderSide Side {};
};

class TBorderSegmentList {
public:
    // Merges a segment into its grid line: over any overlap with a segment already there the
    // stronger border stays (an earlier one on a tie), and segments are split at the overlap's ends.
    void Add(const TBorderSegment& segment);
    // Adjacent segments of one line with equal borders become one; the list is sorted for drawing
    // (weaker borders first, so stronger ones are drawn over them at the crossings).
    std::vector<TBorderSegment> Finish() const;
    void Clear() { segments_.clear(); }

private:
    std::vector<TBorderSegment> segments_;
};

bool SameBorder(const TBorderSide& a, const TBorderSide& b);

} // namespace vel
