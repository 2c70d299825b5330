// Repainting what a selection change or an edit changed: only the lines of the ranges when that is
// enough, else the whole view; and scrolling the selection into view.
#pragma once

#include "document/model/CompoundFragment.h"

namespace vel {

class TDoc;

// Repaints the lines of the ranges (or of the one range); the whole view when a range holds table
// cell or row ends or Spotlight moved. Nothing for an empty list or a document without a window.
void RepaintRanges(TDoc& doc, const TCompoundFragment& ranges);
void RepaintRange(TDoc& doc, const TTextRange& range);
// Repaints the parts covered by exactly one of the old range and the current selection's extent.
void RepaintSelectionChange(TDoc& doc, const TTextRange& old);
// Repaints the whole view now (or once the running command ends).
void RepaintView(TDoc& doc);
// Scrolls so that the selected ranges and shapes show, nearest below the window first.
void ScrollToSelection(TDoc& doc);

} // namespace vel
