// The shapes a selection involves: inline shapes and horizontal rules in the selected text, the
// separately selected shapes, and the floating shapes anchored in wholly selected paragraphs.
#pragma once

#include "document/model/CompoundFragment.h"
#include "document/model/HandleRegistry.h"

#include <cstdint>
#include <vector>

namespace vel {

class TDoc;

// CollectSelectedShapes flags.
enum TCollectShapesFlag : uint32_t { csInlineShapes = 1, csHorizontalRules = 2 };

// Counts (and lists, with their one-character ranges, when given) the inline shapes (flag 1) or
// horizontal rules (flag 2) of the selected text; with flag 1 the selected and anchored shapes count
// too.
int32_t CollectSelectedShapes(
    TDoc& doc, std::vector<THandle>* shapes, TCompoundFragment* ranges, uint32_t flags);
// The floating shapes anchored in paragraphs that lie wholly inside the ranges.
void CollectAnchoredShapes(TDoc& doc, const TCompoundFragment& ranges, std::vector<THandle>& shapes);
// Point editing ends when its shape is no longer selected or no longer wraps tightly or through.
void CheckPointEditShape(TDoc& doc);

} // namespace vel
